/*
 * All three log functions take the same mutex before touching the shared file stream, so lines
 * from different threads stay whole and the file can be switched between messages. Mutex and
 * stream are function statics, built at first use.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {
namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::ofstream& logFile() {
    static std::ofstream f;
    return f;
}
}  // namespace

void logLine(std::string_view message) {
    std::lock_guard lock(logMutex());
    std::string line(message);
    // One message is one line, whatever it contains.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::cerr << line << '\n';
    if (logFile().is_open()) logFile() << line << '\n' << std::flush;
}

void setLogFile(const std::filesystem::path& file) {
    std::lock_guard lock(logMutex());
    // Opening a stream that is already open would fail.
    if (logFile().is_open()) logFile().close();
    logFile().open(file, std::ios::app);
}

void closeLogFile() {
    std::lock_guard lock(logMutex());
    if (logFile().is_open()) logFile().close();
}

}  // namespace engine
