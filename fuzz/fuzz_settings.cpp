// The stored settings on any keys and values: the input is a list of writes, deletes and
// saves. After each save the file, opened anew, holds exactly what was saved; a store opened
// on any bytes as its file starts (empty or with what it could read) and can save.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/storage/settings_store.h"
#include "fuzz/fuzz_dir.h"

namespace {

struct Input {
    const std::uint8_t* p;
    std::size_t n;
    bool empty() const { return n == 0; }
    std::uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    std::string text() {
        std::size_t len = std::min<std::size_t>(byte() % 24, n);
        std::string s(reinterpret_cast<const char*>(p), len);
        p += len;
        n -= len;
        return s;
    }
    std::int64_t number() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | byte();
        return std::int64_t(v);
    }
};

using Values = std::map<std::string, engine::SettingsStore::Value>;

void expectStored(const std::filesystem::path& file, const Values& saved) {
    engine::SettingsStore again(file);
    if (again.all() != saved) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::workDir() / "settings.sqlite3";
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file.string() + suffix, ec);
    for (auto& e : std::filesystem::directory_iterator(fuzz::workDir(), ec))
        std::filesystem::remove(e.path(), ec);
    Input in{data, size};
    if (in.byte() % 4 == 0) {
        // The rest is the file itself.
        fuzz::writeFile(file, std::string(reinterpret_cast<const char*>(in.p), in.n));
        engine::SettingsStore s(file);
        s.setInt("after", 1);
        if (!s.save()) __builtin_trap();
        Values saved = s.all();
        expectStored(file, saved);
        return 0;
    }
    engine::SettingsStore s(file);
    Values saved;
    while (!in.empty()) {
        switch (in.byte() % 5) {
            case 0:
                s.setInt(in.text(), in.number());
                break;
            case 1: {
                std::string k = in.text();
                s.setString(k, in.text());
                break;
            }
            case 2:
                s.deleteKey(in.text());
                break;
            case 3:
                s.deleteAll();
                break;
            default:
                if (!s.save()) __builtin_trap();
                saved = s.all();
                expectStored(file, saved);
        }
    }
    return 0;
}
