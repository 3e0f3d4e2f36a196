// The Tcl interpreter with Tk loaded: the only owner of Tcl_Interp.
//
// Every call is a vector of words run with Tcl_EvalObjv, so values reach Tcl
// as data and are never parsed as script.  C++ callbacks become Tcl commands
// through a trampoline that turns a C++ exception into a Tcl error; errors of
// callbacks run by the event loop go to the error stream, and the loop goes on.
//
// Commands and pending calls belong to what uses them: a widget's commands
// are deleted when the widget is destroyed, a binding's command is replaced
// by the next binding of the same event, and a Timer cancels its call when it
// goes.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/tk/obj.h"
#include "gui/tk/timer.h"

namespace tallomar::tk {

using Callback = std::function<void()>;
// A command that reads its arguments and gives a result.
using CommandFunction = std::function<Obj(const std::vector<Obj>& args)>;

class Interpreter {
public:
    // Creates the interpreter and the main window "." (it appears once events
    // are handled).  Background errors are written to `error_stream`
    // (standard error when not given), one message per line.  Throws
    // ToolkitError when Tcl or Tk cannot start (no display, missing library
    // scripts).
    Interpreter();
    explicit Interpreter(std::ostream& error_stream);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    Tcl_Interp* raw() const { return interp_; }

    // Runs one command given as words; returns its result.  Throws
    // ToolkitError with Tcl's message when the command fails.
    Obj call(const std::vector<Obj>& words);
    Obj call(std::initializer_list<Obj> words) { return call(std::vector<Obj>(words)); }

    // Registers a function as a Tcl command owned by the widget `path` and
    // returns the command's name; the command is deleted once the widget has
    // been destroyed.  A path that names no window (a binding tag) keeps its
    // commands as long as the interpreter.
    std::string create_command_for(const std::string& path, CommandFunction function);
    // The command of the binding of `sequence` on `path`: made on the first
    // call, and the same command with the new function on later calls.
    std::string binding_command(const std::string& path, std::string_view sequence, CommandFunction function);
    // Deletes the command of that binding, if there is one.
    void forget_binding_command(const std::string& path, std::string_view sequence);

    // A command that lives as long as the interpreter, or until
    // delete_command; for callers that keep track of their commands themselves.
    std::string create_command(Callback callback);
    std::string create_command_with_args(CommandFunction function);
    // The same under a chosen name; an earlier command of that name is replaced.
    void create_command(const std::string& name, CommandFunction function);
    void delete_command(const std::string& name);

    // A name no earlier call returned: the prefix and a running number.
    std::string unique_name(std::string_view prefix);

    // Runs `callback` once after `milliseconds`, unless the Timer goes first;
    // its errors go to the error stream.
    [[nodiscard]] Timer start_timer(int milliseconds, Callback callback);
    // Runs `callback` once when the loop next has nothing else to do ("after
    // idle"), unless the Timer goes first.
    [[nodiscard]] Timer when_idle(Callback callback);
    // The same as start_timer with the cancelling left to the caller.
    TimerId after(int milliseconds, Callback callback);
    // Cancels a pending call; an id that already ran, or was cancelled, is ignored.
    void after_cancel(TimerId id) noexcept;
    bool timer_pending(TimerId id) const { return timers_.contains(id); }

    // Adds an entry to the option database at its default priority.
    void option_add(std::string_view pattern, const Obj& value);

    // Runs the event loop until the main window has been destroyed.
    void main_loop();
    // Handles every pending event and idle task, then returns ("update").
    void update();
    // True while the main window exists.
    bool main_window_exists() const;

private:
    struct PendingCall;
    struct Owner;
    TimerId schedule(int milliseconds, Callback callback, bool when_idle);
    static void run_timer(ClientData data) noexcept;
    void report_background_error(const std::string& message);
    Owner& owner(const std::string& path);
    void retire(Owner& owner) noexcept;
    static void delete_retired(ClientData data) noexcept;
    void release_owners() noexcept;

    Tcl_Interp* interp_ = nullptr;
    std::ostream& error_stream_;
    std::uint64_t next_name_ = 0;
    TimerId next_timer_ = 0;
    std::map<TimerId, std::unique_ptr<PendingCall>> timers_;
    // The widgets that own commands, by path; the commands of destroyed
    // widgets wait for the loop to be idle, since the widget's own <Destroy>
    // bindings may still run them.
    std::map<std::string, std::unique_ptr<Owner>, std::less<>> owners_;
    std::vector<std::string> retired_commands_;
    bool retired_deletion_pending_ = false;

    friend class Widget;
    // Deletes the commands of widgets destroyed so far (Widget::destroy, once
    // the destroy command has run every binding).
    void delete_retired_commands() noexcept;
};

}  // namespace tallomar::tk
