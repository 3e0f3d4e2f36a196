/*
 * Keeps each value in a uniquely named Tcl variable, read and written with Tcl's set command. The
 * typed classes only convert to and from Obj, so a read sees whatever a widget wrote last.
 */
#include "gui/tk/variable.h"

namespace tallomar::tk {

// Setting the initial value also creates the Tcl variable, so a first read finds it.
Variable::Variable(Interpreter& interp, const Obj& initial) : interp_(&interp), name_(interp.unique_name("tallomar_var")) {
    set_value(initial);
}

void Variable::trace_write(Callback callback) const {
    const std::string command =
        interp_->create_command_with_args([callback = std::move(callback)](const std::vector<Obj>&) {
            callback();
            return Obj();
        });
    // Tcl appends the variable's name, index and operation to the command, hence a function that
    // accepts arguments and ignores them. Traces add up: a second call does not replace the first.
    interp_->call({"trace", "add", "variable", name_, Obj::list({"write"}), command});
}

Obj Variable::get_value() const { return interp_->call({"set", name_}); }

void Variable::set_value(const Obj& value) const { interp_->call({"set", name_, value}); }

StringVar::StringVar(Interpreter& interp, std::string_view initial) : Variable(interp, Obj(initial)) {}

std::string StringVar::get() const { return get_value().text(); }

void StringVar::set(std::string_view value) const { set_value(Obj(value)); }

BooleanVar::BooleanVar(Interpreter& interp, bool initial) : Variable(interp, Obj::boolean(initial)) {}

bool BooleanVar::get() const { return get_value().to_bool(); }

void BooleanVar::set(bool value) const { set_value(Obj::boolean(value)); }

}  // namespace tallomar::tk
