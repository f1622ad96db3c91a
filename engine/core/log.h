#pragma once
// The log: one line per message, to standard error and to the log file in the data directory.
#include <filesystem>
#include <string_view>

namespace engine {

void logLine(std::string_view message);
// Opens (appends to) the log file; until then lines go to standard error only.
void setLogFile(const std::filesystem::path& file);
void closeLogFile();

}  // namespace engine
