#include "gui/tk/interpreter.h"

#include <tk.h>

#include <iostream>

#include "util/errors.h"

namespace tallomar::tk {
namespace {

constexpr const char* kBackgroundErrorCommand = "tallomar_bgerror";

struct CommandEntry {
    CommandFunction function;
};
using CommandRef = std::shared_ptr<CommandEntry>;

// Sets a message as the interpreter's result without letting anything escape.
void set_error_result(Tcl_Interp* interp, const std::string& message) noexcept {
    try {
        Tcl_SetObjResult(interp, Obj(message).get());
    } catch (...) {
        Tcl_SetResult(interp, const_cast<char*>("error while reporting an error"), TCL_STATIC);
    }
}

// Tcl calls every C++ command through here.  A C++ exception never crosses
// Tcl's C frames: it becomes TCL_ERROR with "Kind: message" as the result.
int run_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) noexcept {
    // A copy keeps the callback alive should it delete its own command.
    const CommandRef entry = *static_cast<CommandRef*>(data);
    try {
        std::vector<Obj> args;
        args.reserve(static_cast<std::size_t>(objc > 0 ? objc - 1 : 0));
        for (int i = 1; i < objc; ++i) args.push_back(Obj::borrow(objv[i]));
        const Obj result = entry->function(args);
        Tcl_SetObjResult(interp, result.get());
        return TCL_OK;
    } catch (const std::exception& error) {
        set_error_result(interp, describe_error(error));
    } catch (...) {
        set_error_result(interp, "Error: unknown exception");
    }
    return TCL_ERROR;
}

void delete_command_entry(ClientData data) noexcept { delete static_cast<CommandRef*>(data); }

std::string result_text(Tcl_Interp* interp) { return Obj::borrow(Tcl_GetObjResult(interp)).text(); }

}  // namespace

struct Interpreter::PendingCall {
    Interpreter* owner;
    TimerId id;
    Callback callback;
    Tcl_TimerToken token = nullptr;  // none for an idle call

    void cancel() {
        if (token) Tcl_DeleteTimerHandler(token);
        else Tcl_CancelIdleCall(run_timer, this);
    }
};

// A widget's commands, and which of them serve its bindings.  `window` is
// null for a path that names no window: its commands stay.
struct Interpreter::Owner {
    Interpreter* interp;
    std::string path;
    Tk_Window window = nullptr;
    Tk_EventProc* handler = nullptr;  // the same pointer deletes the handler
    std::vector<std::string> commands{};
    std::map<std::string, std::string, std::less<>> bindings{};  // sequence -> command
};

Interpreter::Interpreter() : Interpreter(std::cerr) {}

Interpreter::Interpreter(std::ostream& error_stream) : error_stream_(error_stream) {
    init_tcl_library();
    interp_ = Tcl_CreateInterp();
    try {
        // The application's name and class ("Tallomar") come from argv0.
        call({"set", "argv0", "tallomar"});
        call({"set", "argv", Obj::list({})});
        call({"set", "argc", 0});
        if (Tcl_Init(interp_) != TCL_OK) throw ToolkitError("Tcl cannot start: " + result_text(interp_));
        if (Tk_Init(interp_) != TCL_OK) throw ToolkitError("Tk cannot start: " + result_text(interp_));
        create_command(kBackgroundErrorCommand, [this](const std::vector<Obj>& args) {
            report_background_error(args.empty() ? std::string() : args.front().text());
            return Obj();
        });
        call({"interp", "bgerror", "", kBackgroundErrorCommand});
    } catch (...) {
        Tcl_DeleteInterp(interp_);
        throw;
    }
}

Interpreter::~Interpreter() {
    for (auto& [id, timer] : timers_) timer->cancel();
    timers_.clear();
    try {
        if (main_window_exists()) call({"destroy", "."});
    } catch (...) {
        // The interpreter goes away all the same.
    }
    release_owners();
    Tcl_DeleteInterp(interp_);
}

