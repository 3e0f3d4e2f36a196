/*
 * Reads known_hosts text into entries and answers two questions from them: how a key that a server
 * shows stands against the list, and which listed key to ask that server for. Both lookups turn
 * host and port into one lower-case name and try it against the host field of the entries in file
 * order. Each entry keeps its key as written, for output, and decoded, for comparison. The line of
 * the chosen key can then be put in a temporary file that lasts as long as its KeyTypeChoiceFile
 * object.
 */
#include "public/known_hosts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "util/file_io.h"
#include "util/sha1.h"
#include "util/temporary_files.h"

namespace tallomar {
namespace {

constexpr std::string_view kBlanks = " \t";

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

// Base64 with or without "=" padding; nothing for anything else.
std::optional<std::string> base64_decoded(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::string out;
    // Only the lowest `held` bits still count; older ones may shift out at the top. "TQ==" loses
    // its padding, T is 19 and Q is 16, so the buffer holds 1232 in 12 bits; shifting right by 4
    // gives 77, the byte "M", and 4 bits are left over.
    std::uint32_t buffer = 0;
    int held = 0;
    for (const char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        // This also refuses blanks and an "=" that is not at the end.
        if (value < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((buffer >> held) & 0xFF);
        }
    }
    if (held >= 6) return std::nullopt;  // one character too many for whole bytes
    return out;
}

// The type a key's wire form starts with (a length and the name).
std::string blob_type(std::string_view blob) {
    if (blob.size() < 4) return {};
    // The step through unsigned char keeps bytes of 0x80 and above from turning into negative
    // numbers.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(blob[i])); };
    const std::uint32_t length = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    // A length that runs past the blob gives an empty type. Bytes 0, 0, 0, 7 followed by "ssh-rsa"
    // give "ssh-rsa".
    if (length > blob.size() - 4) return {};
    return std::string(blob.substr(4, length));
}

// OpenSSH's wildcards: "*" any run of characters, "?" any one.  Greedy with
// one point to go back to, so the work stays within pattern × text.
bool wildcard_match(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last "*" takes one more character and the match restarts behind
            // it. With "*.b" and "a.b.b" the first ".b" uses up the pattern too early, so the star
            // grows until it covers "a.b". Earlier stars need no second try, as the latest one can
            // take up whatever they would have.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// "|1|salt|hash": the HMAC-SHA1 of the name keyed by the salt.
bool hashed_match(std::string_view field, std::string_view name) {
    // The search starts behind the "|1|" that hosts_match has already found.
    const std::size_t bar = field.find('|', 3);
    if (bar == std::string_view::npos) return false;
    const auto salt = base64_decoded(field.substr(3, bar - 3));
    const auto hash = base64_decoded(field.substr(bar + 1));
    // The length has to be checked first, because std::equal below reads as many characters of the
    // hash as the digest has bytes.
    if (!salt || !hash || hash->size() != 20) return false;
    const auto mac = hmac_sha1(*salt, name);
    return std::equal(mac.begin(), mac.end(), hash->begin(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// A comma list of patterns: a match, unless a "!" pattern matches too.
bool hosts_match(std::string_view field, std::string_view name) {
    // A hashed field stands for one whole name, port part included, so commas, wildcards and "!"
    // have no meaning in it.
    if (field.starts_with("|1|")) return hashed_match(field, name);
    bool matched = false;
    while (!field.empty()) {
        const std::size_t comma = std::min(field.find(','), field.size());
        std::string_view pattern = field.substr(0, comma);
        field.remove_prefix(std::min(comma + 1, field.size()));
        const bool negated = pattern.starts_with('!');
        if (negated) pattern.remove_prefix(1);
        if (!wildcard_match(ascii_lowered(pattern), name)) continue;
        // An exclusion decides at once, whatever matched before it: "*.lan,!db.lan" matches
        // "web.lan" but not "db.lan". A list of exclusions alone matches nothing.
        if (negated) return false;
        matched = true;
    }
    return matched;
}

// The next whitespace-separated field of a line, taken off its front.
std::string_view next_field(std::string_view& line) {
    // A line with no field left gives an empty view, which is how parse notices a missing field.
    // The views point into the caller's text and must not outlive it.
    const std::size_t start = std::min(line.find_first_not_of(kBlanks), line.size());
    line.remove_prefix(start);
    const std::size_t end = std::min(line.find_first_of(kBlanks), line.size());
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

// Of the key types the SSH library can ask for, the order of choice.
int type_rank(std::string_view type) {
    if (type == "ssh-ed25519") return 0;
    if (type.starts_with("ecdsa-sha2-nistp")) return 1;
    if (type == "ssh-rsa") return 2;
    if (type == "ssh-dss") return 3;
    return -1;
}

}  // namespace

std::string known_hosts_name(std::string_view host, int port) {
    // Brackets come off first so that they are not doubled: "[host]" is "host" on port 22 and
    // "[host]:2222" on port 2222.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string name = ascii_lowered(host);
    return port == 22 ? name : "[" + name + "]:" + std::to_string(port);
}

KnownHosts KnownHosts::parse(std::string_view text) {
    KnownHosts known;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // A "\r" is not among the blanks that next_field splits at, so one left here would end up
        // in the last field and spoil the key's base64.
        while (!line.empty() && (line.back() == '\r' || kBlanks.find(line.back()) != std::string_view::npos))
            line.remove_suffix(1);
        std::string_view rest = line;
        std::string_view first = next_field(rest);
        if (first.empty() || first.starts_with('#')) continue;
        Entry entry;
        // A marker shifts the other fields by one. Lines with an unknown marker count as
        // unreadable, while "@cert-authority" lines are skipped without being counted.
        if (first.starts_with('@')) {
            if (first == "@revoked") {
                entry.revoked = true;
            } else if (first != "@cert-authority") {
                ++known.unreadable_lines_;
                continue;
            } else {
                continue;  // certificates are not checked
            }
            first = next_field(rest);
        }
        entry.hosts = std::string(first);
        entry.type = std::string(next_field(rest));
        entry.key = std::string(next_field(rest));
        const auto blob = base64_decoded(entry.key);
        // The type named inside the key must equal the one written before it, so later code can
        // rely on entry.type. Text behind the key is ignored.
        if (entry.hosts.empty() || entry.key.empty() || !blob || blob_type(*blob) != entry.type) {
            ++known.unreadable_lines_;
            continue;
        }
        entry.blob = *blob;
        known.entries_.push_back(std::move(entry));
    }
    return known;
}

KnownHosts KnownHosts::read(const std::string& path) {
    if (!path_exists(path)) return {};
    return parse(read_file(path));
}

HostKeyMatch KnownHosts::check(std::string_view host, int port, std::string_view key_blob) const {
    const std::string name = known_hosts_name(host, port);
    const std::string type = blob_type(key_blob);
    bool same_type = false;
    bool listed = false;
    for (const Entry& entry : entries_) {
        if (!hosts_match(entry.hosts, name)) continue;
        // A revoked line speaks only about its own key: it ends the search when that key is shown
        // and otherwise does not count as a listing.
        if (entry.revoked) {
            if (entry.blob == key_blob) return HostKeyMatch::revoked;
            continue;
        }
        // A listed key is only noted here, since a later "@revoked" line can still overrule it.
        if (entry.blob == key_blob) listed = true;
        else if (entry.type == type) same_type = true;
    }
    if (listed) return HostKeyMatch::known;
    // A key of a type not listed for the server is unknown, not changed, even when keys of other
    // types are listed.
    return same_type ? HostKeyMatch::changed : HostKeyMatch::unknown;
}

const KnownHosts::Entry* KnownHosts::preferred(std::string_view host, int port) const {
    const std::string name = known_hosts_name(host, port);
    const Entry* best = nullptr;
    for (const Entry& entry : entries_) {
        const int rank = type_rank(entry.type);
        if (entry.revoked || rank < 0 || !hosts_match(entry.hosts, name)) continue;
        // The strict comparison keeps the first line among keys of equal rank. The pointer
        // returned leads into entries_ and is good only while that stays unaltered.
        if (!best || rank < type_rank(best->type)) best = &entry;
    }
    return best;
}

std::optional<std::string> KnownHosts::preferred_line(std::string_view host, int port) const {
    const Entry* entry = preferred(host, port);
    if (!entry) return std::nullopt;
    // The name is written afresh instead of copying the host field, which may be hashed, a
    // wildcard or a list.
    return known_hosts_name(host, port) + " " + entry->type + " " + entry->key + "\n";
}

std::optional<std::string> KnownHosts::preferred_type(std::string_view host, int port) const {
    const Entry* entry = preferred(host, port);
    return entry ? std::optional<std::string>(entry->type) : std::nullopt;
}

namespace {

std::string random_hex(std::size_t bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device source;
    std::string out;
    for (std::size_t i = 0; i < bytes; ++i) {
        // Each draw gives one byte, written as two digits, so 16 bytes make 32 characters.
        const unsigned value = source() & 0xFF;
        out += kHex[value >> 4];
        out += kHex[value & 0x0F];
    }
    return out;
}

}  // namespace

KeyTypeChoiceFile::KeyTypeChoiceFile(const std::string& line) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    path_ = path_text((error ? std::filesystem::path(".") : folder) / ("tallomar-host-key-" + random_hex(16)));
    // The path is registered before the file is written, so there is no moment when the file
    // exists unregistered.
    ticket_ = hold_temporary(to_path(path_));
    try {
        // The link a name that someone else planted there may be is replaced, never followed.
        write_file_atomic(path_, line, AtLink::replace);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the ticket has to
        // be given back here.
        release_temporary(ticket_);
        throw;
    }
}

KeyTypeChoiceFile::~KeyTypeChoiceFile() {
    std::error_code ignored;
    // The file goes before its ticket does, and the error code keeps a failed removal from
    // throwing out of the destructor.
    std::filesystem::remove(to_path(path_), ignored);
    release_temporary(ticket_);
}

}  // namespace tallomar
