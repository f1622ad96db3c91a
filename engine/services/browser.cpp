/*
 * Logs each requested address and passes it to a replaceable opener, with one mutex over both.
 */
#include "engine/services/browser.h"

#include <memory>

#include "engine/core/engine.h"

namespace engine {

Browser& Browser::of(Engine& engine) {
    if (Browser* b = engine.service<Browser>()) return *b;
    return engine.setService(std::make_unique<Browser>());
}

bool Browser::open(const std::string& url) {
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard lock(mutex_);
        opened_.push_back(url);
        opener = opener_;
    }
    // Called on a copy after unlocking, so the opener may call back into this object without
    // deadlock.
    return opener && opener(url);
}

void Browser::setOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard lock(mutex_);
    opener_ = std::move(opener);
}

std::vector<std::string> Browser::opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

}  // namespace engine
