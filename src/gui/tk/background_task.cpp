/*
 * Runs one work at a time on a second thread and its posted calls on the event loop's thread. The
 * mutex guards posted_ and finished_, which both threads touch; running_, generation_ and the
 * timer are used on the event loop's side only. _poll re-arms its timer until it sees finished_,
 * then joins the thread and runs the last calls.
 */
#include "gui/tk/background_task.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace tallomar::tk {

BackgroundTask::~BackgroundTask() {
    *alive_ = false;
    stop();
}

void BackgroundTask::start(Work work) {
    if (running_) throw std::logic_error("a background task is already running");
    if (thread_.joinable()) thread_.join();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        posted_.clear();
        finished_ = false;
    }
    cancelled_ = false;
    running_ = true;
    ++generation_;
    const Post post = [this](Callback call) {
        const std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(call));
    };
    thread_ = std::thread([this, post, work = std::move(work)] {
        try {
            work(post, cancelled_);
        } catch (...) {
            // Queued behind the calls already posted, so the error surfaces after them.
            post([error = std::current_exception()] { std::rethrow_exception(error); });
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    });
    poll_ = interp_.start_timer(POLL_MS, [this] { _poll(); });
}

void BackgroundTask::stop() noexcept {
    cancelled_ = true;
    // Joined before the queue is cleared, so nothing can be posted afterwards, and without the
    // mutex, which the work may need to finish.
    if (thread_.joinable()) thread_.join();
    poll_.cancel();
    const std::lock_guard<std::mutex> lock(mutex_);
    posted_.clear();
    running_ = false;
    ++generation_;
}

void BackgroundTask::_poll() {
    std::vector<Callback> calls;
    bool finished = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        calls.swap(posted_);
        finished = finished_;
    }
    if (finished) {
        thread_.join();
        running_ = false;
    } else {
        poll_ = interp_.start_timer(POLL_MS, [this] { _poll(); });
    }
    // A call may stop the task, start the next work or end the object.
    const std::shared_ptr<bool> alive = alive_;
    const std::uint64_t generation = generation_;
    for (Callback& call : calls) {
        // alive is tested first: once the object is gone, generation_ must not be read.
        if (!*alive || generation_ != generation) return;
        call();
    }
}

}  // namespace tallomar::tk
