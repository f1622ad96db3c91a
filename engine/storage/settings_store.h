#pragma once
// The persistent key-value store of integers and strings (one SQLite file).
// Writes stay pending until save(); save() commits them durably.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class Engine;

class SettingsStore {
  public:
    // The engine's store: settings.sqlite3 in its data directory (in memory when it has none),
    // opened on first use.
    static SettingsStore& of(Engine& engine);

    using Value = std::variant<std::int64_t, std::string>;

    // An in-memory store that is never written to disk.
    SettingsStore();
    // Opens (or creates) the store file. A damaged file is moved aside and the store starts
    // empty; the move is logged.
    explicit SettingsStore(const std::filesystem::path& file);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // A key read with the other type gives the default.
    std::int64_t getInt(const std::string& key, std::int64_t def = 0) const;
    // A 32-bit integer (what the game counts in): a stored value beyond that range is clamped
    // to it, and the log says so once per key, rather than wrapping silently.
    int getInt32(const std::string& key, int def = 0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    bool hasKey(const std::string& key) const;
    void setInt(const std::string& key, std::int64_t value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();
    // Commits pending writes. Returns false (and logs one line) when the commit failed; the
    // values stay in memory and the next save tries again.
    bool save();
    // Every key with its value, pending writes included.
    std::map<std::string, Value> all() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
