#include "gui/tk/interpreter.h"

#include <tk.h>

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

struct Interpreter::Timer {
    Interpreter* owner;
    TimerId id;
    Callback callback;
    Tcl_TimerToken token = nullptr;  // none for an idle call

    void cancel() {
        if (token) Tcl_DeleteTimerHandler(token);
        else Tcl_CancelIdleCall(run_timer, this);
    }
};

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

TimerId Interpreter::after(int milliseconds, Callback callback) {
    const TimerId id = ++next_timer_;
    auto timer = std::make_unique<Timer>(Timer{this, id, std::move(callback)});
    timer->token = Tcl_CreateTimerHandler(milliseconds, run_timer, timer.get());
    timers_.emplace(id, std::move(timer));
    return id;
}

TimerId Interpreter::after_idle(Callback callback) {
    const TimerId id = ++next_timer_;
    auto timer = std::make_unique<Timer>(Timer{this, id, std::move(callback)});
    Tcl_DoWhenIdle(run_timer, timer.get());
    timers_.emplace(id, std::move(timer));
    return id;
}

void Interpreter::after_cancel(TimerId id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->cancel();
    timers_.erase(it);
}

void Interpreter::run_timer(ClientData data) noexcept {
    auto* pending = static_cast<Timer*>(data);
    Interpreter& owner = *pending->owner;
    const auto it = owner.timers_.find(pending->id);
    if (it == owner.timers_.end()) return;
    const std::unique_ptr<Timer> timer = std::move(it->second);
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
