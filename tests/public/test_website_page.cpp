// The page text: where the inputs go and how they are escaped there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "public/website_generator.h"

namespace tallomar {
namespace {

ProgramEntry entry(std::string title, std::string description = "", std::string color = "#4EA3FF") {
    return ProgramEntry{"7",         std::move(title), std::move(description), std::move(color), "2025-01-06T20:00:00",
                        "2025-01-06T23:00:00", "Monday", "20:00", "23:00"};
}

std::string document(const std::vector<ProgramEntry>& programs, const std::string& label = "Jan 6 – Jan 12, 2025",
                     const std::string& name = "Radio Zelmora", const std::string& tagline = "Your Station",
                     const std::string& zone = "Europe/Sofia") {
    return PublicCalendarWebsiteGenerator(name, tagline, "public_calendar.json", zone)._document(programs, label);
}

// The text of the line that begins (after indentation) with `prefix`.
std::string line_starting(const std::string& page, const std::string& prefix) {
    std::size_t at = page.find("\n" + std::string(4, ' ') + prefix);
    if (at == std::string::npos) return "";
    at += 5;
    return page.substr(at, page.find('\n', at) - at);
}

std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(WebsitePage, ProgramsAreOneJsonLineWithSpacedSeparatorsInRecordOrder) {
    const std::vector<ProgramEntry> programs = {
        entry("Night Jazz", "Smooth\nand slow", "#112233"),
        ProgramEntry{"9", "Morning", "", "", "2025-01-07T00:00:00", "2025-01-07T05:00:00", "Tuesday", "00:00", "05:00"},
    };
    EXPECT_EQ(line_starting(document(programs), "const PROGRAMS = "),
              "const PROGRAMS = ["
              "{\"event_id\": \"7\", \"title\": \"Night Jazz\", \"description\": \"Smooth\\nand slow\", "
              "\"color\": \"#112233\", \"start\": \"2025-01-06T20:00:00\", \"end\": \"2025-01-06T23:00:00\", "
              "\"day\": \"Monday\", \"start_time\": \"20:00\", \"end_time\": \"23:00\"}, "
              "{\"event_id\": \"9\", \"title\": \"Morning\", \"description\": \"\", \"color\": \"\", "
              "\"start\": \"2025-01-07T00:00:00\", \"end\": \"2025-01-07T05:00:00\", \"day\": \"Tuesday\", "
              "\"start_time\": \"00:00\", \"end_time\": \"05:00\"}];");
    EXPECT_EQ(line_starting(document({}), "const PROGRAMS = "), "const PROGRAMS = [];");
}

TEST(WebsitePage, JsonStringsEscapeQuotesBackslashesControlsAndEveryLessThan) {
    struct Case {
        std::string title;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"Say \"hi\"", R"("Say \"hi\"")"},
        {"C:\\music", R"("C:\\music")"},
        {"a\nb\rc\td\be\ff", R"("a\nb\rc\td\be\ff")"},
        {std::string("x\x01y\x1f", 4), R"("x\u0001y\u001f")"},
        {"</script><script>alert(1)</script>", R"("\u003c/script>\u003cscript>alert(1)\u003c/script>")"},
        {"<!--<script>", R"("\u003c!--\u003cscript>")"},
        {"Rock & Roll > Pop / Jazz 'n' more", R"("Rock & Roll > Pop / Jazz 'n' more")"},
        {"Нощен джаз · café ♫ 🎷", "\"Нощен джаз · café ♫ 🎷\""},
    };
    for (const Case& c : cases) {
        const std::string line = line_starting(document({entry(c.title, c.title)}), "const PROGRAMS = ");
        EXPECT_NE(line.find("\"title\": " + c.json + ", \"description\": " + c.json + ","), std::string::npos)
            << c.title << "\n" << line;
    }
}

TEST(WebsitePage, HostileTitlesLeaveTheScriptElementWhole) {
    const std::string page = document({entry("</script><script>alert(1)</script>", "<!--<script>"),
                                       entry("<!--", "</SCRIPT >"), entry("<script>", "-->")});
    EXPECT_EQ(count(page, "<script"), 1u);
    EXPECT_EQ(count(page, "</script"), 1u);
    EXPECT_EQ(count(page, "<!--"), 0u);
    const std::string programs = line_starting(page, "const PROGRAMS = ");
    EXPECT_EQ(programs.find('<'), std::string::npos) << programs;
    // The page's own script closes only at its end.
    EXPECT_LT(page.find("const PROGRAMS"), page.find("</script>"));
    EXPECT_LT(page.find("setInterval(updateLiveState, 30000);"), page.find("</script>"));
}

TEST(WebsitePage, StationTextsAreHtmlEscapedWhereverTheyStand) {
    const std::string page = document({}, "Jan <6> & \"7\"", "Tom & Jerry's <FM>", "\"Best\" <radio> & 'more'",
                                      "Europe/Sofia");
    const std::string name = "Tom &amp; Jerry&#x27;s &lt;FM&gt;";
    EXPECT_NE(page.find("<title>" + name + " \u2013 Weekly Music Program</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>" + name + "</h1>"), std::string::npos);
    EXPECT_NE(page.find("<p>&quot;Best&quot; &lt;radio&gt; &amp; &#x27;more&#x27;</p>"), std::string::npos);
    EXPECT_NE(page.find("<div class=\"week-label\">Jan &lt;6&gt; &amp; &quot;7&quot;</div>"), std::string::npos);
    EXPECT_EQ(page.find("Jerry's"), std::string::npos);
    // Ampersands first, each character once: an entity in the input is escaped again.
    EXPECT_NE(document({}, "&amp;").find("<div class=\"week-label\">&amp;amp;</div>"), std::string::npos);
}

TEST(WebsitePage, TimeZoneGoesToTheFooterEscapedAndToTheScriptAsAnAsciiJsonString) {
    const std::string page = document({}, "No programs selected", "R", "T", "America/Sa\u00f5 \"P\" <&> \U0001F30D");
    EXPECT_NE(page.find("<div>All times shown in America/Sa\u00f5 &quot;P&quot; &lt;&amp;&gt; \U0001F30D</div>"),
              std::string::npos);
    EXPECT_EQ(line_starting(page, "const STATION_TIMEZONE = "),
              R"(const STATION_TIMEZONE = "America/Sa\u00f5 \"P\" <&> \ud83c\udf0d";)");
    EXPECT_EQ(line_starting(document({}), "const STATION_TIMEZONE = "), R"(const STATION_TIMEZONE = "Europe/Sofia";)");
}

TEST(WebsitePage, MarkupHoldsTheFixedElementsInOrder) {
    const std::string page = document({});
    const std::vector<std::string> parts = {
        "<!DOCTYPE html>",
        "<html lang=\"en\">",
        "<head>",
        "<meta charset=\"UTF-8\">",
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">",
        "<title>Radio Zelmora \u2013 Weekly Music Program</title>",
        "<style>",
        "</style>",
        "</head>",
        "<body>",
        "<main class=\"app\">",
        "<header class=\"topbar\">",
        "<div class=\"brand\"><div class=\"brand-icon\">\U0001F4FB</div><div><h1>Radio Zelmora</h1>"
        "<p>Your Station</p></div></div>",
        "<div class=\"week-label\">Jan 6 \u2013 Jan 12, 2025</div>",
        "</header>",
        "<section class=\"toolbar\">",
        "<div><div class=\"eyebrow\">Public Calendar</div><h2>Weekly Music Program</h2></div>",
        "<div id=\"now-playing\" class=\"now-playing\" hidden><span class=\"live-dot\"></span><div><small>LIVE NOW"
        "</small><strong id=\"now-title\"></strong><span id=\"now-time\"></span></div></div>",
        "</section>",
        "<div id=\"message\" class=\"message\" hidden></div>",
        "<section id=\"week-view\" class=\"week-grid\" aria-label=\"Weekly music program\"></section>",
        "<footer><div>All times shown in Europe/Sofia</div><div>Schedule subject to change.</div></footer>",
        "</main>",
        "<script>",
        "</script>",
        "</body>",
        "</html>",
    };
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = page.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part;
        at = found + part.size();
    }
    EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);
}

