#include "public/upload_switch.h"

#include <algorithm>
#include <random>
#include <set>

#include "util/errors.h"

namespace tallomar {
namespace {

constexpr const char* kTestFileName = "tallomar-upload-test.txt";

bool is_cancelled(const UploadRun& run) { return run.cancel && run.cancel->load(); }

// "." + the last part of `name` + `suffix`, in the subfolder `name` is in.
std::string beside(const std::string& name, const std::string& suffix) {
    const std::size_t slash = name.rfind('/');
    const std::size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, leaf) + "." + name.substr(leaf) + suffix;
}

[[noreturn]] void cancelled(const UploadRun& run) { throw UploadError(run.url + ": the upload was cancelled"); }

// "{url}: {doing}: {reason}", the step left out where it tells nothing
// (a connection, a login, a missing folder fail the same at any step).
UploadError failure_error(const UploadRun& run, const std::string& doing, const std::string& reason, bool names_step) {
    return UploadError(run.url + ": " + (names_step ? doing + ": " : std::string()) + reason);
}

[[noreturn]] void fail(const UploadRun& run, const RemoteFolder& folder, const std::string& doing) {
    throw failure_error(run, doing, folder.last_error(), folder.last_error_names_step());
}

// Whether the answer to a request was lost.
bool lost(RemoteOutcome outcome) { return outcome == RemoteOutcome::dropped || outcome == RemoteOutcome::stalled; }

// The subfolders of `names` where they are missing, each once more on a new
// connection when the answer was lost.
void make_subfolders(RemoteFolder& folder, const std::vector<std::string>& names, const UploadRun& run) {
    for (const std::string& subfolder : upload_subfolders(names)) {
        if (is_cancelled(run)) cancelled(run);
        RemoteOutcome outcome = folder.make_folder(subfolder);
        if (lost(outcome)) {
            folder.reconnect();
            outcome = folder.make_folder(subfolder);
        }
        if (outcome == RemoteOutcome::cancelled || is_cancelled(run)) cancelled(run);
        if (outcome != RemoteOutcome::done) fail(run, folder, "making the folder " + subfolder);
    }
}

// A new connection after `outcome`, where the old one cannot go on.
void reconnect_after(RemoteFolder& folder, RemoteOutcome outcome) {
    if (lost(outcome) || outcome == RemoteOutcome::cancelled) folder.reconnect();
}

// A switch left half done by a run that stopped (on a server whose rename
// does not replace): with the published name there again, the aside copy
// is an old file and goes; with the name missing, the old file goes back.
void finish_switch(RemoteFolder& folder, const std::string& name) {
    const std::string aside = aside_upload_name(name);
    if (folder.exists(aside) != true) return;
    const std::optional<bool> live = folder.exists(name);
    if (live == true) folder.remove(aside);
    else if (live == false) folder.rename(aside, name);
}

// Sends one file to a temporary name, kept in `pending` from before its
// first byte until the caller has put it in place.
void send(RemoteFolder& folder, const std::string& name, const std::string& bytes, const UploadRun& run,
          std::vector<std::string>& pending, const std::string& doing) {
    bool retried = false, renamed = false;
    pending.push_back(temporary_upload_name(name, run.tag));
    for (;;) {
        if (is_cancelled(run)) cancelled(run);
        const RemoteOutcome outcome = folder.create(pending.back(), bytes);
        if (outcome == RemoteOutcome::done) return;
        if (outcome == RemoteOutcome::cancelled || is_cancelled(run)) cancelled(run);
        if (outcome == RemoteOutcome::dropped && !retried) {
            // Once more on a new connection, over this run's own partial copy.
            retried = true;
            folder.reconnect();
            folder.remove(pending.back());
        } else if (outcome == RemoteOutcome::taken && !renamed) {
            // A file (or a link) that is not this run's holds the name: it is
            // left alone, and another name taken.
            renamed = true;
            pending.back() = temporary_upload_name(name, run.new_tag ? run.new_tag() : random_upload_tag());
        } else {
            if (outcome == RemoteOutcome::taken) pending.pop_back();
            fail(run, folder, doing);
        }
    }
}

// On a server whose rename does not replace: the old file renamed aside,
// the new one renamed in, the aside copy removed.  Any step that fails is
// undone as far as the server lets it (the next run finishes the rest).
void switch_over(RemoteFolder& folder, const std::string& temporary, const std::string& name, const UploadRun& run) {
    const std::string doing = "renaming " + name + " into place";
    const std::string aside = aside_upload_name(name);
    RemoteOutcome outcome = folder.rename(name, aside);
    if (lost(outcome)) {
        folder.reconnect();
        if (folder.exists(name) == false && folder.exists(aside) == true) outcome = RemoteOutcome::done;
    }
    if (outcome != RemoteOutcome::done) {
        const std::string reason = folder.last_error();
        const bool names_step = folder.last_error_names_step();
        reconnect_after(folder, outcome);
        finish_switch(folder, name);
        throw failure_error(run, doing, reason, names_step);
    }
    outcome = folder.rename(temporary, name);
    if (lost(outcome)) {
        folder.reconnect();
        if (folder.exists(temporary) == false && folder.exists(name) == true) outcome = RemoteOutcome::done;
    }
    if (outcome == RemoteOutcome::done) {
        folder.remove(aside);
        return;
    }
    const std::string reason = folder.last_error();
    const bool names_step = folder.last_error_names_step();
    finish_switch(folder, name);
    throw failure_error(run, doing, reason, names_step);
}

// Puts the temporary copy in the place of `name`.
void place(RemoteFolder& folder, const std::string& temporary, const std::string& name, const UploadRun& run) {
    const std::string doing = "renaming " + name + " into place";
    RemoteOutcome outcome = folder.rename(temporary, name);
    if (outcome == RemoteOutcome::done) return;
    if (lost(outcome)) {
        // The answer was lost: what the server did decides, never a removal.
        const std::string reason = folder.last_error();
        const bool names_step = folder.last_error_names_step();
        folder.reconnect();
        const std::optional<bool> temporary_there = folder.exists(temporary);
        if (temporary_there == false && folder.exists(name) == true) return;
        if (temporary_there != true) throw failure_error(run, doing, reason, names_step);
        outcome = folder.rename(temporary, name);
        if (outcome == RemoteOutcome::done) return;
        if (lost(outcome)) fail(run, folder, doing);
    }
    // Refused: where that may be the server declining to replace a file,
    // the switch in two renames.
    if (folder.replaces_atomically() || folder.exists(name) != true) fail(run, folder, doing);
    switch_over(folder, temporary, name, run);
}

// Removes this run's temporary copies, as far as the server still answers
// (the names are this run's own: never a file another run or anyone else
// put there).
void remove_temporaries(RemoteFolder& folder, const std::vector<std::string>& pending) {
    if (pending.empty()) return;
    try {
        // On a new connection: the last one may be in the middle of
        // something (a transfer cut short, a reply not come).
        folder.reconnect();
        for (const std::string& temporary : pending) folder.remove(temporary);
    } catch (const std::exception&) {
        // The failure already being reported says more.
    }
}

}  // namespace

