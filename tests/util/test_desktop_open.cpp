/*
 * Turns UTF-8 path text into a path with to_path and compares what file_url makes of it with the
 * expected file URL.
 */
#include "util/desktop_open.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/file_io.h"

namespace tallomar {
namespace {

TEST(FileUrl, PercentEncodesEverythingButUnreservedCharactersAndSlashes) {
    struct Case {
        std::string path;
        std::string url;
    };
    // Escaping works byte by byte on UTF-8, so the single letter Р (D0 A0) becomes %D0%A0. A colon
    // inside a name is escaped (h:i gives h%3Ai) but the one after a drive letter is kept.
    const std::vector<Case> cases = {
        {"/tmp/index.html", "file:///tmp/index.html"},
        {"/tmp/a-b_c.d~e/Z9/index.html", "file:///tmp/a-b_c.d~e/Z9/index.html"},
        {"/home/ann/My Pages/index.html", "file:///home/ann/My%20Pages/index.html"},
        {"/srv/it's \"live\" #1 100%/index.html", "file:///srv/it%27s%20%22live%22%20%231%20100%25/index.html"},
        {"/srv/a?b&c=d;e+f,g@h:i/index.html", "file:///srv/a%3Fb%26c%3Dd%3Be%2Bf%2Cg%40h%3Ai/index.html"},
        {"/srv/Радио ♫/index.html", "file:///srv/%D0%A0%D0%B0%D0%B4%D0%B8%D0%BE%20%E2%99%AB/index.html"},
        {"C:/Users/Ann Lee/Documents/index.html", "file:///C:/Users/Ann%20Lee/Documents/index.html"},
#ifdef _WIN32
        {"\\\\server\\share\\pub lic\\index.html", "file://server/share/pub%20lic/index.html"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(file_url(to_path(c.path)), c.url) << c.path;
}

}  // namespace
}  // namespace tallomar
