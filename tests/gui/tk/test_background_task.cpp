// Work on a thread of its own: what it posts runs on the toolkit's thread in
// order while the loop goes on; stopping cancels the work, waits for it and
// drops what it posted; an exception reaches the error stream.
#include "gui/tk/background_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/poll_until.h"
#include "support/wait_until.h"

namespace tallomar::tk {
namespace {

using namespace std::chrono_literals;

// Waits on the work's thread until `flag` holds, with the polls' deadline.
bool wait_for(const std::atomic<bool>& flag) {
    return testing::poll_until([&] { return flag.load(); });
}

TEST(BackgroundTask, PostedCallsRunInOrderOnTheToolkitsThreadWhileTheLoopGoesOn) {
    std::ostringstream errors;
    Interpreter interp(errors);
    BackgroundTask task(interp);
    const std::thread::id toolkit = std::this_thread::get_id();
    std::vector<std::string> seen;
    std::atomic<bool> timer_ran = false;
    bool all_on_toolkit_thread = true;
    bool work_saw_timer = false;
    task.start([&](const BackgroundTask::Post& post, const std::atomic<bool>&) {
        for (int i = 1; i <= 3; ++i)
            post([&, i] {
                all_on_toolkit_thread = all_on_toolkit_thread && std::this_thread::get_id() == toolkit;
                seen.push_back("call " + std::to_string(i));
            });
        // The loop runs a timer while the work waits for it.
        work_saw_timer = wait_for(timer_ran);
        post([&] { seen.push_back("last"); });
    });
    EXPECT_TRUE(task.running());
    EXPECT_THROW(task.start([](const BackgroundTask::Post&, const std::atomic<bool>&) {}), std::logic_error);
    interp.after(1, [&] { timer_ran = true; });
    ASSERT_TRUE(testing::wait_until(interp, "the work's end", [&] { return !task.running(); }));
    EXPECT_TRUE(work_saw_timer);
    EXPECT_TRUE(all_on_toolkit_thread);
    EXPECT_EQ(seen, (std::vector<std::string>{"call 1", "call 2", "call 3", "last"}));
    // The last call may start the next work.
    int second = 0;
    task.start([&](const BackgroundTask::Post& post, const std::atomic<bool>&) {
        post([&] {
            ++second;
            if (second == 1) task.start([&](const BackgroundTask::Post& again, const std::atomic<bool>&) {
                again([&] { ++second; });
            });
        });
    });
    ASSERT_TRUE(testing::wait_until(interp, "two works", [&] { return second == 2 && !task.running(); }));
    EXPECT_EQ(errors.str(), "");
}

// Stopped (or gone) while the work waits for its cancel flag: the flag turns,
// the thread is waited for, and nothing the work posted runs.
TEST(BackgroundTask, StoppingCancelsTheWorkWaitsForItAndDropsWhatItPosted) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "stopped");
        std::ostringstream errors;
        Interpreter interp(errors);
        auto task = std::make_unique<BackgroundTask>(interp);
        std::atomic<bool> started = false, saw_cancel = false, ended = false;
        int ran = 0;
        task->start([&](const BackgroundTask::Post& post, const std::atomic<bool>& cancelled) {
            started = true;
            saw_cancel = wait_for(cancelled);
            post([&] { ++ran; });
            ended = true;
        });
        ASSERT_TRUE(wait_for(started));
        if (destroy) task.reset();
        else task->stop();
        EXPECT_TRUE(ended);
        EXPECT_TRUE(saw_cancel);
        if (task) {
            EXPECT_FALSE(task->running());
        }
        testing::run_loop_for(interp, 3 * std::chrono::milliseconds(BackgroundTask::POLL_MS));
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(errors.str(), "");
    }
}

TEST(BackgroundTask, AnExceptionOfTheWorkReachesTheErrorStream) {
    std::ostringstream errors;
    Interpreter interp(errors);
    BackgroundTask task(interp);
    task.start([](const BackgroundTask::Post&, const std::atomic<bool>&) { throw std::runtime_error("no network"); });
    ASSERT_TRUE(testing::wait_until(interp, "the work's end", [&] { return !task.running(); }));
    ASSERT_TRUE(testing::wait_until(interp, "the report", [&] { return !errors.str().empty(); }));
    EXPECT_NE(errors.str().find("no network"), std::string::npos) << errors.str();
}

}  // namespace
}  // namespace tallomar::tk
