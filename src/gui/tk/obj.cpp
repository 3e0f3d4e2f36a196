/*
 * Carries values between C++ and Tcl: UTF-8 text, numbers, booleans and lists become
 * reference-counted Tcl values, and the readers turn them back or throw ToolkitError. Each Obj
 * owns one reference to its value, taken on construction and given back on destruction; a
 * moved-from Obj holds null and must be assigned before it is read or copied. Text crosses through
 * to_tcl_text and from_tcl_text, whose shared encoding first makes sure that the Tcl library is
 * initialised.
 */
#include "gui/tk/obj.h"

#include <climits>
#include <mutex>

#include "gui/tk/bundled_scripts.h"
#include "util/errors.h"
#include "util/text.h"

namespace tallomar::tk {
namespace {

Tcl_Encoding utf8_encoding() {
    // Looked up once and kept for the life of the process. If the lookup throws, the static stays
    // unset and the next call tries again.
    static const Tcl_Encoding encoding = [] {
        init_tcl_library();
        Tcl_Encoding found = Tcl_GetEncoding(nullptr, "utf-8");
        if (!found) throw ToolkitError("Tcl has no utf-8 encoding");
        return found;
    }();
    return encoding;
}

// Tcl's lengths are int; longer texts are refused rather than cut.
int tcl_length(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) throw ToolkitError("text too long for Tcl");
    return static_cast<int>(size);
}

std::string dstring_text(Tcl_DString& buffer) {
    // The explicit length keeps NUL bytes inside the text. The copy must come before the free,
    // which releases the bytes.
    std::string out(Tcl_DStringValue(&buffer), static_cast<std::size_t>(Tcl_DStringLength(&buffer)));
    Tcl_DStringFree(&buffer);
    return out;
}

}  // namespace

// Must run before the first interpreter is created, as Tcl requires of Tcl_FindExecutable; later
// calls return at once, from whichever thread.
void init_tcl_library() {
    static std::once_flag once;
    std::call_once(once, [] {
        use_bundled_scripts();
        Tcl_FindExecutable(nullptr);
    });
}

std::string to_tcl_text(std::string_view utf8) {
    Tcl_DString buffer;
    // Tcl initialises the buffer itself. A NUL in the text comes out as the two bytes C0 80, so
    // the result can be longer than the input.
    Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), tcl_length(utf8.size()), &buffer);
    return dstring_text(buffer);
}

std::string from_tcl_text(std::string_view tcl_text) {
    Tcl_DString buffer;
    Tcl_UtfToExternalDString(utf8_encoding(), tcl_text.data(), tcl_length(tcl_text.size()), &buffer);
    // Half a surrogate pair (text cut inside Tcl) has no UTF-8 form: it is dropped.
    std::string text = dstring_text(buffer);
    return is_valid_utf8(text) ? text : sanitize_utf8(text);
}

// A new Tcl value has count 0 and goes to 1 here, so the last Obj frees it; a borrowed one at 1
// goes to 2 and outlives this Obj.
Obj::Obj(Tcl_Obj* value) : value_(value) { Tcl_IncrRefCount(value_); }

Obj::Obj() : Obj(Tcl_NewObj()) {}

Obj::Obj(const char* text) : Obj(std::string_view(text)) {}

Obj::Obj(const std::string& text) : Obj(std::string_view(text)) {}

// Plain ASCII (without NUL) is the same in Tcl's internal form.
bool is_plain_ascii(std::string_view text) {
    // Where char is signed, the byte C3 of "é" is negative and fails the first test; where it is
    // unsigned, 0xC3 fails the second.
    for (const char c : text)
        if (c <= 0 || static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

Obj::Obj(std::string_view text) : value_(nullptr) {
    if (is_plain_ascii(text)) {
        value_ = Tcl_NewStringObj(text.data(), tcl_length(text.size()));
        Tcl_IncrRefCount(value_);
        return;
    }
    const std::string internal = to_tcl_text(text);
    value_ = Tcl_NewStringObj(internal.data(), tcl_length(internal.size()));
    Tcl_IncrRefCount(value_);
}

Obj::Obj(double number) : Obj(Tcl_NewDoubleObj(number)) {}

Obj Obj::from_wide(Tcl_WideInt number) { return Obj(Tcl_NewWideIntObj(number)); }

Obj Obj::boolean(bool value) { return Obj(Tcl_NewBooleanObj(value ? 1 : 0)); }

Obj Obj::list(std::initializer_list<Obj> items) { return list_of(items.begin(), items.size()); }

Obj Obj::list(const std::vector<Obj>& items) { return list_of(items.data(), items.size()); }

Obj Obj::list_of(const Obj* items, std::size_t count) {
    // Short lists, by far the most, need no allocation for their elements.
    constexpr std::size_t kShort = 16;
    Tcl_Obj* short_values[kShort];
    std::vector<Tcl_Obj*> long_values;
    Tcl_Obj** values = short_values;
    if (count > kShort) {
        long_values.resize(count);
        values = long_values.data();
    }
    // The array may be temporary, since the new list takes its own reference to each element. With
    // 17 items the vector is used, with 16 the stack.
    for (std::size_t i = 0; i < count; ++i) values[i] = items[i].get();
    return Obj(Tcl_NewListObj(tcl_length(count), values));
}

Obj Obj::list(const std::vector<std::string>& items) { return list(std::vector<Obj>(items.begin(), items.end())); }

Obj Obj::borrow(Tcl_Obj* value) { return Obj(value); }

Obj::Obj(const Obj& other) : value_(other.value_) { Tcl_IncrRefCount(value_); }

Obj::Obj(Obj&& other) noexcept : value_(other.value_) { other.value_ = nullptr; }

// The by-value parameter leaves with the old value and releases it, so self-assignment works too.
Obj& Obj::operator=(Obj other) noexcept {
    std::swap(value_, other.value_);
    return *this;
}

Obj::~Obj() {
    if (value_) Tcl_DecrRefCount(value_);
}

std::string Obj::text() const {
    int length = 0;
    const char* bytes = Tcl_GetStringFromObj(value_, &length);
    return from_tcl_text(std::string_view(bytes, static_cast<std::size_t>(length)));
}

std::int64_t Obj::to_int() const {
    Tcl_WideInt number = 0;
    // With no interpreter given, Tcl records no message, so the error text is built here.
    if (Tcl_GetWideIntFromObj(nullptr, value_, &number) != TCL_OK)
        throw ToolkitError("expected an integer but got \"" + text() + "\"");
    return number;
}

double Obj::to_double() const {
    double number = 0;
    if (Tcl_GetDoubleFromObj(nullptr, value_, &number) != TCL_OK)
        throw ToolkitError("expected a number but got \"" + text() + "\"");
    return number;
}

bool Obj::to_bool() const {
    int flag = 0;
    if (Tcl_GetBooleanFromObj(nullptr, value_, &flag) != TCL_OK)
        throw ToolkitError("expected a boolean but got \"" + text() + "\"");
    return flag != 0;
}

std::vector<Obj> Obj::elements() const {
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, value_, &count, &items) != TCL_OK)
        throw ToolkitError("expected a list but got \"" + text() + "\"");
    std::vector<Obj> out;
    out.reserve(static_cast<std::size_t>(count));
    // The array belongs to the list; a reference of its own keeps each element alive after the
    // list changes or goes.
    for (int i = 0; i < count; ++i) out.push_back(borrow(items[i]));
    return out;
}

}  // namespace tallomar::tk
