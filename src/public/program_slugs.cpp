/*
 * Turns an event id into a name usable for files: a plain id is kept, and any other gets a
 * readable start plus part of its hash.
 */
#include "public/program_slugs.h"

#include "public/program_pictures.h"

namespace tallomar {
namespace {

constexpr std::size_t kMaxPlainSlug = 64;
constexpr std::size_t kMaxReadablePart = 40;
constexpr std::size_t kHashDigits = 16;

bool is_plain_character(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool is_plain(const std::string& id) {
    if (id.empty() || id.size() > kMaxPlainSlug || id.front() == '-') return false;
    for (const char c : id)
        if (!is_plain_character(c)) return false;
    return true;
}

// "Jazz & Blues!" gives "jazz-blues": the "-" check merges the run " & ", and the final "-" is
// removed. An id without ASCII letters or digits gives "program".
std::string readable_part(const std::string& id) {
    std::string out;
    for (const char c : id) {
        if (out.size() >= kMaxReadablePart) break;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
        else if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "program" : out;
}

}  // namespace

std::string program_slug(const std::string& event_id) {
    if (is_plain(event_id)) return event_id;
    // The hash covers the original id, so "Jazz" and "JAZZ" still differ.
    return readable_part(event_id) + "_" + sha256_hex(event_id).substr(0, kHashDigits);
}

}  // namespace tallomar
