/*
 * Builds Tcl commands as word lists around a widget's path and runs them through the interpreter.
 * Options are flattened into name and value words. Callbacks without arguments are first wrapped
 * to accept them, then registered together with the path, which is how the interpreter knows their
 * owner.
 */
#include "gui/tk/widget.h"

namespace tallomar::tk {

void append_options(std::vector<Obj>& words, const Options& options) {
    for (const Option& option : options) {
        words.emplace_back(option.name);
        words.push_back(option.value);
    }
}

Widget::Widget(Interpreter& interp, std::string path) : interp_(&interp), path_(std::move(path)) {}

Widget Widget::create(const Widget& parent, std::string_view type, std::string_view name, const Options& options) {
    // The root's path is already a dot, so a child "menu" becomes ".menu" there and ".bar.menu"
    // inside ".bar"; the general form would give "..menu" under the root.
    std::string path = parent.path() == "." ? "." + std::string(name) : parent.path() + "." + std::string(name);
    std::vector<Obj> words{type, path};
    append_options(words, options);
    parent.interpreter().call(words);
    return Widget(parent.interpreter(), std::move(path));
}

// The explicit vector selects the other overload; passing words on as it is would call this one
// again without end.
Obj Widget::call(std::initializer_list<Obj> words) const { return call(std::vector<Obj>(words)); }

Obj Widget::call(const std::vector<Obj>& words) const {
    std::vector<Obj> full{path_};
    full.insert(full.end(), words.begin(), words.end());
    return interp_->call(full);
}

void Widget::configure(const Options& options) const {
    std::vector<Obj> words{"configure"};
    append_options(words, options);
    call(words);
}

Obj Widget::cget(std::string_view option) const { return call({"cget", option}); }

// Tk's pack takes the path as an argument, so this bypasses call, which would put the path first.
void Widget::pack(const Options& options) const {
    std::vector<Obj> words{"pack", path_};
    append_options(words, options);
    interp_->call(words);
}

namespace {

// Adapts a plain callback to the command form: arguments are dropped and the command's result is
// the empty string.
CommandFunction without_args(Callback callback) {
    return [callback = std::move(callback)](const std::vector<Obj>&) {
        callback();
        return Obj();
    };
}

}  // namespace

std::string Widget::command(Callback callback) const { return command_with_args(without_args(std::move(callback))); }

std::string Widget::command_with_args(CommandFunction function) const {
    return interp_->create_command_for(path_, std::move(function));
}

void Widget::bind(std::string_view sequence, Callback callback) const {
    bind(sequence, without_args(std::move(callback)), {});
}

void Widget::bind(std::string_view sequence, CommandFunction function, const std::vector<std::string>& fields) const {
    // The binding script is a list: the command's name, then the field codes
    // that Tk replaces with the event's values.
    std::vector<Obj> script{interp_->binding_command(path_, sequence, std::move(function))};
    script.insert(script.end(), fields.begin(), fields.end());
    interp_->call({"bind", path_, sequence, Obj::list(script)});
}

void Widget::unbind(std::string_view sequence) const {
    interp_->call({"bind", path_, sequence, ""});
    // The command goes only after the binding, so that no event can reach a script whose command
    // is gone.
    interp_->forget_binding_command(path_, sequence);
}

// Every <Destroy> binding has run once the command returns.
void Widget::destroy() const {
    interp_->call({"destroy", path_});
    interp_->delete_retired_commands();
}

}  // namespace tallomar::tk