std::string random_upload_tag() {
    static thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string tag;
    std::uint64_t value = generator();
    for (int i = 0; i < 16; ++i, value >>= 4) tag += kDigits[value & 15];
    return tag;
}

std::string temporary_upload_name(const std::string& name, const std::string& tag) {
    return beside(name, "." + tag + ".tallomar-upload");
}

std::string aside_upload_name(const std::string& name) { return beside(name, ".tallomar-old"); }

std::vector<std::string> upload_subfolders(const std::vector<std::string>& names) {
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (const std::string& name : names)
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            if (seen.insert(name.substr(0, slash)).second) folders.push_back(name.substr(0, slash));
    return folders;
}

void publish_to_folder(RemoteFolder& folder, const std::vector<std::string>& names,
                       const std::function<std::string(std::size_t)>& bytes_of, const UploadRun& run) {
    std::vector<std::string> pending;
    try {
        make_subfolders(folder, names, run);
        if (!folder.replaces_atomically())
            for (const std::string& name : names) finish_switch(folder, name);
        std::vector<std::string> temporaries;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (is_cancelled(run)) cancelled(run);
            if (run.progress) run.progress(i, names.size());
            send(folder, names[i], bytes_of(i), run, pending, "sending " + names[i]);
            temporaries.push_back(pending.back());
        }
        for (std::size_t i = 0; i < names.size(); ++i) {
            place(folder, temporaries[i], names[i], run);
            pending.erase(std::find(pending.begin(), pending.end(), temporaries[i]));
        }
        if (run.progress) run.progress(names.size(), names.size());
    } catch (const UploadError&) {
        remove_temporaries(folder, pending);
        throw;
    }
}

void test_folder(RemoteFolder& folder, const UploadRun& run) {
    if (is_cancelled(run)) cancelled(run);
    std::vector<std::string> pending;
    try {
        send(folder, kTestFileName, "Tallomar upload test\n", run, pending, "writing a test file");
    } catch (const UploadError&) {
        remove_temporaries(folder, pending);
        throw;
    }
    RemoteOutcome outcome = folder.remove(pending.back());
    if (lost(outcome)) {
        folder.reconnect();
        outcome = folder.remove(pending.back());
    }
    if (outcome != RemoteOutcome::done) fail(run, folder, "removing the test file");
}

}  // namespace tallomar
