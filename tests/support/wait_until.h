// Waiting in GUI tests for what the event loop is to bring about: the loop
// runs until the state is there, with a deadline instead of a guessed delay.
// Keys and pointer events are sent through support/user_input.h, which waits
// so for the focus or the widget on show first.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string_view>

#include "gui/tk/interpreter.h"

namespace tallomar::testing {

inline constexpr std::chrono::milliseconds kWaitDeadline{5000};

// Handles events until `condition` holds.  Fails, naming `what`, when it
// still does not hold after `deadline`; use with ASSERT_TRUE / EXPECT_TRUE.
::testing::AssertionResult wait_until(tk::Interpreter& interp, std::string_view what,
                                      const std::function<bool()>& condition,
                                      std::chrono::milliseconds deadline = kWaitDeadline);

// Handles events for `duration`, for a test of what must not happen within it.
void run_loop_for(tk::Interpreter& interp, std::chrono::milliseconds duration);

}  // namespace tallomar::testing
