// The steps of an upload, the same for every protocol: each file to a
// temporary name of this run's own in the target folder, then each put in
// the place of the published one, in the order given (the page last).
//
// What holds at every step: a published name never goes missing where the
// server can replace a file in one step (posix-rename, or an FTP rename that
// overwrites); where it cannot, the old file is first renamed aside to
// ".{name}.tallomar-old" and the new one renamed in, a switch that the next
// run finishes or undoes when it finds it broken off.  Nothing is removed
// but this run's own temporary copies and an aside copy whose name holds a
// file again; a rename whose answer was lost is looked into, never followed
// by a removal.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "public/remote_folder.h"

namespace tallomar {

struct UploadRun {
    // The address, for the messages ("{url}: {doing}: {reason}").
    std::string url;
    // This run's own part of its temporary names, and where another comes
    // from when a name is found taken (by a file not this run's).
    std::string tag;
    std::function<std::string()> new_tag;
    // Checked before and while each file is sent; the renames, once begun,
    // are carried through.
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Sixteen random hexadecimal digits.
std::string random_upload_tag();

// ".{name}.{tag}.tallomar-upload", beside the file in its subfolder
// ("radiodns/.SI.xml.{tag}.tallomar-upload").
std::string temporary_upload_name(const std::string& name, const std::string& tag);

// ".{name}.tallomar-old" beside the file: the published file while a switch
// is under way on a server whose rename does not replace.
std::string aside_upload_name(const std::string& name);

// The subfolders that `names` (paths with "/") lie in, each after its
// parent, each once: "a/b/c.xml" gives "a" and "a/b".
std::vector<std::string> upload_subfolders(const std::vector<std::string>& names);

// Uploads `names` (their bytes from `bytes_of(i)`) into `folder`, its
// subfolders created first where missing.  Throws
// UploadError after removing this run's temporary copies (a cancelled run
// too), the published files each whole, old or new.
void publish_to_folder(RemoteFolder& folder, const std::vector<std::string>& names,
                       const std::function<std::string(std::size_t)>& bytes_of, const UploadRun& run);

// Writes a small file under a temporary name and removes it again.
void test_folder(RemoteFolder& folder, const UploadRun& run);

}  // namespace tallomar
