// Work that would hold up the event loop (a network transfer) on a thread of
// its own.  The work never touches the toolkit: what it has to say it posts
// as calls, which the toolkit's thread runs in order, taken from a queue that
// a timer of the event loop looks at while the work runs.  Stopping (and the
// object's end) asks the work to finish, waits for its thread and drops the
// calls not yet run, so that none runs on what is gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gui/tk/interpreter.h"
#include "gui/tk/timer.h"

namespace tallomar::tk {

class BackgroundTask {
public:
    // Hands a call to the toolkit's thread; safe from any thread.
    using Post = std::function<void(Callback)>;
    // The work, run on the task's thread; `cancelled` turns true when the
    // task is stopped, and the work should then end soon.  An exception it
    // lets out reaches the interpreter's error stream.
    using Work = std::function<void(const Post& post, const std::atomic<bool>& cancelled)>;

    // How often the queue is looked at while the work runs.
    static constexpr int POLL_MS = 40;

    // Starts nothing: the timer and the thread come with start().
    explicit BackgroundTask(Interpreter& interp) : interp_(interp) {}
    // Stops the work (stop()).
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Starts `work` on a new thread.  Throws std::logic_error while an
    // earlier work is still running.
    void start(Work work);
    // True from start() until the work has ended and the calls it posted
    // are about to run (the last may start the next work), or until stop().
    bool running() const { return running_; }
    // Asks the work to end, waits for its thread and drops the calls it
    // posted that have not run.  Nothing when no work runs.
    void stop() noexcept;

private:
    void _poll();

    Interpreter& interp_;
    std::mutex mutex_;
    std::vector<Callback> posted_;
    bool finished_ = false;
    std::atomic<bool> cancelled_ = false;
    std::thread thread_;
    bool running_ = false;
    // Counts the starts and stops: calls taken from the queue before one
    // are not run after it.
    std::uint64_t generation_ = 0;
    // False once the object is gone, for a posted call that ends it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Timer poll_;
};

}  // namespace tallomar::tk
