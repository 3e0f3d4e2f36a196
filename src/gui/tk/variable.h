// Tcl variables that widgets share with the program (-variable,
// -textvariable), with write traces.  A variable is a handle: copies name the
// same Tcl variable, which lives as long as the interpreter.
#pragma once

#include <string>
#include <string_view>

#include "gui/tk/interpreter.h"

namespace tallomar::tk {

class Variable {
public:
    // The global name to give a widget.
    const std::string& name() const { return name_; }
    // Runs `callback` after every write of the variable, by the program or by a widget.
    void trace_write(Callback callback) const;

protected:
    Variable(Interpreter& interp, const Obj& initial);
    Obj get_value() const;
    void set_value(const Obj& value) const;

    Interpreter* interp_;
    std::string name_;
};

class StringVar : public Variable {
public:
    explicit StringVar(Interpreter& interp, std::string_view initial = "");
    std::string get() const;
    void set(std::string_view value) const;
};

class BooleanVar : public Variable {
public:
    explicit BooleanVar(Interpreter& interp, bool initial = false);
    bool get() const;
    void set(bool value) const;
};

}  // namespace tallomar::tk
