// Linked into every test program: a test still running after its time limit
// ends the program, naming the test, so that a hang fails even where no
// ctest TIMEOUT watches (a test program run by hand, by scripts/flake-hunt,
// or under Wine by scripts/test-windows).  The limit is
// TALLOMAR_TEST_TIME_LIMIT seconds, else kDefaultLimit; under ctest its own
// TIMEOUT, which is shorter, comes first.
#include "support/time_limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tallomar::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kDefaultLimit{600};

std::chrono::seconds time_limit() {
    const char* text = std::getenv("TALLOMAR_TEST_TIME_LIMIT");
    if (!text || !*text) return kDefaultLimit;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    return *end == '\0' && seconds > 0 ? std::chrono::seconds(seconds) : kDefaultLimit;
}

// The test on its way and its deadline, watched by a thread of its own.
struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    std::string test;  // empty between tests
    Clock::time_point deadline;
    std::chrono::seconds limit = time_limit();
    bool started = false;
    std::vector<void (*)()> ends;  // at_time_limit's
};

// Never freed: the thread may still wait on it while the program ends.
Watch* const watch = new Watch;

[[noreturn]] void end_the_program(const Watch& watch) {
    for (void (*end)() : watch.ends) end();
    std::fflush(stdout);
    std::fprintf(stderr, "\n[ TIMEOUT  ] %s still running after %lld s: the test program ends here\n",
                 watch.test.c_str(), static_cast<long long>(watch.limit.count()));
    std::fflush(stderr);
    std::_Exit(124);
}

void keep_watch(Watch& watch) {
    std::unique_lock lock(watch.mutex);
    for (;;) {
        if (watch.test.empty()) {
            watch.changed.wait(lock);
        } else if (Clock::now() >= watch.deadline) {
            end_the_program(watch);
        } else {
            watch.changed.wait_until(lock, watch.deadline);
        }
    }
}

class TimeLimit : public ::testing::EmptyTestEventListener {
public:
    explicit TimeLimit(Watch& watch) : watch_(&watch) {}

    void OnTestStart(const ::testing::TestInfo& test) override {
        std::lock_guard lock(watch_->mutex);
        watch_->test = std::string(test.test_suite_name()) + "." + test.name();
        watch_->deadline = Clock::now() + watch_->limit;
        if (!watch_->started) {
            std::thread([watch = watch_] { keep_watch(*watch); }).detach();
            watch_->started = true;
        }
        watch_->changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(watch_->mutex);
        watch_->test.clear();
        watch_->changed.notify_all();
    }

private:
    Watch* watch_;
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit(*watch));
    return true;
}();

}  // namespace

void at_time_limit(void (*end)()) {
    std::lock_guard lock(watch->mutex);
    watch->ends.push_back(end);
}

}  // namespace tallomar::testing
