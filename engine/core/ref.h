#pragma once
// Safe references to scene objects and components.
//
// A Ref<T> reads null from the moment its target is destroyed: once destroy() marks it (the
// engine's look-ups stop finding it then too, and its hooks no longer run) and after it is
// freed at the end of the frame or with its scene. Fields set from assets, lists of queued
// objects and callbacks handed to long-lived services hold Refs, never raw pointers.
//
//   engine::Ref<armManager> armMng;             // set from the asset or in code
//   if (armManager* a = armMng.get()) a->Stop();
//   ad->OnInterstitialAdFinish = engine::boundTo(*this, [this] { OnFinishInterstitialAd(); });
//
// Refs are made and read on the main thread; a copy (or a boundTo callable) may be handed to
// another thread and called back on the main thread.
#include <atomic>
#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class Component;
class SceneObject;

namespace detail {
// Shared by a target and the Refs to it; the target clears `live` when it goes.
struct RefAnchor {
    std::atomic<bool> live{true};
};
}  // namespace detail

// Base of SceneObject and Component: keeps the anchor its Refs share.
class Referable {
  public:
    Referable(const Referable&) = delete;
    Referable& operator=(const Referable&) = delete;

    std::shared_ptr<const detail::RefAnchor> anchor() const { return anchor_; }

  protected:
    Referable() : anchor_(std::make_shared<detail::RefAnchor>()) {}
    ~Referable() { markGone(); }
    // Every Ref to this reads null from now on.
    void markGone() { anchor_->live = false; }

  private:
    std::shared_ptr<detail::RefAnchor> anchor_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) anchor_ = static_cast<const Referable*>(target)->anchor();
    }
    Ref(T& target) : Ref(&target) {}
    // A Ref to a derived class converts to a Ref to its base.
    template <class U,
              class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
    Ref(const Ref<U>& o) : ptr_(o.ptr_), anchor_(o.anchor_) {}

    // The target, or null once it is destroyed (or when none was set).
    T* get() const { return anchor_ && anchor_->live ? ptr_ : nullptr; }
    T* operator->() const {
        T* t = get();
        assert(t && "Ref to a destroyed or unset target");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    // Set once and its target destroyed since (not merely unset).
    bool expired() const { return anchor_ && !anchor_->live; }
    void reset() { *this = Ref(); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

  private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::shared_ptr<const detail::RefAnchor> anchor_;
};

// A callable that runs fn only while owner exists; afterwards it does nothing. For callbacks
// handed to services that outlive the component (ads, audio, fades on other objects, ...).
template <class Owner, class Fn>
auto boundTo(const Owner& owner, Fn fn) {
    return [anchor = static_cast<const Referable&>(owner).anchor(),
            fn = std::move(fn)](auto&&... args) mutable {
        if (anchor->live) fn(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace engine
