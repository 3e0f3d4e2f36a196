// The programs' last resort: whatever escapes, and wherever it is thrown,
// the program ends with one line on the error stream and exit status 1,
// never with an abort.
#include "app/program_end.h"

#include <gtest/gtest.h>

#include <iostream>
#include <new>
#include <stdexcept>
#include <thread>

#include "util/errors.h"

namespace tallomar {
namespace {

TEST(ProgramEnd, WhatEscapesTheRunIsItsOneLineError) {
    EXPECT_EQ(run_to_the_end([] { return 3; }), 3);
    const struct {
        const char* label;
        std::function<int()> run;
        const char* line;
    } cases[] = {
        {"out of memory", []() -> int { throw std::bad_alloc(); }, "Error: std::bad_alloc\n"},
        {"own error", []() -> int { throw FileError("site/index.html: No space left\non device"); },
         "File error: site/index.html: No space left\\non device\n"},
        {"not an exception class", []() -> int { throw 42; }, "Error: the program stopped on an error of unknown kind\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run_to_the_end(c.run), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    }
}

// Thrown where no handler can be: out of a thread, or through a function
// that may not throw.
void out_of_memory() { throw std::bad_alloc(); }
void call_without_throwing(void (*call)()) noexcept { call(); }

TEST(ProgramEndDeathTest, AnErrorNoHandlerCatchesEndsTheProgramInOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            end_uncaught_errors_in_one_line();
            std::thread([] { throw ScheduleError("the week lies beyond year 9999"); }).join();
        },
        ::testing::ExitedWithCode(1), "^Schedule error: the week lies beyond year 9999\n$");
    EXPECT_EXIT(
        {
            end_uncaught_errors_in_one_line();
            call_without_throwing(out_of_memory);
        },
        ::testing::ExitedWithCode(1), "^Error: std::bad_alloc\n$");
}

}  // namespace
}  // namespace tallomar
