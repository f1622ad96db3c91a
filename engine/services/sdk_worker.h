#pragma once
// The thread of a simulated phone SDK: tasks posted with a latency run on it, in the order they
// come due (ties in posting order).
//
// Two timings. RealTime: latencies are wall seconds and the thread wakes by itself, as on a
// phone. Frames: the thread's clock moves only by advance(), which waits until every task due by
// then has run, so headless runs and tests get the same deliveries in the same frames every
// time, still on the SDK's thread (a task never runs outside advance()).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

enum class SdkTiming { Frames, RealTime };

class SdkWorker {
  public:
    SdkWorker(std::string name, SdkTiming timing);
    // Stops the thread; a task in flight finishes, tasks not yet due are dropped.
    ~SdkWorker();
    // The same, early: tasks posted afterwards are dropped. The engine's end calls it before
    // the game's objects go, so no SDK callback can reach one that is gone.
    void stop();
    SdkWorker(const SdkWorker&) = delete;
    SdkWorker& operator=(const SdkWorker&) = delete;

    // Any thread. Runs task on the worker once `delay` seconds have passed on its clock.
    void post(double delay, std::function<void()> task);
    // Frames timing: moves the clock on by `seconds` and returns once every task due by then
    // (and those they post without a delay) has run. RealTime: returns at once.
    void advance(double seconds);
    // Runs every task posted so far now, whatever its delay, and waits for them.
    void deliverAll();

    // Seconds on the worker's clock.
    double now() const;
    // Tasks queued or running.
    std::size_t pending() const;
    // The caller is this worker's thread.
    bool onWorkerThread() const;
    SdkTiming timing() const { return timing_; }
    const std::string& name() const { return name_; }

  private:
    using Key = std::pair<double, std::uint64_t>;  // due time, posting order
    void loop();
    double nowLocked() const;
    bool dueLocked() const;
    void waitIdleLocked(std::unique_lock<std::mutex>& lock);

    const std::string name_;
    const SdkTiming timing_;
    const std::chrono::steady_clock::time_point start_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // the worker: a task came due or stop
    std::condition_variable idle_;  // waiters of advance(): a task finished
    std::map<Key, std::function<void()>> queue_;
    std::uint64_t nextSeq_ = 0;
    double manualNow_ = 0;
    bool running_ = false;
    bool gate_ = false;  // Frames: advance() lets due tasks run
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace engine
