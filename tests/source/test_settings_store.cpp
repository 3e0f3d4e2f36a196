/*
 * Tests how a settings store saves, reloads and tells its listeners, using a real settings.json in
 * a temporary folder that is also the working directory. Most tests write the file, let a store
 * read it, often rewrite the file behind the store's back, and then save a change given as a
 * function on Settings. They then compare the file's text, the held settings and what the
 * listeners heard. The store must therefore be built before the hand edit, or there would be no
 * difference to merge.
 */
#include "source/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "support/temp_dir.h"
#include "util/file_io.h"

namespace tallomar {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    // Declared after dir because members are built in order and destroyed in reverse: the folder
    // exists before it is entered, and this guard is gone before the folder's own cleanup.
    testing::ScopedWorkingDirectory cwd{dir.path()};

    std::string file() { return dir.read("settings.json"); }
};

// The store read the first text; the second was written by hand before the
// change; the file then holds the third.
TEST_F(SettingsStoreTest, ASaveWritesOnlyTheChangedKeysIntoTheFileAsItIsNow) {
    // Saving the whole held settings would fail these rows. In the third, station_name was read by
    // the store but is gone from the file, and since the change does not touch it, it must not
    // come back; time_zone is in both and goes because the change clears it.
    const struct {
        const char* what;
        std::string read, by_hand;
        std::function<void(Settings&)> change;
        std::string written;
    } cases[] = {
        {"a key added by hand, an unknown one changed, the order kept",
         R"({"theme": "midnight_studio", "admin_sdl": "a.sdl", "extra": 1})",
         R"({"upload_url": "sftp://radio@example.org/www/", "theme": "midnight_studio", "extra": {"n": [2]},
             "admin_sdl": "a.sdl"})",
         [](Settings& s) { s.theme = "coastal_light"; },
         "{\n    \"upload_url\": \"sftp://radio@example.org/www/\",\n    \"theme\": \"coastal_light\",\n"
         "    \"extra\": {\n        \"n\": [\n            2\n        ]\n    },\n    \"admin_sdl\": \"a.sdl\"\n}"},
        {"a key the file lacks goes to its end",
         R"({"admin_sdl": "a.sdl"})", R"({"admin_sdl": "b.sdl", "mine": true})",
         [](Settings& s) { s.window_geometry = "1100x700+0+0"; },
         "{\n    \"admin_sdl\": \"b.sdl\",\n    \"mine\": true,\n    \"window_geometry\": \"1100x700+0+0\"\n}"},
        {"a key removed by the change goes; one removed by hand stays gone",
         R"({"admin_sdl": "a.sdl", "time_zone": "Europe/Sofia", "station_name": "WKRP"})",
         R"({"admin_sdl": "a.sdl", "time_zone": "Europe/Sofia"})",
         [](Settings& s) { s.time_zone.reset(); },
         "{\n    \"admin_sdl\": \"a.sdl\"\n}"},
        {"the change wins over a hand edit of the same key",
         R"({"export_directory": "web"})", R"({"export_directory": "by hand", "theme": "coastal_light"})",
         [](Settings& s) { s.export_directory = "Ä site"; },
         "{\n    \"export_directory\": \"\xC3\x84 site\",\n    \"theme\": \"coastal_light\"\n}"},
        {"a byte-order mark and a value no start would take, kept as they are",
         R"({"admin_sdl": "a.sdl"})", "\xEF\xBB\xBF{\"admin_sdl\": \"a.sdl\", \"time_zone\": \"Mars/Base\"}",
         [](Settings& s) { s.theme = "coastal_light"; },
         "{\n    \"admin_sdl\": \"a.sdl\",\n    \"time_zone\": \"Mars/Base\",\n    \"theme\": \"coastal_light\"\n}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("settings.json", c.read);
        // The store is given no path and finds settings.json through the working directory.
        SettingsStore store;
        dir.write("settings.json", c.by_hand);
        store.save(c.change);
        // The expected texts use bare newlines, so they are converted before being compared with
        // the file's own line ends.
        EXPECT_EQ(file(), platform_line_ends(c.written));
    }
}

