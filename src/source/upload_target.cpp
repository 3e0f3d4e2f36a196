/*
 * Takes upload addresses apart and puts them together. parse_upload_url checks an address piece by
 * piece, throws ConfigurationError at the first problem and otherwise fills an UploadTarget;
 * compose_upload_url goes the other way, from separate fields to one escaped address. A parsed
 * target holds its user decoded, while its folder and url keep their escapes: folder_path and
 * command_path decode the folder on use, file_url does not. Both file_url and command_path join
 * the name straight to the folder, so they count on the closing "/" the parser ensures.
 */
#include "source/upload_target.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "util/errors.h"
#include "util/text.h"

namespace tallomar {
namespace {

// The address as a message may repeat it: whatever stands between a second
// ":" (the one after "scheme://" aside) and the last "@" may be a password,
// and is left out, whether the scheme is right, wrong or missing.
std::string shown_address(const std::string& url) {
    const std::size_t at = url.rfind('@');
    if (at == std::string::npos) return url;
    std::size_t user_start = 0;
    const std::size_t colon = url.find(':');
    if (colon != std::string::npos && colon > 0 && colon < at && url[colon + 1] == '/') {
        user_start = colon + 1;
        while (user_start < at && url[user_start] == '/') ++user_start;
    }
    if (url.find(':', user_start) >= at) return url;
    return url.substr(0, user_start) + "\u2026" + url.substr(at);
}

[[noreturn]] void refuse(const std::string& url, const std::string& problem) {
    throw ConfigurationError("upload_url: " + problem + ": " + one_line(shown_address(url)));
}

// The cast keeps UTF-8 bytes from 0x80 up out of the test; as negative chars they would count as
// below 0x20.
bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// "#" and "?" end the host part for the upload library (a fragment, a
// query), so "user#x@host" would send it to the host "user"; "@" ends the
// user name.  Each must be written as its %XX escape.
void check_user_characters(const std::string& url, std::string_view user) {
    // The parser splits at the last "@", so an earlier unescaped one ends up in `user` and is
    // caught here.
    for (const auto& [character, escape] : {std::pair{'#', "%23"}, std::pair{'?', "%3F"}, std::pair{'@', "%40"}})
        if (user.find(character) != std::string_view::npos)
            refuse(url, std::string("the user name holds \"") + character + "\", which must be written as " + escape);
}

// A %XX escape of the address's path as the byte it stands for.
std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int value = 0;
        // An escape counts only when from_chars reads both characters after the "%"; "%zz", or
        // "%4" at the end, is copied as it stands. The result is not decoded again: "%2541" gives
        // "%41".
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr == text.data() + i + 3) {
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}


}  // namespace

std::string compose_upload_url(const UploadAddress& address) {
    const char* scheme = address.protocol == UploadTarget::Protocol::sftp   ? "sftp://"
                         : address.protocol == UploadTarget::Protocol::ftps ? "ftps://"
                                                                              : "ftp://";
    // A bare IPv6 address gets brackets, since its last colon would otherwise be read as the
    // port's: "::1" becomes "[::1]".
    const bool bare_ipv6 = address.host.find(':') != std::string::npos && !address.host.starts_with('[');
    const std::string host = bare_ipv6 ? "[" + address.host + "]" : address.host;
    const std::string port = address.port.empty() ? "" : ":" + address.port;
    std::string folder = address.folder;
    if (!folder.starts_with('/')) folder.insert(0, "/");
    if (!folder.ends_with('/')) folder += '/';
    return scheme + percent_encoded(address.user) + "@" + host + port + percent_encoded(folder, "/");
}

std::string UploadTarget::folder_path() const { return percent_decoded(folder); }

std::string UploadTarget::file_url(const std::string& name) const {
    // Searching from behind "://" finds the slash that begins the path, so `base` keeps the
    // scheme, user, host and port.
    const std::string base = url.substr(0, url.find('/', url.find("://") + 3));
    return base + folder + name;
}

