// Reading the program's JSON files: the whole text as one JSON value, with
// every failure as one error that says where and why.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallomar {

// Deepest nesting of arrays and objects that a file may hold.  Anything
// deeper is refused while parsing, so nothing later recurses without bound.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Text that is not one JSON value: what() is "line 3, column 5: {reason}".
class InvalidJsonText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "{path}: invalid JSON at line 3, column 5: {reason}".
std::string invalid_json_message(const std::string& path, const InvalidJsonText& error);

namespace json_reader_detail {

// "line L, column C" after reading `bytes_read` bytes, counted as the JSON
// library counts: lines at line feeds, columns in bytes from 1.
std::string position_text(std::string_view text, std::size_t bytes_read);
// Offset of the first bracket that opens level kMaxJsonDepth + 1.
std::size_t too_deep_offset(std::string_view text);
// The library's reason without its "[json.exception...]" tag and position.
std::string library_reason(const std::exception& error);

// The library's tree builder, stopped at the first level too deep and keeping
// the first error instead of throwing it.
template <class BasicJson>
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<BasicJson> {
    using Base = nlohmann::detail::json_sax_dom_parser<BasicJson>;

public:
    explicit BoundedBuilder(BasicJson& root) : Base(root, false) {}

    bool start_object(std::size_t size) { return enter() && Base::start_object(size); }
    bool start_array(std::size_t size) { return enter() && Base::start_array(size); }
    bool end_object() { return leave() && Base::end_object(); }
    bool end_array() { return leave() && Base::end_array(); }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& error) {
        error_offset = position;
        error_reason = library_reason(error);
        return false;
    }

    bool too_deep = false;
    std::size_t error_offset = 0;  // bytes read when the error was found
    std::string error_reason;

private:
    bool enter() {
        too_deep = ++depth_ > kMaxJsonDepth;
        return !too_deep;
    }
    bool leave() {
        --depth_;
        return true;
    }
    std::size_t depth_ = 0;
};

}  // namespace json_reader_detail

// The text as one JSON value.  Throws InvalidJsonText for a syntax error, a
// number out of range, nesting deeper than kMaxJsonDepth ("nested too
// deeply") and a NUL character ("unexpected NUL character"), which the library
// alone would take for the end of the text.
template <class BasicJson>
BasicJson parse_json(std::string_view text) {
    namespace detail = json_reader_detail;
    BasicJson root;
    detail::BoundedBuilder<BasicJson> builder(root);
    const auto fail = [&](std::size_t bytes_read, const std::string& reason) {
        throw InvalidJsonText(detail::position_text(text, bytes_read) + ": " + reason);
    };
    try {
        BasicJson::sax_parse(text, &builder);
    } catch (const nlohmann::json::exception& error) {
        fail(text.size(), detail::library_reason(error));  // raised by the builder itself
    }
    if (builder.too_deep) fail(detail::too_deep_offset(text) + 1, "nested too deeply");
    if (!builder.error_reason.empty()) fail(builder.error_offset, builder.error_reason);
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) fail(nul + 1, "unexpected NUL character");
    return root;
}

}  // namespace tallomar
