/*
 * Tests text against fixed forms, answering only true or false and leaving the text as it is. The
 * dotted forms are cut up by split, and each part is then tested for its length and its
 * characters; is_bearer_uri chooses the test by prefix and falls back to is_web_address. No state
 * is kept.
 */
#include "source/radiodns_forms.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "util/text.h"

namespace tallomar {
namespace {

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_decimal(char c) { return c >= '0' && c <= '9'; }

// Empty parts are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty part. The
// callers' length tests then refuse stray separators. The parts are views into the caller's text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

bool is_label(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(), [](char c) { return is_letter_or_digit(c) || c == '-'; });
}

// `lengths` lists the exact sizes allowed, not a range: {4, 8} refuses six digits.
template <class Digit>
bool digits(std::string_view part, std::initializer_list<std::size_t> lengths, Digit is_digit) {
    if (std::find(lengths.begin(), lengths.end(), part.size()) == lengths.end()) return false;
    return std::all_of(part.begin(), part.end(), is_digit);
}

bool is_dab(std::string_view rest) {
    const auto parts = split(rest, '.');
    return parts.size() == 4 && digits(parts[0], {3}, is_hex) && digits(parts[1], {4}, is_hex) &&
           digits(parts[2], {4, 8}, is_hex) && digits(parts[3], {1, 3}, is_hex);
}

// The frequency needs its leading zero: 95.8 MHz is 9580 in units of 10 kHz and must be written
// "09580".
bool is_fm(std::string_view rest) {
    const auto parts = split(rest, '.');
    return parts.size() == 3 && digits(parts[0], {3}, is_hex) && digits(parts[1], {4}, is_hex) &&
           digits(parts[2], {5}, is_decimal);
}

}  // namespace

bool is_host_name(std::string_view text) {
    if (text.empty() || text.size() > 253) return false;
    const auto labels = split(text, '.');
    return labels.size() >= 2 && std::all_of(labels.begin(), labels.end(), is_label);
}

bool is_service_identifier(std::string_view text) {
    return !text.empty() && text.size() <= 16 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || is_decimal(c); });
}

bool is_web_address(std::string_view text) {
    if (text.size() > MAX_WEB_ADDRESS_LENGTH) return false;
    std::string lower;
    for (const char c : text.substr(0, 8)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::string_view rest;
    if (lower.starts_with("https://")) rest = text.substr(8);
    else if (lower.starts_with("http://")) rest = text.substr(7);
    else return false;
    for (const char c : text) {
        // Unsigned, since a UTF-8 byte above 0x7F could otherwise be negative and count as below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`')
            return false;
    }
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::string_view host = authority.substr(authority.rfind('@') + 1);
    return !host.empty() && host.front() != ':' && is_valid_utf8(text);
}

// The prefixes match in lower case only: "DAB:..." goes on to is_web_address, which refuses it.
bool is_bearer_uri(std::string_view text) {
    if (text.starts_with("dab:")) return is_dab(text.substr(4));
    if (text.starts_with("fm:")) return is_fm(text.substr(3));
    return is_web_address(text);
}

}  // namespace tallomar