TEST(WebsitePage, StyleRulesComeInOrderAndTheHiddenNowPlayingBoxIsNotDisplayed) {
    const std::string page = document({});
    const std::size_t begin = page.find("<style>") + 7;
    const std::string sheet = page.substr(begin, page.find("</style>") - begin);
    std::vector<std::string> selectors;
    for (std::size_t at = 0; at < sheet.size();) {
        const std::size_t line_end = sheet.find('\n', at);
        const std::string line = sheet.substr(at, line_end - at);
        at = line_end == std::string::npos ? sheet.size() : line_end + 1;
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) selectors.push_back(line.substr(first, line.find('{') - first));
    }
    const std::vector<std::string> expected = {
        ":root", "*", "html", "body", ".app", ".topbar", ".brand", ".brand-icon", ".brand h1", ".brand p",
        ".week-label", ".toolbar", ".eyebrow", ".toolbar h2", ".now-playing",
        ".now-playing small,.now-playing strong,.now-playing span", ".now-playing small", ".now-playing #now-time",
        ".live-dot", "@keyframes pulse", ".message", ".week-grid", ".corner,.day-heading", ".corner",
        ".day-heading", ".time-column", ".time-label", ".day-column", ".program", ".program.is-live",
        ".program-time", ".program-title", ".program-description", ".program-progress",
        ".program-progress > span", ".current-time-line", ".current-time-line::before", "footer",
        "@media(max-width:900px)", ".now-playing[hidden]"};
    EXPECT_EQ(selectors, expected);
    EXPECT_NE(sheet.find("\n    .now-playing[hidden]{display:none;}\n"), std::string::npos);
    EXPECT_NE(sheet.find("font-family:\"Segoe UI\",Tahoma,Arial,sans-serif;"), std::string::npos);
    EXPECT_NE(sheet.find("background:#ff3b30; content:\"\"; transform:translateY(-50%);}"), std::string::npos);
}

TEST(WebsitePage, ScriptDefinesItsConstantsAndFunctionsAndFetchesNothing) {
    const std::string page = document({});
    for (const char* name :
         {"const HOUR_HEIGHT = 72;",
          "const DAYS = [\"Monday\", \"Tuesday\", \"Wednesday\", \"Thursday\", \"Friday\", \"Saturday\", \"Sunday\"];",
          "function parseDate(v)", "function minutesSinceMidnight(d)", "function durationMinutes(s, e)",
          "function escapeHtml(v)", "function contrastColor(h)", "function stationNow()",
          "function createTimeColumn()", "function createProgramCard(p)", "function buildWeekView()",
          "function updateLiveState()", "function updateCurrentTimeLine(now)"})
        EXPECT_NE(page.find(name), std::string::npos) << name;
    for (const char* outside : {"src=", "href=", "url(", "@import", "http:", "https:", "fetch("})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

}  // namespace
}  // namespace tallomar
