#pragma once
// The system's web browser or store app, as a phone opens a web address. Every address asked
// for is recorded; it is opened only where an opener is set (the platform sets one when it has
// a window), so headless runs and tests open nothing.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Engine;

class Browser {
  public:
    // The engine's browser (made on first use, with no opener).
    static Browser& of(Engine& engine);

    // Records url and hands it to the opener, if any. False when no opener took it.
    bool open(const std::string& url);
    void setOpener(std::function<bool(const std::string&)> opener);
    // Every address asked for, in order.
    std::vector<std::string> opened() const;

  private:
    mutable std::mutex mutex_;
    std::function<bool(const std::string&)> opener_;
    std::vector<std::string> opened_;
};

}  // namespace engine
