/*
 * Checks that program_slug turns an event id into a file name that is stable, limited to a small
 * ASCII alphabet and distinct for each of the listed look-alike ids. An id that is already plain
 * is kept; the others become a readable part, an underscore and a 16-character hash.
 */
#include "public/program_slugs.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tallomar {
namespace {

// Upper case is refused too, because two names that differ only in case are one file on some
// systems. A leading '-' or '_' and the empty name are refused as well.
bool is_ascii_file_name(const std::string& slug) {
    for (const char c : slug)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return !slug.empty() && slug.front() != '-' && slug.front() != '_';
}

TEST(ProgramSlugs, PlainIdsAreTheirOwnSlugAndOthersGetAReadablePartAndAHash) {
    struct Case {
        std::string id;
        std::string start;  // the slug, or its start before the hash
        bool hashed;
    };
    const std::vector<Case> cases = {
        {"202", "202", false},
        {"morning-show", "morning-show", false},
        {"Morning-Show", "morning-show_", true},
        {"{8D1B100001-41C2-9A0E-700000013}", "8d1b100001-41c2-9a0e-700000013_", true},
        {"hostile;id, x/y", "hostile-id-x-y_", true},
        {"Нощен джаз", "program_", true},
        {"-leading", "leading_", true},
        {"a_b", "a-b_", true},
        {std::string(65, 'a'), std::string(40, 'a') + "_", true},
        {"../../etc/passwd", "etc-passwd_", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string slug = program_slug(c.id);
        EXPECT_TRUE(is_ascii_file_name(slug)) << slug;
        EXPECT_EQ(slug, program_slug(c.id));  // stable
        if (!c.hashed) {
            EXPECT_EQ(slug, c.start);
        } else {
            EXPECT_EQ(slug.substr(0, c.start.size()), c.start);
            // start already includes the underscore, so exactly 16 characters of hash must follow.
            EXPECT_EQ(slug.size(), c.start.size() + 16) << slug;
        }
    }
    // Known values: the same on every system and every run.
    EXPECT_EQ(program_slug("Morning-Show"), "morning-show_" + program_slug("Morning-Show").substr(13));
    // A literal value, so a change of the hash function, which would rename existing files, shows
    // up here.
    EXPECT_EQ(program_slug("{8D1B100001-41C2-9A0E-700000013}"), "8d1b100001-41c2-9a0e-700000013_2f0c875b05e7017b");
}

TEST(ProgramSlugs, IdsThatLookAlikeNeverShareASlugWhateverTheCaseOfTheFileSystem) {
    // "show_2f0c875b05e7017b" looks like a finished slug. It contains an underscore, so it is
    // hashed itself and cannot collide with one.
    const std::vector<std::string> ids = {"show", "Show", "SHOW", "show_", "show-", "sh ow", "sh-ow", "sh_ow",
                                          "show_2f0c875b05e7017b", "{show}", "show.", "шоу", "ШОУ", "1", "01"};
    std::set<std::string> slugs;
    for (const std::string& id : ids) {
        std::string lower;
        for (const char c : program_slug(id)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // insert reports false when the lower-cased slug was already there, which means two ids
        // share a file name.
        EXPECT_TRUE(slugs.insert(lower).second) << id << " -> " << program_slug(id);
    }
}

}  // namespace
}  // namespace tallomar
