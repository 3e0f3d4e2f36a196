// A test still running after its time limit ends its test program, named
// (support/time_limit.cpp).  What must not outlive the program (servers and
// programs a test started) is ended first by the functions given here.
#pragma once

namespace tallomar::testing {

// Runs `end` when a test's time is up, just before the program ends; `end`
// must not wait for the test's own thread, which may be the one that hangs.
void at_time_limit(void (*end)());

}  // namespace tallomar::testing
