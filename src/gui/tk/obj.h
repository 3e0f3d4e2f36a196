// A counted reference to a Tcl value, and the one place where text crosses
// between the program's UTF-8 and Tcl's internal form.
//
// Tcl 8.6 keeps characters outside the Basic Multilingual Plane as surrogate
// pairs, so text goes in through Tcl's "utf-8" encoding and comes back out
// through it again; an emoji survives the round trip unchanged.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <tcl.h>

namespace tallomar::tk {

class Obj {
public:
    // The empty string.
    Obj();
    Obj(const char* text);
    Obj(std::string_view text);
    Obj(const std::string& text);
    template <std::integral T>
    Obj(T number) : Obj(from_wide(static_cast<Tcl_WideInt>(number))) {}
    Obj(double number);
    // Booleans are explicit (Obj::boolean) so that no pointer turns into one.
    Obj(bool) = delete;

    static Obj boolean(bool value);
    static Obj list(std::initializer_list<Obj> items);
    static Obj list(const std::vector<Obj>& items);
    static Obj list(const std::vector<std::string>& items);
    // Shares a value Tcl handed out (its count is raised).
    static Obj borrow(Tcl_Obj* value);

    Obj(const Obj& other);
    Obj(Obj&& other) noexcept;
    Obj& operator=(Obj other) noexcept;
    ~Obj();

    Tcl_Obj* get() const { return value_; }

    // The value as UTF-8 text.
    std::string text() const;
    // Conversions; each throws ToolkitError when the value does not fit.
    std::int64_t to_int() const;
    double to_double() const;
    bool to_bool() const;
    std::vector<Obj> elements() const;

private:
    static Obj from_wide(Tcl_WideInt number);
    static Obj list_of(const Obj* items, std::size_t count);
    explicit Obj(Tcl_Obj* value);  // takes a new reference

    Tcl_Obj* value_;
};

// UTF-8 text <-> Tcl's internal form (also used where Tcl wants a C string).
// Text coming out is always well-formed UTF-8.
std::string to_tcl_text(std::string_view utf8);
std::string from_tcl_text(std::string_view tcl_text);

// Loads Tcl's encodings once per process; safe to call again.
void init_tcl_library();

}  // namespace tallomar::tk