// Over SFTP the decoded folder leads the name, and a leading "/~/" is cut off to leave a relative
// path: "/~/radio/" with "a.xml" gives "radio/a.xml". For FTP and FTPS the name stands alone.
std::string UploadTarget::command_path(const std::string& name) const {
    if (protocol != Protocol::sftp) return name;
    const std::string path = percent_decoded(folder) + name;
    return path.starts_with("/~/") ? path.substr(3) : path;
}

std::string UploadTarget::server() const {
    const char* scheme = protocol == Protocol::sftp ? "sftp" : protocol == Protocol::ftps ? "ftps" : "ftp";
    const int shown_port = port ? port : protocol == Protocol::sftp ? 22 : 21;
    return std::string(scheme) + "://" + host + ":" + std::to_string(shown_port);
}

UploadTarget parse_upload_url(const std::string& url) {
    UploadTarget target;
    const std::size_t scheme_end = url.find("://");
    const std::string scheme = scheme_end == std::string::npos ? "" : unicode_lower(url.substr(0, scheme_end));
    if (scheme == "sftp") target.protocol = UploadTarget::Protocol::sftp;
    else if (scheme == "ftps") target.protocol = UploadTarget::Protocol::ftps;
    else if (scheme == "ftp") target.protocol = UploadTarget::Protocol::ftp;
    else refuse(url, "the address must start with sftp://, ftps:// or ftp://");
    // Without "://" the scheme is empty and refuse has already thrown, so scheme_end is a real
    // position here.
    const std::size_t authority_start = scheme_end + 3;
    const std::size_t path_start = std::min(url.find('/', authority_start), url.size());
    const std::string authority = url.substr(authority_start, path_start - authority_start);
    const std::size_t at = authority.rfind('@');
    if (at == std::string::npos || at == 0) refuse(url, "the address names no user (user@host)");
    const std::string user_part = authority.substr(0, at);
    if (user_part.find(':') != std::string::npos)
        throw ConfigurationError(
            "upload_url: a password does not belong in settings.json; give it in TALLOMAR_UPLOAD_PASSWORD "
            "or store it with the window's \"Upload password\u2026\"");
    // Runs before decoding: afterwards a correctly written "%23" would be a bare "#" and be
    // refused.
    check_user_characters(url, user_part);
    target.user = percent_decoded(user_part);
    if (has_control_character(target.user)) refuse(url, "the user name holds a control character");
    std::string host_port = authority.substr(at + 1);
    if (host_port.find_first_of("?#") != std::string::npos) refuse(url, "the address holds a query or a fragment");
    const std::size_t colon = host_port.rfind(':');
    // A last colon with "]" behind it lies inside an IPv6 address: "[::1]" has no port,
    // "[::1]:2222" has port 2222.
    if (colon != std::string::npos && host_port.find(']', colon) == std::string::npos) {
        const std::string port_text = host_port.substr(colon + 1);
        int port = 0;
        const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        // Comparing `end` refuses trailing text such as "22x"; an empty port ("host:") already
        // fails with an error.
        if (error != std::errc() || end != port_text.data() + port_text.size() || port < 1 || port > 65535)
            refuse(url, "the port is not a number from 1 to 65535");
        target.port = port;
        host_port.resize(colon);
    }
    if (host_port.empty()) refuse(url, "the address names no host");
    target.host = host_port;
    target.folder = path_start < url.size() ? url.substr(path_start) : "/";
    if (target.folder.find_first_of("?#") != std::string::npos) refuse(url, "the address holds a query or a fragment");
    // Tested in decoded form so that "%0A" is found like a raw line break; the folder itself stays
    // escaped.
    if (has_control_character(percent_decoded(target.folder))) refuse(url, "the folder holds a control character");
    if (!target.folder.ends_with('/')) target.folder += '/';
    target.url = url.substr(0, path_start) + target.folder;
    return target;
}

}  // namespace tallomar
