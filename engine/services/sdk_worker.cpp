#include "engine/services/sdk_worker.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace engine {

SdkWorker::SdkWorker(std::string name, SdkTiming timing)
    : name_(std::move(name)), timing_(timing), start_(std::chrono::steady_clock::now()) {
    thread_ = std::thread([this] { loop(); });
}

SdkWorker::~SdkWorker() {
    stop();
}

void SdkWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    idle_.notify_all();
    if (thread_.joinable() && std::this_thread::get_id() != thread_.get_id()) thread_.join();
    std::map<Key, std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
}

double SdkWorker::nowLocked() const {
    if (timing_ == SdkTiming::Frames) return manualNow_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double SdkWorker::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

bool SdkWorker::dueLocked() const {
    // Frames: only while advance() waits, so deliveries never race the frame that asked.
    if (timing_ == SdkTiming::Frames && !gate_) return false;
    return !queue_.empty() && queue_.begin()->first.first <= nowLocked();
}

void SdkWorker::post(double delay, std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        double due = nowLocked() + (delay > 0 ? delay : 0);
        queue_.emplace(Key{due, nextSeq_++}, std::move(task));
    }
    wake_.notify_all();
}

void SdkWorker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) return;
        if (!dueLocked()) {
            if (timing_ == SdkTiming::RealTime && !queue_.empty()) {
                auto at = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(queue_.begin()->first.first));
                wake_.wait_until(lock, at);
            } else {
                wake_.wait(lock);
            }
            continue;
        }
        auto node = queue_.extract(queue_.begin());
        running_ = true;
        lock.unlock();
        try {
            node.mapped()();
        } catch (const std::exception& e) {
            logLine(name_ + ": a callback failed: " + e.what());
        } catch (...) {
            logLine(name_ + ": a callback failed");
        }
        // The task's captures go before anyone learns it is done.
        node = {};
        lock.lock();
        running_ = false;
        idle_.notify_all();
    }
}

void SdkWorker::waitIdleLocked(std::unique_lock<std::mutex>& lock) {
    // From a task it would wait on itself.
    if (std::this_thread::get_id() == thread_.get_id()) return;
    // Nothing due and nothing running: the worker has nothing to do, so it is not woken (most
    // frames; waking it every frame costs two thread switches).
    gate_ = true;
    const bool due = dueLocked();
    gate_ = false;
    if (!due && !running_) return;
    gate_ = true;
    wake_.notify_all();
    idle_.wait(lock, [&] { return stop_ || (!running_ && !dueLocked()); });
    gate_ = false;
}

void SdkWorker::advance(double seconds) {
    if (timing_ != SdkTiming::Frames) return;
    std::unique_lock lock(mutex_);
    if (seconds > 0) manualNow_ += seconds;
    waitIdleLocked(lock);
}

void SdkWorker::deliverAll() {
    std::unique_lock lock(mutex_);
    if (queue_.empty() && !running_) return;
    // Everything posted so far comes due now: all move earlier by the same span, keeping order.
    double shift = queue_.empty() ? 0 : std::max(0.0, queue_.rbegin()->first.first - nowLocked());
    std::map<Key, std::function<void()>> moved;
    for (auto& [key, task] : queue_)
        moved.emplace(Key{key.first - shift, key.second}, std::move(task));
    queue_.swap(moved);
    waitIdleLocked(lock);
}

std::size_t SdkWorker::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + (running_ ? 1 : 0);
}

bool SdkWorker::onWorkerThread() const {
    return std::this_thread::get_id() == thread_.get_id();
}

}  // namespace engine