TEST_F(SettingsStoreTest, TheHeldSettingsAreTheFilesAsWritten) {
    dir.write("settings.json", R"({"admin_sdl": "a.sdl"})");
    SettingsStore store;
    dir.write("settings.json", R"({"admin_sdl": "a.sdl", "upload_url": "sftp://radio@example.org/www/"})");
    store.save([](Settings& s) { s.theme = "coastal_light"; });
    // The store had not read this key when it was built; it reached the held settings through the
    // save, from the file edited by hand.
    EXPECT_EQ(store.settings().upload_url, "sftp://radio@example.org/www/");
    EXPECT_EQ(store.settings().theme, "coastal_light");
    // Reading the file afresh must give the same settings, so what is held does not drift from
    // what is on disk.
    EXPECT_EQ(store.settings(), load_settings());

    // A value edited by hand that no start would take: held is the change.
    dir.write("settings.json", R"({"admin_sdl": "a.sdl", "time_zone": "Mars/Base"})");
    store.save([](Settings& s) { s.theme = "midnight_studio"; });
    EXPECT_EQ(store.settings().theme, "midnight_studio");
    // The file keeps "Mars/Base", but the held settings do not take it and stay without a time
    // zone.
    EXPECT_EQ(store.settings().time_zone, std::nullopt);
}

TEST_F(SettingsStoreTest, AChangeOfNothingWritesNothing) {
    // The uneven spacing matters: a save lays the file out again with four-space indents, so even
    // rewriting the same values would show.
    const std::string by_hand = R"({"admin_sdl":"a.sdl",   "theme": "coastal_light"})";
    dir.write("settings.json", by_hand);
    SettingsStore store;
    int heard = 0;
    const SettingsStore::Subscription subscription = store.subscribe([&](const Settings&, const Settings&) { ++heard; });
    // The theme already has this value, so the function runs but leaves the settings equal.
    store.save([](Settings& s) { s.theme = "coastal_light"; });
    store.save([](Settings&) {});
    EXPECT_EQ(file(), by_hand);
    EXPECT_EQ(heard, 0);
}

TEST_F(SettingsStoreTest, WithoutAFileTheWholeSettingsAreWritten) {
    SettingsStore store;
    store.save([](Settings& s) { s.admin_sdl = "C:\\Radio\\Admin.sdl"; });
    // With no file to merge into, defaults such as the theme are written too, while unset optional
    // values are left out. Each backslash of the path is doubled by JSON and again by the C++
    // literal, hence four here.
    EXPECT_EQ(file(), platform_line_ends("{\n    \"admin_sdl\": \"C:\\\\Radio\\\\Admin.sdl\",\n"
                                         "    \"theme\": \"radio_zelmora\",\n    \"export_directory\": \"\"\n}"));
}

// What keeps a save from being made: the file and the held settings stay as
// they were, and the one error names the file and the reason.
TEST_F(SettingsStoreTest, AFailedSaveChangesNothingAndNamesTheFileAndTheReason) {
    const struct {
        const char* what;
        // Runs after the store has read a good file, so it is the save that meets the damage, not
        // the constructor.
        std::function<void(testing::TempDir&)> spoil;
        std::string reason;
    } cases[] = {
        {"text that is no JSON any more", [](testing::TempDir& d) { d.write("settings.json", "{\"admin_sdl\": "); },
         "settings.json could not be saved: invalid JSON at line 1"},
        {"no object", [](testing::TempDir& d) { d.write("settings.json", "[1]"); },
         "settings.json could not be saved: the top level is not a JSON object"},
        {"a folder in its place",
         [](testing::TempDir& d) {
             fs::remove(d.path() / "settings.json");
             fs::create_directory(d.path() / "settings.json");
         },
         "settings.json could not be saved: "},  // the system's own words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all clears a file or a folder alike; the last row leaves a folder under this
        // name.
        fs::remove_all(dir.path() / "settings.json");
        dir.write("settings.json", R"({"admin_sdl": "a.sdl"})");
        SettingsStore store;
        int heard = 0;
        const SettingsStore::Subscription subscription =
            store.subscribe([&](const Settings&, const Settings&) { ++heard; });
        c.spoil(dir);
        // A folder has no text to compare, so an empty string marks that row. The other spoiled
        // texts are not empty, so the check below cannot skip them by mistake.
        const std::string before = fs::is_directory(dir.path() / "settings.json") ? "" : file();
        try {
            store.save([](Settings& s) { s.theme = "coastal_light"; });
            ADD_FAILURE() << "saved";
        } catch (const SettingsSaveError& error) {
            // Only the beginning is compared, because the system's wording after it varies between
            // platforms.
            EXPECT_EQ(std::string(error.what()).substr(0, c.reason.size()), c.reason) << error.what();
            EXPECT_STREQ(error.kind(), "File error");
        }
        if (!before.empty()) {
            EXPECT_EQ(file(), before);
        }
        // The file never set a theme, so the default shows that the failed change was not kept.
        EXPECT_EQ(store.settings().theme, "radio_zelmora");
        EXPECT_EQ(heard, 0);
        fs::remove_all(dir.path() / "settings.json");
    }
}

TEST_F(SettingsStoreTest, ListenersHearOfSavesAndReloadsUntilTheirSubscriptionEnds) {
    dir.write("settings.json", R"({"admin_sdl": "a.sdl"})");
    SettingsStore store;
    std::vector<std::string> heard;
    SettingsStore::Subscription first = store.subscribe(
        [&](const Settings& before, const Settings& after) { heard.push_back(before.theme + ">" + after.theme); });
    // Declared empty first, because the listener captures this variable by reference and resets it
    // from inside its own call. The store must cope with a subscription ending while it is still
    // calling listeners.
    SettingsStore::Subscription second;
    second = store.subscribe([&](const Settings&, const Settings& after) {
        heard.push_back("second " + after.theme);
        second.reset();  // ends itself while it runs
    });
    store.save([](Settings& s) { s.theme = "coastal_light"; });
    EXPECT_EQ(heard, (std::vector<std::string>{"radio_zelmora>coastal_light", "second coastal_light"}));

    // A reload hears of the file's changes, and of nothing when there are none.
    heard.clear();
    dir.write("settings.json", R"({"admin_sdl": "a.sdl", "theme": "midnight_studio"})");
    EXPECT_EQ(store.reload().theme, "midnight_studio");
    store.reload();
    // One entry proves three things: the second reload found no difference and stayed silent, the
    // second listener is really gone, and the first is still subscribed.
    EXPECT_EQ(heard, (std::vector<std::string>{"coastal_light>midnight_studio"}));

    // A file that cannot be read changes nothing; a file gone keeps what is held.
    dir.write("settings.json", R"({"admin_sdl": 1})");
    // The number is the wrong type for admin_sdl, so the reload throws and the held theme remains
    // midnight_studio, as the next reload shows.
    EXPECT_THROW(store.reload(), ConfigurationError);
    fs::remove(dir.path() / "settings.json");
    EXPECT_EQ(store.reload().theme, "midnight_studio");

    first.reset();
    store.save([](Settings& s) { s.theme = "coastal_light"; });
    // The one entry is from the earlier reload; this save changed the theme but reached nobody.
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(SettingsStoreTest, ASubscriptionMayOutliveItsStore) {
    SettingsStore::Subscription subscription;
    {
        SettingsStore store(Settings{});
        subscription = store.subscribe([](const Settings&, const Settings&) {});
    }
    // The store was destroyed at the end of the inner block, so ending the subscription must not
    // reach into it.
    subscription.reset();
    SUCCEED();
}

}  // namespace
}  // namespace tallomar
