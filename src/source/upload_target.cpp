/*
 * Takes an upload address apart by position and rebuilds from the pieces the forms a transfer
 * needs. parse_upload_url cuts at the scheme mark, the next slash and the last @ before it, and
 * throws ConfigurationError on a part it refuses. The user is decoded there, but the folder stays
 * as written until command_path decodes it for SFTP. Joining a file name relies on the slash that
 * parsing puts at the folder's end.
 */
#include "source/upload_target.h"

#include <charconv>

#include "util/errors.h"
#include "util/text.h"

namespace tallomar {
namespace {

[[noreturn]] void refuse(const std::string& url, const std::string& problem) {
    throw ConfigurationError("upload_url: " + problem + ": " + one_line(url));
}

// A %XX escape of the address's path as the byte it stands for.
std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int value = 0;
        // Both hex digits must be there: %20 gives 32, a space. In %1g from_chars stops after one
        // digit, so the percent sign is copied as it stands.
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

std::string UploadTarget::file_url(const std::string& name) const {
    const std::string base = url.substr(0, url.find('/', url.find("://") + 3));
    return base + folder + name;
}

std::string UploadTarget::command_path(const std::string& name) const {
    if (protocol != Protocol::sftp) return name;
    // The name is joined after decoding, so a percent sign in it stays. The folder /~/shows/ with
    // a.txt gives shows/a.txt.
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
    const std::size_t authority_start = scheme_end + 3;
    const std::size_t path_start = std::min(url.find('/', authority_start), url.size());
    const std::string authority = url.substr(authority_start, path_start - authority_start);
    // The last @ divides user from host, so the user name may hold one itself.
    const std::size_t at = authority.rfind('@');
    if (at == std::string::npos || at == 0) refuse(url, "the address names no user (user@host)");
    const std::string user_part = authority.substr(0, at);
    // Checked before decoding, so a user name can still hold a colon as %3A. The direct throw
    // avoids refuse, which would repeat the address and its password.
    if (user_part.find(':') != std::string::npos)
        throw ConfigurationError(
            "upload_url: a password does not belong in settings.json; give it in TALLOMAR_UPLOAD_PASSWORD "
            "or store it with the window's \"Upload password\u2026\"");
    target.user = percent_decoded(user_part);
    std::string host_port = authority.substr(at + 1);
    const std::size_t colon = host_port.rfind(':');
    // A bracket closing after the last colon puts that colon inside an IPv6 address: [::1] has no
    // port, [::1]:2222 has port 2222.
    if (colon != std::string::npos && host_port.find(']', colon) == std::string::npos) {
        const std::string port_text = host_port.substr(colon + 1);
        int port = 0;
        const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        // The end is compared because from_chars accepts the leading digits of 22x without an
        // error.
        if (error != std::errc() || end != port_text.data() + port_text.size() || port < 1 || port > 65535)
            refuse(url, "the port is not a number from 1 to 65535");
        target.port = port;
        host_port.resize(colon);
    }
    if (host_port.empty()) refuse(url, "the address names no host");
    target.host = host_port;
    target.folder = path_start < url.size() ? url.substr(path_start) : "/";
    if (target.folder.find_first_of("?#") != std::string::npos) refuse(url, "the address holds a query or a fragment");
    if (!target.folder.ends_with('/')) target.folder += '/';
    // Rebuilt from the completed folder, because file_url needs a slash after the host to find
    // where its base ends.
    target.url = url.substr(0, path_start) + target.folder;
    return target;
}

}  // namespace tallomar
