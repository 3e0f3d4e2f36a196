// The Tcl interpreter with Tk loaded: the only owner of Tcl_Interp.
//
// Every call is a vector of words run with Tcl_EvalObjv, so values reach Tcl
// as data and are never parsed as script.  C++ callbacks become Tcl commands
// through a trampoline that turns a C++ exception into a Tcl error; errors of
// callbacks run by the event loop go to the error stream, and the loop goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/tk/obj.h"

namespace tallomar::tk {

using Callback = std::function<void()>;
// A command that reads its arguments and gives a result.
using CommandFunction = std::function<Obj(const std::vector<Obj>& args)>;
using TimerId = std::uint64_t;

class Interpreter {
public:
    // Creates the interpreter and the main window "." (it appears once events
    // are handled).  Background errors are written to `error_stream`, one
    // message per line.  Throws ToolkitError when Tcl or Tk cannot start (no
    // display, missing library scripts).
    explicit Interpreter(std::ostream& error_stream = std::cerr);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    Tcl_Interp* raw() const { return interp_; }

    // Runs one command given as words; returns its result.  Throws
    // ToolkitError with Tcl's message when the command fails.
    Obj call(const std::vector<Obj>& words);
    Obj call(std::initializer_list<Obj> words) { return call(std::vector<Obj>(words)); }

    // Registers a callback as a Tcl command and returns the command's name.
    // The command lives as long as the interpreter, or until delete_command.
    std::string create_command(Callback callback);
    std::string create_command_with_args(CommandFunction function);
    // The same under a chosen name; an earlier command of that name is replaced.
    void create_command(const std::string& name, CommandFunction function);
    void delete_command(const std::string& name);

    // A name no earlier call returned: the prefix and a running number.
    std::string unique_name(std::string_view prefix);

    // Runs `callback` once after `milliseconds`; its errors go to the error stream.
    TimerId after(int milliseconds, Callback callback);
    // Runs `callback` once when the loop next has nothing else to do ("after idle").
    TimerId after_idle(Callback callback);
    // Cancels a pending call; an id that already ran, or was cancelled, is ignored.
    void after_cancel(TimerId id);

    // Adds an entry to the option database at its default priority.
    void option_add(std::string_view pattern, const Obj& value);

    // Runs the event loop until the main window has been destroyed.
    void main_loop();
    // Handles every pending event and idle task, then returns ("update").
    void update();
    // True while the main window exists.
    bool main_window_exists() const;

private:
    struct Timer;
    static void run_timer(ClientData data) noexcept;
    void report_background_error(const std::string& message);

    Tcl_Interp* interp_ = nullptr;
    std::ostream& error_stream_;
    std::uint64_t next_name_ = 0;
    TimerId next_timer_ = 0;
    std::map<TimerId, std::unique_ptr<Timer>> timers_;
};

}  // namespace tallomar::tk
