// Paths, the atomic writes' order of steps and the helpers shared by the two
// platforms' files (file_io_posix.cpp, file_io_windows.cpp).
#include "util/file_io.h"

#include <optional>
#include <random>
#include <system_error>

#include "util/errors.h"
#include "util/file_io_platform.h"
#include "util/temporary_files.h"

namespace tallomar {
namespace file_io_detail {

[[noreturn]] void throw_system_error(std::string_view path, int error_number) {
    throw FileError(std::string(path) + ": " + std::generic_category().message(error_number));
}

namespace {

// temporary_sibling builds names from these three constants and is_temporary_of recognises them by
// the same three. After a change, leftovers with the old form may no longer be found.
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryLetters = 12;

}  // namespace

// Names a file in the target's own folder: for "a.html" it is "a.html.tmp-" and twelve random
// characters. Whether that name is already taken is not checked here.
std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
    static std::random_device device;
    // Both ends are included and sizeof counts the closing NUL: 36 characters make 37, so the last
    // index is 35.
    std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
    std::string suffix(kTemporaryMark);
    for (std::size_t i = 0; i < kTemporaryLetters; ++i) suffix += kAlphabet[pick(device)];
    std::filesystem::path name = target.filename();
    name += suffix;
    return target.parent_path() / name;
}

}  // namespace file_io_detail

using namespace file_io_detail;

std::filesystem::path to_path(std::string_view utf8) {
    // The system would read such a path only up to the NUL: a different file.
    if (utf8.find('\0') != std::string_view::npos) throw FileError(std::string(utf8) + ": the path holds a NUL character");
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool path_exists(std::string_view path) {
    std::error_code error;
    // Only a definite "not found" counts as missing. A path whose status cannot be read counts as
    // existing, while a link to nothing does not, since status follows links.
    return std::filesystem::status(to_path(path), error).type() != std::filesystem::file_type::not_found;
}

void write_file_atomic(std::string_view path, std::string_view content, AtLink at_link) {
    commit_file(stage_file(path, content, at_link));
}

void write_files_atomic(const std::vector<FileContent>& files, AtLink at_link) {
    std::vector<StagedFile> staged;
    // Room for all is taken first, so no push_back has to reallocate once a file has been staged.
    staged.reserve(files.size());
    try {
        for (const FileContent& file : files) staged.push_back(stage_file(file.path, file.content, at_link));
    } catch (...) {
        // No commit has run yet at this point, so only staged files need to be dropped.
        for (const StagedFile& file : staged) discard_file(file);
        throw;
    }
    // The switch: no stop ends the program between two of the renames.
    const StopsDeferred switching;
    for (std::size_t i = 0; i < staged.size(); ++i) {
        try {
            commit_file(staged[i]);
        } catch (...) {
            // Files before i stay committed; there is no rollback. Those after i were never
            // switched, so their staged files are dropped.
            for (std::size_t later = i + 1; later < staged.size(); ++later) discard_file(staged[later]);
            throw;
        }
    }
}

namespace {

// `name` is `target_name` followed by a temporary file's suffix.
bool is_temporary_of(std::string_view name, std::string_view target_name) {
    // For "a.html", "a.html.tmp-" with twelve characters of the alphabet matches; "a.html.tmp-ab"
    // is too short and "a.html.bak" lacks the mark.
    if (!name.starts_with(target_name)) return false;
    name.remove_prefix(target_name.size());
    if (!name.starts_with(kTemporaryMark)) return false;
    name.remove_prefix(kTemporaryMark.size());
    return name.size() == kTemporaryLetters &&
           name.find_first_not_of(std::string_view(kAlphabet, sizeof kAlphabet - 1)) == std::string_view::npos;
}

}  // namespace

void remove_stale_temporaries(std::string_view path, std::chrono::minutes age) {
    const std::filesystem::path target = to_path(path);
    const std::string target_name = path_text(target.filename());
    // A bare file name has an empty parent, which cannot be listed as a folder; "." stands in for
    // it.
    const auto parent = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    const auto limit = std::filesystem::file_time_type::clock::now() - age;
    std::error_code error;
    std::filesystem::directory_iterator entries(parent, error);
    // A folder that cannot be opened or read further sets error and ends the loop quietly.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        if (!is_temporary_of(path_text(entry.path().filename()), target_name)) continue;
        std::error_code ignored;
        // is_regular_file follows links, so a link to a regular file needs the second test to be
        // left alone.
        if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) continue;
        const auto changed = entry.last_write_time(ignored);
        // A recent file may belong to a write still under way: with an age of 10 minutes, one
        // changed 9 minutes ago stays. It also stays when its time cannot be read.
        if (!ignored && changed < limit) std::filesystem::remove(entry.path(), ignored);
    }
}

namespace {

// The path or the nearest of its parents that is a symbolic link to nothing.
std::optional<std::filesystem::path> dangling_link_in(std::filesystem::path path) {
    for (; !path.empty(); path = path.parent_path()) {
        std::error_code error;
        // symlink_status looks at the link itself and status at what it leads to; only the two
        // together show a dangling link.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)) &&
            std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found)
            return path;
        // A root is its own parent, so without this the walk would never end; a relative path ends
        // at the empty one.
        if (path == path.parent_path()) break;
    }
    return std::nullopt;
}

}  // namespace

void create_folder(std::string_view folder) {
    const std::filesystem::path path = to_path(folder);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        // The system would only say "File exists" of a link to nothing.
        if (const auto link = dangling_link_in(path)) {
            // The link is named only when it is a parent of the folder, as the message already
            // starts with the folder.
            const std::string which = *link == path ? "" : " " + path_text(*link);
            throw FileError(std::string(folder) + ": the link" + which + " leads nowhere: " +
                            path_text(std::filesystem::read_symlink(*link, error)));
        }
        throw FileError(std::string(folder) + ": " + error.message());
    }
    // Something other than a folder at the path is refused even when create_directories reported
    // no error.
    if (!std::filesystem::is_directory(path, error))
        throw FileError(std::string(folder) + ": " + std::make_error_code(std::errc::not_a_directory).message());
}

// Replaces only a leading "~" that stands alone or comes before a separator: "~/x" becomes the
// home folder followed by "/x", while "~name" and "a/~" come back unchanged.
std::string expand_user(std::string_view path) {
    if (path.empty() || path[0] != '~') return std::string(path);
    if (path.size() > 1 && path[1] != '/' && path[1] != std::filesystem::path::preferred_separator)
        return std::string(path);
    std::string home = path_text(home_directory());
    return home + std::string(path.substr(1));
}

}  // namespace tallomar