Obj Interpreter::call(const std::vector<Obj>& words) {
    // Short commands, by far the most, need no allocation for their words.
    constexpr std::size_t kShort = 24;
    Tcl_Obj* short_words[kShort];
    std::vector<Tcl_Obj*> long_words;
    Tcl_Obj** objv = short_words;
    if (words.size() > kShort) {
        long_words.resize(words.size());
        objv = long_words.data();
    }
    for (std::size_t i = 0; i < words.size(); ++i) objv[i] = words[i].get();
    if (Tcl_EvalObjv(interp_, static_cast<int>(words.size()), objv, TCL_EVAL_GLOBAL) != TCL_OK)
        throw ToolkitError(result_text(interp_));
    return Obj::borrow(Tcl_GetObjResult(interp_));
}

std::string Interpreter::create_command_for(const std::string& path, CommandFunction function) {
    Owner& widget = owner(path);
    std::string name = create_command_with_args(std::move(function));
    widget.commands.push_back(name);
    return name;
}

std::string Interpreter::binding_command(const std::string& path, std::string_view sequence,
                                         CommandFunction function) {
    Owner& widget = owner(path);
    const auto it = widget.bindings.find(sequence);
    if (it == widget.bindings.end()) {
        std::string name = create_command_for(path, std::move(function));
        widget.bindings.emplace(std::string(sequence), name);
        return name;
    }
    create_command(it->second, std::move(function));
    return it->second;
}

void Interpreter::forget_binding_command(const std::string& path, std::string_view sequence) {
    const auto found = owners_.find(path);
    if (found == owners_.end()) return;
    Owner& widget = *found->second;
    const auto it = widget.bindings.find(sequence);
    if (it == widget.bindings.end()) return;
    delete_command(it->second);
    std::erase(widget.commands, it->second);
    widget.bindings.erase(it);
}

// The record of a path's commands, made on first use.  A window's record goes
// when the window is destroyed: Tk's DestroyNotify reaches the handler
// whatever destroys the window (the window itself, a parent, the interpreter),
// ahead of the window's <Destroy> bindings.
Interpreter::Owner& Interpreter::owner(const std::string& path) {
    if (const auto it = owners_.find(path); it != owners_.end()) return *it->second;
    auto record = std::make_unique<Owner>(Owner{this, path});
    if (Tk_Window main = Tk_MainWindow(interp_)) record->window = Tk_NameToWindow(interp_, path.c_str(), main);
    Tcl_ResetResult(interp_);
    if (record->window) {
        record->handler = [](ClientData data, XEvent* event) noexcept {
            auto* widget = static_cast<Owner*>(data);
            if (event->type == DestroyNotify) widget->interp->retire(*widget);
        };
        Tk_CreateEventHandler(record->window, StructureNotifyMask, record->handler, record.get());
    }
    return *owners_.emplace(path, std::move(record)).first->second;
}

// Moves a destroyed window's commands to the list deleted when the loop is
// next idle, and forgets the window; a new window of the same path starts afresh.
void Interpreter::retire(Owner& widget) noexcept {
    const auto it = owners_.find(widget.path);
    if (it == owners_.end() || it->second.get() != &widget) return;
    Tk_DeleteEventHandler(widget.window, StructureNotifyMask, widget.handler, &widget);
    retired_commands_.insert(retired_commands_.end(), std::make_move_iterator(widget.commands.begin()),
                             std::make_move_iterator(widget.commands.end()));
    owners_.erase(it);
    if (!retired_deletion_pending_) {
        retired_deletion_pending_ = true;
        Tcl_DoWhenIdle(delete_retired, this);
    }
}

void Interpreter::delete_retired(ClientData data) noexcept {
    auto* interp = static_cast<Interpreter*>(data);
    interp->retired_deletion_pending_ = false;
    interp->delete_retired_commands();
}

