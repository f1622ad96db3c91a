#pragma once
// Actions (one callable or none) and multicast events (subscribers called in subscription order).
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/ref.h"

namespace engine {

using Action = std::function<void()>;

inline void invoke(const Action& a) {
    if (a) a();
}

template <class... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    // Returns a token that removes the subscription again.
    std::size_t subscribe(Handler h) { return add(nullptr, std::move(h)); }
    // A subscription that ends by itself when owner (a component or scene object) is destroyed:
    // it is not called from then on and no longer counts.
    std::size_t subscribe(const Referable& owner, Handler h) {
        return add(owner.anchor(), std::move(h));
    }
    void unsubscribe(std::size_t id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { handlers_.clear(); }
    bool empty() const { return size() == 0; }
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& e : handlers_) n += e.live();
        return n;
    }

    // Subscribers added while the event runs are called from the next invocation on; one whose
    // owner goes while it runs (an earlier subscriber destroyed it) is skipped.
    void operator()(Args... args) const {
        std::erase_if(handlers_, [](const Entry& e) { return !e.live(); });
        auto copy = handlers_;
        for (auto& e : copy)
            if (e.live()) e.fn(args...);
    }

  private:
    struct Entry {
        std::size_t id;
        std::shared_ptr<const detail::RefAnchor> owner;  // null: lives until unsubscribed
        Handler fn;
        bool live() const { return !owner || owner->live; }
    };
    std::size_t add(std::shared_ptr<const detail::RefAnchor> owner, Handler h) {
        std::erase_if(handlers_, [](const Entry& e) { return !e.live(); });
        handlers_.push_back({nextId_, std::move(owner), std::move(h)});
        return nextId_++;
    }
    mutable std::vector<Entry> handlers_;
    std::size_t nextId_ = 1;
};

}  // namespace engine
