// Reading the program's JSON files: the whole text as one JSON value, with
// every failure as one error that says where and why.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// A tree builder for the library's event parser, stopped at the first level
// too deep and keeping the first error instead of throwing it.  Its objects
// are built in time linear in their number of keys: the library's own builder
// finds each key of an insertion-ordered object by a linear search, which
// makes a file of many keys quadratic.  A repeated key keeps the place of its
// first appearance and the value of its last, as the library's builder does.
template <class BasicJson>
class BoundedBuilder {
public:
    using number_integer_t = typename BasicJson::number_integer_t;
    using number_unsigned_t = typename BasicJson::number_unsigned_t;
    using number_float_t = typename BasicJson::number_float_t;
    using string_t = typename BasicJson::string_t;
    using binary_t = typename BasicJson::binary_t;

    explicit BoundedBuilder(BasicJson& root) : root_(root) {}

    bool null() { return put(BasicJson(nullptr)); }
    bool boolean(bool value) { return put(BasicJson(value)); }
    bool number_integer(number_integer_t value) { return put(BasicJson(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(BasicJson(value)); }
    bool number_float(number_float_t value, const string_t&) { return put(BasicJson(value)); }
    bool string(string_t& value) { return put(BasicJson(std::move(value))); }
    bool binary(binary_t& value) { return put(BasicJson::binary(std::move(value))); }
    bool key(string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool start_object(std::size_t) { return enter() && open(BasicJson::object()); }
    bool start_array(std::size_t) { return enter() && open(BasicJson::array()); }
    bool end_object() { return leave(); }
    bool end_array() { return leave(); }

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
    using Object = typename BasicJson::object_t;
    // Insertion-ordered objects are a vector of pairs underneath.
    static constexpr bool kOrdered = requires { typename Object::Container; };

    struct Open {
        BasicJson* value;
        std::unordered_map<string_t, std::size_t> places;  // key -> index, ordered objects only
    };

    bool enter() {
        too_deep = open_.size() >= kMaxJsonDepth;
        return !too_deep;
    }
    bool open(BasicJson&& value) {
        BasicJson* placed = place(std::move(value));
        open_.push_back(Open{placed, {}});
        return true;
    }
    bool leave() {
        open_.pop_back();
        return true;
    }
    bool put(BasicJson&& value) {
        place(std::move(value));
        return true;
    }
    // Stores the value in the innermost open container (under the last key
    // read, for an object) or as the root.  Pointers to the open containers
    // stay valid: only the innermost one grows.
    BasicJson* place(BasicJson&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Open& parent = open_.back();
        if (parent.value->is_array()) {
            auto& array = parent.value->template get_ref<typename BasicJson::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        auto& object = parent.value->template get_ref<Object&>();
        if constexpr (kOrdered) {
            auto& pairs = static_cast<typename Object::Container&>(object);
            const auto [found, added] = parent.places.try_emplace(key_, pairs.size());
            if (!added) {
                pairs[found->second].second = std::move(value);
                return &pairs[found->second].second;
            }
            pairs.emplace_back(std::move(key_), std::move(value));
            return &pairs.back().second;
        } else {
            BasicJson& slot = object[std::move(key_)];
            slot = std::move(value);
            return &slot;
        }
    }

    BasicJson& root_;
    std::vector<Open> open_;
    string_t key_;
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