void Interpreter::delete_retired_commands() noexcept {
    std::vector<std::string> names = std::move(retired_commands_);
    retired_commands_.clear();
    for (const std::string& name : names) Tcl_DeleteCommand(interp_, to_tcl_text(name).c_str());
}

// Before the interpreter goes: no handler may reach a record after this.
void Interpreter::release_owners() noexcept {
    if (retired_deletion_pending_) Tcl_CancelIdleCall(delete_retired, this);
    retired_deletion_pending_ = false;
    for (auto& [path, widget] : owners_)
        if (widget->window) Tk_DeleteEventHandler(widget->window, StructureNotifyMask, widget->handler, widget.get());
    owners_.clear();
    retired_commands_.clear();
}

std::string Interpreter::create_command(Callback callback) {
    return create_command_with_args([callback = std::move(callback)](const std::vector<Obj>&) {
        callback();
        return Obj();
    });
}

std::string Interpreter::create_command_with_args(CommandFunction function) {
    const std::string name = unique_name("tallomar_cmd");
    create_command(name, std::move(function));
    return name;
}

void Interpreter::create_command(const std::string& name, CommandFunction function) {
    auto* entry = new CommandRef(std::make_shared<CommandEntry>(CommandEntry{std::move(function)}));
    Tcl_CreateObjCommand(interp_, to_tcl_text(name).c_str(), run_command, entry, delete_command_entry);
}

void Interpreter::delete_command(const std::string& name) { Tcl_DeleteCommand(interp_, to_tcl_text(name).c_str()); }

std::string Interpreter::unique_name(std::string_view prefix) {
    return std::string(prefix) + std::to_string(++next_name_);
}

Timer Interpreter::start_timer(int milliseconds, Callback callback) {
    return Timer(*this, schedule(milliseconds, std::move(callback), false));
}

Timer Interpreter::when_idle(Callback callback) { return Timer(*this, schedule(0, std::move(callback), true)); }

TimerId Interpreter::after(int milliseconds, Callback callback) {
    return schedule(milliseconds, std::move(callback), false);
}

TimerId Interpreter::schedule(int milliseconds, Callback callback, bool when_idle) {
    const TimerId id = ++next_timer_;
    auto timer = std::make_unique<PendingCall>(PendingCall{this, id, std::move(callback)});
    if (when_idle) Tcl_DoWhenIdle(run_timer, timer.get());
    else timer->token = Tcl_CreateTimerHandler(milliseconds, run_timer, timer.get());
    timers_.emplace(id, std::move(timer));
    return id;
}

void Interpreter::after_cancel(TimerId id) noexcept {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->cancel();
    timers_.erase(it);
}

void Interpreter::run_timer(ClientData data) noexcept {
    auto* pending = static_cast<PendingCall*>(data);
    Interpreter& owner = *pending->owner;
    const auto it = owner.timers_.find(pending->id);
    if (it == owner.timers_.end()) return;
    const std::unique_ptr<PendingCall> timer = std::move(it->second);
    owner.timers_.erase(it);
    // Reported at once rather than through Tcl's queue of background errors,
    // which waits for the loop to be idle.
    try {
        timer->callback();
    } catch (const std::exception& error) {
        owner.report_background_error(describe_error(error));
    } catch (...) {
        owner.report_background_error("Error: unknown exception");
    }
}

void Interpreter::option_add(std::string_view pattern, const Obj& value) { call({"option", "add", pattern, value}); }

void Interpreter::main_loop() {
    while (main_window_exists()) Tcl_DoOneEvent(0);
}

void Interpreter::update() { call({"update"}); }

bool Interpreter::main_window_exists() const {
    if (Tk_MainWindow(interp_)) return true;
    Tcl_ResetResult(interp_);
    return false;
}

void Interpreter::report_background_error(const std::string& message) {
    error_stream_ << "Error in window callback: " << message << std::endl;
}

}  // namespace tallomar::tk
