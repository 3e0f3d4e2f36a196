// The upload's steps against a folder kept in memory, which checks after
// every request that each published name still holds a whole file and that
// nothing but the run's own copies (or an aside copy no longer needed) is
// removed: servers that replace in one step or not, that drop the
// connection after carrying out a rename, that refuse renames.
#include "public/upload_switch.h"

#include <gtest/gtest.h>

#include <map>

#include "util/errors.h"

namespace tallomar::testing {
namespace {

class MemoryFolder : public RemoteFolder {
public:
    bool atomic = true;            // rename replaces in one step
    bool replaces = true;          // a plain rename onto a file replaces it
    bool refuses_renames = false;
    bool drop_after_rename = false;  // each rename done, its answer lost
    std::map<std::string, std::string> files;
    std::vector<std::string> published;
    std::vector<std::string> faults;

    RemoteOutcome create(const std::string& name, const std::string& bytes) override {
        if (files.count(name)) return RemoteOutcome::taken;
        files[name] = bytes;
        return after();
    }
    bool replaces_atomically() const override { return atomic; }
    RemoteOutcome rename(const std::string& from, const std::string& to) override {
        if (refuses_renames || !files.count(from)) return RemoteOutcome::refused;
        if (files.count(to) && !atomic && !replaces) return RemoteOutcome::refused;
        files[to] = files[from];
        files.erase(from);
        check();
        return drop_after_rename ? RemoteOutcome::dropped : RemoteOutcome::done;
    }
    RemoteOutcome remove(const std::string& name) override {
        if (std::find(published.begin(), published.end(), name) != published.end())
            faults.push_back("removed the published " + name);
        if (!files.erase(name)) return RemoteOutcome::refused;
        return after();
    }
    std::optional<bool> exists(const std::string& name) override { return files.count(name) > 0; }
    void reconnect() override {}
    std::string last_error() const override { return "refused"; }

private:
    RemoteOutcome after() {
        check();
        return RemoteOutcome::done;
    }
    // Where the server replaces in one step, no published name is ever
    // missing; elsewhere only while its old file is set aside.
    void check() {
        for (const std::string& name : published)
            if (!files.count(name) && (atomic || !files.count(aside_upload_name(name))))
                faults.push_back(name + " missing");
    }
};

TEST(UploadSwitch, EveryNameStaysWholeAndNothingLiveIsRemoved) {
    struct Case {
        const char* label;
        bool atomic, replaces, refuses, drops;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"one-step replace", true, true, false, false, true},
        {"one-step replace, answers lost", true, true, false, true, true},
        {"a rename that replaces", false, true, false, false, true},
        {"a rename that does not replace", false, false, false, false, true},
        {"a rename that does not replace, answers lost", false, false, false, true, true},
        {"renames refused", false, true, true, false, false},
        {"renames refused, one-step server", true, true, true, false, false},
    };
    const std::vector<std::string> names = {"schedule.ics", "programs.json", "index.html"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryFolder folder;
        folder.atomic = c.atomic;
        folder.replaces = c.replaces;
        folder.refuses_renames = c.refuses;
        folder.drop_after_rename = c.drops;
        folder.published = names;
        for (const std::string& name : names) folder.files[name] = "old " + name;
        const UploadRun run{"sftp://radio@host/site/", "tag", [] { return std::string("other"); }, nullptr, {}};
        bool succeeded = true;
        try {
            publish_to_folder(folder, names, [&](std::size_t i) { return "new " + names[i]; }, run);
        } catch (const UploadError&) {
            succeeded = false;
        }
        EXPECT_EQ(succeeded, c.succeeds);
        EXPECT_EQ(folder.faults, std::vector<std::string>{});
        std::map<std::string, std::string> expected;
        for (const std::string& name : names) expected[name] = (c.succeeds ? "new " : "old ") + name;
        EXPECT_EQ(folder.files, expected);
    }
}

// A name taken by something not the run's own is left alone and another
// name used; a switch an earlier run broke off is undone first.
TEST(UploadSwitch, TakenNamesAndBrokenOffSwitches) {
    MemoryFolder folder;
    folder.atomic = false;
    folder.replaces = false;
    folder.published = {"index.html"};
    folder.files[temporary_upload_name("index.html", "tag")] = "planted";
    folder.files[aside_upload_name("index.html")] = "old index.html";
    const UploadRun run{"ftp://radio@host/site/", "tag", [] { return std::string("other"); }, nullptr, {}};
    publish_to_folder(folder, {"index.html"}, [](std::size_t) { return std::string("new index.html"); }, run);
    EXPECT_EQ(folder.files, (std::map<std::string, std::string>{
                                {"index.html", "new index.html"},
                                {temporary_upload_name("index.html", "tag"), "planted"}}));
    EXPECT_EQ(folder.faults, std::vector<std::string>{});
}

// Files in subfolders (the RadioDNS tree): their temporary and aside copies
// beside them, and each folder made once, after its parent.
TEST(UploadSwitch, NamesInSubfoldersKeepTheirCopiesBesideThem) {
    EXPECT_EQ(temporary_upload_name("index.html", "t"), ".index.html.t.tallomar-upload");
    EXPECT_EQ(temporary_upload_name("radiodns/spi/3.1/SI.xml", "t"), "radiodns/spi/3.1/.SI.xml.t.tallomar-upload");
    EXPECT_EQ(aside_upload_name("radiodns/SI.xml"), "radiodns/.SI.xml.tallomar-old");
    EXPECT_EQ(upload_subfolders({"index.html", "radiodns/spi/SI.xml", "radiodns/spi/id/x/1.xml", "radiodns/a.xml"}),
              (std::vector<std::string>{"radiodns", "radiodns/spi", "radiodns/spi/id", "radiodns/spi/id/x"}));
    EXPECT_EQ(upload_subfolders({"index.html", "now.html"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace tallomar::testing
