// Widgets addressed by their path, created and configured with option lists.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "gui/tk/interpreter.h"

namespace tallomar::tk {

// One option with its value, the name written as Tk writes it ("-text").
struct Option {
    std::string name;
    Obj value;
};
using Options = std::vector<Option>;

// The option list as alternating words, ready to append to a call.
void append_options(std::vector<Obj>& words, const Options& options);

// A handle on a widget: its interpreter and its path.  Copies name the same
// widget.  The commands made through a widget (its own commands and its
// bindings') are deleted when the widget is destroyed.
class Widget {
public:
    Widget(Interpreter& interp, std::string path);

    // Creates a widget of the given Tk class command ("ttk::frame", "menu")
    // named `name` inside `parent`, with its creation options.
    static Widget create(const Widget& parent, std::string_view type, std::string_view name,
                         const Options& options = {});

    Interpreter& interpreter() const { return *interp_; }
    const std::string& path() const { return path_; }

    // Runs the widget's own command: "path word ...".
    Obj call(std::initializer_list<Obj> words) const;
    Obj call(const std::vector<Obj>& words) const;
    void configure(const Options& options) const;
    Obj cget(std::string_view option) const;
    void pack(const Options& options = {}) const;
    // A command that runs `callback` (a -command option's value), owned by this widget.
    std::string command(Callback callback) const;
    // The same for a function that takes the command's arguments.
    std::string command_with_args(CommandFunction function) const;
    // Runs `callback` on the event sequence ("<<ComboboxSelected>>"),
    // replacing an earlier binding of the same sequence and its command.
    void bind(std::string_view sequence, Callback callback) const;
    // The same with event fields as arguments: {"%x", "%y"} gives the
    // pointer's position to the function, in that order.
    void bind(std::string_view sequence, CommandFunction function, const std::vector<std::string>& fields) const;
    // Removes the binding of the sequence and deletes its command (a binding
    // may remove itself).
    void unbind(std::string_view sequence) const;
    // Destroys the widget and its children, and deletes their commands.
    void destroy() const;

private:
    Interpreter* interp_;
    std::string path_;
};

}  // namespace tallomar::tk
