/*
 * Gives a fuzz target one temporary folder, made at the first workDir call, and a helper that
 * writes whole files, creating their parent folders.
 */
#pragma once
// A private folder for one fuzz process, removed at exit.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

inline const std::filesystem::path& workDir() {
    static const std::filesystem::path dir = [] {
        // mkdtemp replaces the X characters in place, so tmpl holds the real path afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "claw-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(workDir(), ec);
        });
        return std::filesystem::path(tmpl);
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace fuzz
