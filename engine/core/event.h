#pragma once
// Actions (one callable or none) and multicast events (subscribers called in subscription order).
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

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
    std::size_t subscribe(Handler h) {
        handlers_.push_back({nextId_, std::move(h)});
        return nextId_++;
    }
    void unsubscribe(std::size_t id) {
        std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }

    // Subscribers added while the event runs are called from the next invocation on.
    void operator()(Args... args) const {
        auto copy = handlers_;
        for (auto& e : copy) e.fn(args...);
    }

  private:
    struct Entry {
        std::size_t id;
        Handler fn;
    };
    std::vector<Entry> handlers_;
    std::size_t nextId_ = 1;
};

}  // namespace engine
