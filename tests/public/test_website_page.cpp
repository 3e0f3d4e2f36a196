// The page text: where the inputs go and how they are escaped there.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "public/program_slugs.h"
#include "public/website_generator.h"

namespace tallomar {
namespace {

// Every entry built here carries the event id "7" and the same Monday evening, 20:00 to 23:00.
// Tests that need two programs told apart by id have to set another one themselves, as the record
// order test does with "9" and the card test with "{odd id}".
ProgramEntry entry(std::string title, std::string description = "", std::string color = "#4EA3FF") {
    // Aggregate initialisation goes by position: id, title, description, color, start, end, day,
    // start time, end time. The day and the two clock texts repeat what the start and end stamps
    // say, so a changed stamp needs all of them changed together.
    return ProgramEntry{"7",         std::move(title), std::move(description), std::move(color), "2025-01-06T20:00:00",
                        "2025-01-06T23:00:00", "Monday", "20:00", "23:00"};
}

// Builds a page in which only the interesting input differs from a usual one. `label` is the text
// in the header alone; the week passed beside it stays January 6 with its own fixed label, so a
// test with an odd label does not change the week the script is given.
std::string document(const std::vector<ProgramEntry>& programs, const std::string& label = "Jan 6 – Jan 12, 2025",
                     const std::string& name = "Radio Zelmora", const std::string& tagline = "Your Station",
                     const std::string& zone = "Europe/Sofia") {
    // No page texts are passed, so the generator's default language applies. The expectations
    // built on this helper are the English ones.
    return PublicCalendarWebsiteGenerator::_document({name, tagline, zone}, programs, label,
                                                     {DateTime::of(2025, 1, 6), "Jan 6 \u2013 Jan 12, 2025"});
}

// The text of the line that begins (after indentation) with `prefix`.
std::string line_starting(const std::string& page, const std::string& prefix) {
    // Matches only a line indented by exactly four spaces and preceded by a line break, which is
    // how the script's constants stand in the page. A deeper indented line with the same words is
    // not found, and the first match wins.
    std::size_t at = page.find("\n" + std::string(4, ' ') + prefix);
    // An absent line gives an empty string, so a comparison with the expected line fails and shows
    // that nothing was there.
    if (at == std::string::npos) return "";
    // Steps over the line break and the four spaces, 1 + 4 = 5 characters, so the result starts
    // with the prefix itself.
    at += 5;
    // On a last line without a line break the inner search gives npos. The length is then larger
    // than what is left, and substr cuts it to the end of the page.
    return page.substr(at, page.find('\n', at) - at);
}

// Counts plain, case sensitive occurrences. "<script" therefore matches the opening tag with or
// without attributes, but not "</script" and not "<SCRIPT".
std::size_t count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    // The next search starts one character further on, not after the whole match, so overlapping
    // occurrences count too: "aa" is found twice in "aaa".
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(WebsitePage, ProgramsAreOneJsonLineWithSpacedSeparatorsInRecordOrder) {
    // The description holds a real line break. It has to come out as the two characters \n, or the
    // constant would spread over two lines and line_starting would return only the first. The
    // second program has an empty description and color, which must appear as empty strings and
    // not be left out.
    const std::vector<ProgramEntry> programs = {
        entry("Night Jazz", "Smooth\nand slow", "#112233"),
        ProgramEntry{"9", "Morning", "", "", "2025-01-07T00:00:00", "2025-01-07T05:00:00", "Tuesday", "00:00", "05:00"},
    };
    // The whole line is compared, so key order, the space after each comma and colon, and the
    // closing semicolon are all fixed. TEXTS, WEEK and CARDS are written without those spaces, so
    // the two styles must not be mixed up when expectations are changed.
    EXPECT_EQ(line_starting(document(programs), "const PROGRAMS = "),
              "const PROGRAMS = ["
              "{\"event_id\": \"7\", \"title\": \"Night Jazz\", \"description\": \"Smooth\\nand slow\", "
              "\"color\": \"#112233\", \"start\": \"2025-01-06T20:00:00\", \"end\": \"2025-01-06T23:00:00\", "
              "\"day\": \"Monday\", \"start_time\": \"20:00\", \"end_time\": \"23:00\"}, "
              "{\"event_id\": \"9\", \"title\": \"Morning\", \"description\": \"\", \"color\": \"\", "
              "\"start\": \"2025-01-07T00:00:00\", \"end\": \"2025-01-07T05:00:00\", \"day\": \"Tuesday\", "
              "\"start_time\": \"00:00\", \"end_time\": \"05:00\"}];");
    // No programs still give a valid empty list, which the script's check of PROGRAMS.length
    // relies on.
    EXPECT_EQ(line_starting(document({}), "const PROGRAMS = "), "const PROGRAMS = [];");
}

// Covers the three groups of characters: those JSON itself requires to be escaped, the less-than
// sign, which is escaped so that no tag or comment can begin inside the script, and everything
// else, which goes through unchanged. Slashes, ampersands, greater-than signs, single quotes and
// non-ASCII text belong to the last group.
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
        // The same text is used as title and as description, so the one search below proves the
        // escaping of both fields.
        const std::string line = line_starting(document({entry(c.title, c.title)}), "const PROGRAMS = ");
        // Including the key names and the comma after the second value ties the match to the ends
        // of both strings. A value with something extra before its closing quote would not match.
        EXPECT_NE(line.find("\"title\": " + c.json + ", \"description\": " + c.json + ","), std::string::npos)
            << c.title << "\n" << line;
    }
}

TEST(WebsitePage, HostileTitlesLeaveTheScriptElementWhole) {
    // The inputs try each way an HTML parser could be led out of a script or into its comment
    // state: a closing tag, an opening tag, a comment opening, a closing tag in capitals with a
    // space, and a comment end.
    const std::string page = document({entry("</script><script>alert(1)</script>", "<!--<script>"),
                                       entry("<!--", "</SCRIPT >"), entry("<script>", "-->")});
    // The structured data's element and the script's.
    EXPECT_EQ(count(page, "<script"), 2u);
    // Two elements, two closings. An unescaped title would raise the count, whichever of the two
    // script elements it had reached.
    EXPECT_EQ(count(page, "</script"), 2u);
    // A comment opening followed by "<script" inside a script makes HTML parsers ignore the next
    // closing tag, so not one may be left anywhere in the page.
    EXPECT_EQ(count(page, "<!--"), 0u);
    const std::string programs = line_starting(page, "const PROGRAMS = ");
    // This also covers "</SCRIPT >", which the case sensitive counts above pass over: with no
    // less-than sign in the line, no tag can start there in any spelling.
    EXPECT_EQ(programs.find('<'), std::string::npos) << programs;
    // The page's own script closes only at its end.
    EXPECT_LT(page.find("const PROGRAMS"), page.rfind("</script>"));
    // The timer is among the last statements of the script. Finding it before the final closing
    // tag shows that the statements up to it are still inside the element.
    EXPECT_LT(page.find("setInterval(updateLiveState, 30000);"), page.rfind("</script>"));
    // The first closing tag is that of the structured data, whose opening tag has an attribute and
    // so does not match "<script>". It must be closed before the page's own script opens.
    EXPECT_LT(page.find("</script>"), page.find("<script>"));
}

TEST(WebsitePage, StationTextsAreHtmlEscapedWhereverTheyStand) {
    // Each text contains an ampersand together with angle brackets or quotes, and each has
    // different words, so a match below can come only from the text meant for that place.
    const std::string page = document({}, "Jan <6> & \"7\"", "Tom & Jerry's <FM>", "\"Best\" <radio> & 'more'",
                                      "Europe/Sofia");
    // The apostrophe becomes the numeric form &#x27; and the double quote &quot;. Both are escaped
    // even between tags, where they would do no harm, because the tagline also goes into an
    // attribute of the description element.
    const std::string name = "Tom &amp; Jerry&#x27;s &lt;FM&gt;";
    EXPECT_NE(page.find("<title>" + name + " \u2013 Weekly Music Program</title>"), std::string::npos);
    EXPECT_NE(page.find("<h1>" + name + "</h1>"), std::string::npos);
    EXPECT_NE(page.find("<p>&quot;Best&quot; &lt;radio&gt; &amp; &#x27;more&#x27;</p>"), std::string::npos);
    EXPECT_NE(page.find("<div class=\"week-label\">Jan &lt;6&gt; &amp; &quot;7&quot;</div>"), std::string::npos);
    // Looks through the whole page and not only the title and heading, so the unescaped name may
    // not turn up in the script or the structured data either.
    EXPECT_EQ(page.find("Jerry's"), std::string::npos);
    // Ampersands first, each character once: an entity in the input is escaped again.
    EXPECT_NE(document({}, "&amp;").find("<div class=\"week-label\">&amp;amp;</div>"), std::string::npos);
}

TEST(WebsitePage, StationTextsThatLookLikePlaceholdersGoInAsTheyStand) {
    const std::string page =
        document({entry("{{script}}", "{{style}}")}, "{{week_label}}", "{{style}}", "\n    {{script}}\n", "{{x");
    // The inserted texts look like the template's own markers, one of them on a line of its own
    // with the indentation of a script line. They must come out unchanged, which holds only if
    // text that has been put in is not searched for markers again.
    EXPECT_NE(page.find("<h1>{{style}}</h1><p>\n    {{script}}\n</p>"), std::string::npos);
    EXPECT_NE(page.find("<div class=\"week-label\">{{week_label}}</div>"), std::string::npos);
    // An opening "{{" without its end is ordinary text too and must not swallow what follows it.
    EXPECT_NE(page.find("<div id=\"zone-note\">All times shown in {{x</div>"), std::string::npos);
    // The script and the style sheet are each recognised by a piece that occurs once in them. A
    // second copy would mean that a marker in the station's name, the tagline or a title had been
    // filled in.
    EXPECT_EQ(count(page, "function parseDate(v)"), 1u);
    EXPECT_EQ(count(page, ":root{"), 1u);
}

TEST(WebsitePage, TimeZoneGoesToTheFooterEscapedAndToTheScriptAsAnAsciiJsonString) {
    // The zone mixes a letter from Latin-1, quotes, markup characters and a character beyond the
    // 16-bit range, so that the footer and the script have to treat it differently.
    const std::string page = document({}, "No programs selected", "R", "T", "America/Sa\u00f5 \"P\" <&> \U0001F30D");
    EXPECT_NE(page.find("<div id=\"zone-note\">All times shown in America/Sa\u00f5 &quot;P&quot; &lt;&amp;&gt; "
                        "\U0001F30D</div>"),
              std::string::npos);
    EXPECT_EQ(line_starting(page, "const STATION_TIMEZONE = "),
              R"(const STATION_TIMEZONE = "America/Sa\u00f5 \"P\" <&> \ud83c\udf0d";)");
    EXPECT_EQ(line_starting(document({}), "const STATION_TIMEZONE = "), R"(const STATION_TIMEZONE = "Europe/Sofia";)");
}

// The text between `open` and the `close` that follows it.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    const std::size_t begin = text.find(open);
    // A missing opening gives an empty string. If only the closing is missing, the length below is
    // again cut to the end, and the result is all the text after the opening.
    if (begin == std::string::npos) return "";
    // The search starts behind the opening text, so the closing found belongs to it and not to an
    // earlier element. This matters for "</script>", which occurs once before the page's own
    // script begins.
    const std::size_t end = text.find(close, begin + open.size());
    return text.substr(begin + open.size(), end - begin - open.size());
}

TEST(WebsitePage, MarkupIsExactlyTheFixedSkeleton) {
    std::string page = document({});
    // Style sheet and script are checked on their own; line breaks and
    // indentation between elements carry no meaning.
    page.replace(page.find("<style>") + 7, between(page, "<style>", "</style>").size(), "STYLE");
    // "<script>" without attributes matches only the page's own script; the structured data is
    // handled next by its full opening tag. All three contents are replaced before the line breaks
    // are removed, so the expression below only has markup to work on.
    page.replace(page.find("<script>") + 8, between(page, "<script>", "</script>").size(), "SCRIPT");
    const std::string data_open = "<script type=\"application/ld+json\">";
    page.replace(page.find(data_open) + data_open.size(), between(page, data_open, "</script>").size(), "DATA");
    // Joins elements separated by one line break and spaces. Text next to a line break is left
    // alone, and so is the break at the very end of the page, which is why the expected text still
    // ends with one.
    page = std::regex_replace(page, std::regex(">\n *<"), "><");
    // Attribute order, the `hidden` attributes and the ids are all part of the comparison. The
    // script looks elements up by these ids, for example "time-toggle", "subscribe-link" and
    // "week-view", so a renamed id has to change in both places.
    EXPECT_EQ(page,
              "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"UTF-8\">"
              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">"
              "<meta name=\"description\" content=\"Your Station\">"
              "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
              "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">"
              "<title>Radio Zelmora \u2013 Weekly Music Program</title>"
              "<link rel=\"alternate\" type=\"text/calendar\" href=\"schedule.ics\">"
              "<script type=\"application/ld+json\">DATA</script><style>STYLE</style></head>"
              "<body><main class=\"app\">"
              "<header class=\"topbar\"><div class=\"brand\">"
              "<div class=\"brand-icon\" aria-hidden=\"true\">\U0001F4FB</div>"
              "<div><h1>Radio Zelmora</h1><p>Your Station</p></div></div>"
              "<div class=\"topbar-side\"><a id=\"listen-live\" class=\"action listen-live\" hidden>Listen live</a>"
              "<div class=\"week-label\">Jan 6 \u2013 Jan 12, 2025</div></div></header>"
              "<section class=\"toolbar\"><div><div class=\"eyebrow\">Public Calendar</div>"
              "<h2>Weekly Music Program</h2></div><div class=\"toolbar-side\">"
              "<div id=\"now-playing\" class=\"now-playing\" hidden><span class=\"live-dot\"></span>"
              "<div><small>LIVE NOW</small><strong id=\"now-title\"></strong><span id=\"now-time\"></span></div>"
              "<a id=\"now-listen\" class=\"action listen-live\" hidden>Listen live</a></div><div class=\"actions\">"
              "<a id=\"calendar-link\" class=\"action\" href=\"schedule.ics\">Add to your calendar</a>"
              "<a id=\"subscribe-link\" class=\"action\" hidden>Subscribe</a>"
              "<button id=\"time-toggle\" class=\"action\" type=\"button\" hidden></button></div></div></section>"
              "<div id=\"stale-notice\" class=\"message\" role=\"status\" hidden></div>"
              "<div id=\"message\" class=\"message\" hidden></div>"
              "<nav id=\"day-nav\" class=\"day-nav\" aria-label=\"Days of the week\"></nav>"
              "<section id=\"week-view\" class=\"week-grid\" aria-label=\"Weekly music program\" tabindex=\"0\">"
              "</section><div id=\"print-view\" class=\"print-view\"></div>"
              "<dialog id=\"details\" class=\"details\" aria-labelledby=\"details-title\"></dialog>"
              "<footer><div id=\"zone-note\">All times shown in Europe/Sofia</div>"
              "<div>Schedule subject to change.</div></footer>"
              "</main><script>SCRIPT</script></body></html>\n");
}

// The style sheet as (selector, declarations) pairs, outer braces matched.
std::vector<std::pair<std::string, std::string>> style_rules(const std::string& sheet) {
    // Strips only spaces and line breaks at both ends. Text made of nothing else becomes an empty
    // string, since there is no first character to cut from.
    const auto trimmed = [](const std::string& text) {
        const std::size_t first = text.find_first_not_of(" \n");
        if (first == std::string::npos) return std::string();
        return text.substr(first, text.find_last_not_of(" \n") + 1 - first);
    };
    std::vector<std::pair<std::string, std::string>> rules;
    std::size_t at = 0;
    // Each round takes the text from the end of the previous rule to the next opening brace as the
    // selector. Starting again at `at` skips the braces inside a rule, so nested rules are not
    // listed separately.
    for (std::size_t open = sheet.find('{'); open != std::string::npos; open = sheet.find('{', at)) {
        std::size_t close = open;
        // Starts on the opening brace, which makes the depth 1, and stops where it returns to 0.
        // For "@media print{.a{x}}" the depth goes 1, 2, 1, 0, so the body is ".a{x}" and the
        // media rule stays one pair.
        for (int depth = 0; close < sheet.size(); ++close) {
            if (sheet[close] == '{') ++depth;
            if (sheet[close] == '}' && --depth == 0) break;
        }
        rules.emplace_back(trimmed(sheet.substr(at, open - at)), trimmed(sheet.substr(open + 1, close - open - 1)));
        // If no matching brace is found, `close` is the sheet's length and `at` becomes one more
        // than that. The next search then finds nothing and the loop ends.
        at = close + 1;
    }
    // Whatever follows the last rule becomes a pair of its own, so stray text there cannot go
    // unnoticed; the expected list ends with an empty one. The min keeps the start within the
    // sheet, as substr throws for a position past the end.
    rules.emplace_back("(after the last rule)", trimmed(sheet.substr(std::min(at, sheet.size()))));
    return rules;
}

TEST(WebsitePage, StyleSheetHoldsExactlyTheRulesInOrder) {
    // A list of pairs and not a map, because order and repeats count: "@media print" occurs twice,
    // and of two equally specific CSS rules the later wins. For instance, .day-nav is hidden first
    // and shown again by the later narrow screen rule. Declarations are compared as text, spaces
    // included, so reformatting the sheet also means changing this list.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {":root",
         "--bg:#07111f; --panel:#0d1828; --border:#283850; --text:#f8fafc; --muted:#aebbd0; --accent:#ff8a00; "
         "--hour-height:72px; --time-width:72px;"},
        {"*", "box-sizing:border-box;"},
        {"html", "color-scheme:dark;"},
        {"body",
         "margin:0; min-height:100vh; background:radial-gradient(circle at top,#14243d 0,#07111f 46%); "
         "color:var(--text); font-family:\"Segoe UI\",Tahoma,Arial,sans-serif; -webkit-font-smoothing:antialiased; "
         "-moz-osx-font-smoothing:grayscale; text-rendering:optimizeLegibility; overflow-wrap:anywhere;"},
        {".app", "width:min(1850px,100%); margin:0 auto; padding:24px;"},
        {".topbar",
         "display:flex; align-items:center; justify-content:space-between; gap:24px; padding-bottom:18px; "
         "border-bottom:1px solid var(--border);"},
        {".brand", "display:flex; align-items:center; gap:14px;"},
        {".brand-icon",
         "display:grid; width:48px; height:48px; place-items:center; border:1px solid #345174; border-radius:50%; "
         "background:#0e2038; font-size:23px;"},
        {".brand h1", "margin:0; font-size:clamp(1.35rem,2vw,2rem);"},
        {".brand p", "margin:4px 0 0; color:var(--muted);"},
        {".week-label",
         "padding:11px 16px; border:1px solid var(--border); border-radius:9px; background:var(--panel); "
         "font-weight:700;"},
        {".toolbar", "display:flex; align-items:center; justify-content:space-between; gap:18px; padding:18px 0 14px;"},
        {".eyebrow",
         "margin-bottom:4px; color:#78bfff; font-size:.78rem; font-weight:800; letter-spacing:.1em; "
         "text-transform:uppercase;"},
        {".toolbar h2", "margin:0; font-size:1.2rem;"},
        {".toolbar-side",
         "display:flex; flex-wrap:wrap; align-items:center; justify-content:flex-end; gap:12px;"},
        {".actions",
         "display:flex; flex-wrap:wrap; gap:8px;"},
        {".action",
         "padding:9px 13px; border:1px solid #3b5a80; border-radius:9px; background:#0e2038; color:#dbeafe; "
         "font:inherit; font-size:.84rem; font-weight:700; text-decoration:none; cursor:pointer;"},
        {".action:hover",
         "background:#163052;"},
        {".action[hidden]",
         "display:none;"},
        {":focus-visible",
         "outline:3px solid #ffb454; outline-offset:2px;"},
        {".now-playing",
         "display:flex; align-items:center; gap:10px; min-width:260px; padding:10px 14px; border:1px solid #a14c16; "
         "border-radius:9px; background:#2a160c;"},
        {".now-playing small,.now-playing strong,.now-playing span", "display:block;"},
        {".now-playing small", "color:#ffb06a; font-size:.68rem; font-weight:900; letter-spacing:.12em;"},
        {".now-playing #now-time", "margin-top:2px; color:#f8c89e; font-size:.78rem;"},
        {".live-dot", "width:11px; height:11px; border-radius:50%; background:#ff5a36; animation:pulse 1.8s infinite;"},
        {"@keyframes pulse",
         "0%{box-shadow:0 0 0 0 rgb(255 90 54 / 65%)} 70%{box-shadow:0 0 0 9px rgb(255 90 54 / 0%)} "
         "100%{box-shadow:0 0 0 0 rgb(255 90 54 / 0%)}"},
        {".message",
         "margin-bottom:14px; padding:14px; border:1px solid #805e25; border-radius:9px; background:#3a2a10; "
         "color:#ffe5a8;"},
        {".week-grid:focus-visible",
         "outline-offset:-3px;"},
        {".day-nav",
         "display:none;"},
        {".print-view",
         "display:none;"},
        {".week-grid",
         "position:relative; display:grid; grid-template-columns:var(--time-width) repeat(var(--days,7),minmax(0,1fr)); "
         "border:1px solid var(--border); border-radius:12px; background:var(--panel); box-shadow:0 22px 55px "
         "rgb(0 0 0 / 24%);"},
        {".corner,.day-heading",
         "position:sticky; top:0; z-index:7; min-height:54px; border-bottom:1px solid var(--border); "
         "background:#0a1423;"},
        {".corner", "left:0; z-index:9; border-right:1px solid var(--border);"},
        {".day-heading",
         "display:grid; place-items:center; padding:8px; border-right:1px solid var(--border); text-align:center; "
         "font-weight:800;"},
        {".time-column",
         "position:sticky; left:0; z-index:5; border-right:1px solid var(--border); background:#0a1423;"},
        {".time-label",
         "height:var(--hour-height); padding:8px 10px; border-bottom:1px solid var(--border); color:#dce7f7; "
         "font-size:.82rem; font-weight:700;"},
        {".day-column",
         "position:relative; min-height:calc(var(--hour-height) * 24); border-right:1px solid var(--border); "
         "background:repeating-linear-gradient(to bottom,transparent 0,transparent calc(var(--hour-height) - 1px),"
         "#293850 calc(var(--hour-height) - 1px),#293850 var(--hour-height));"},
        {".program",
         "position:absolute; break-inside:avoid; left:5px; right:5px; overflow:hidden; padding:9px; border:1px"
         " solid rgb(255 255 255 / 22%); border-radius:8px; box-shadow:inset 0 1px rgb(255 255 255 / 15%),0 "
         "4px 12px rgb(0 0 0 / 20%); text-shadow:none;"},
        {".program.is-live",
         "z-index:4; outline:3px solid var(--accent); outline-offset:-3px; box-shadow:inset 0 1px rgb(255 255 255 / "
         "20%),0 0 0 2px rgb(255 138 0 / 25%),0 0 22px rgb(255 138 0 / 55%);"},
        {".program-time", "font-size:.72rem; font-weight:500; line-height:1.3; opacity:.92;"},
        {".program-title", "margin-top:5px; font-size:.86rem; font-weight:700; line-height:1.32; overflow:hidden; "
                           "overflow-wrap:anywhere; -webkit-box-orient:vertical;"},
        {".program-description", "margin-top:5px; font-size:.74rem; font-weight:500; line-height:1.42; opacity:.96; "
                                 "overflow:hidden; overflow-wrap:anywhere; -webkit-box-orient:vertical;"},
        {".program-continued", "font-style:italic;"},
        {".program-progress",
         "position:absolute; right:8px; bottom:8px; left:8px; height:5px; overflow:hidden; border-radius:99px; "
         "background:rgb(0 0 0 / 28%);"},
        {".program-progress > span",
         "display:block; width:0; height:100%; border-radius:inherit; background:#fff; transition:width .35s ease;"},
        {".current-time-line",
         "position:absolute; right:0; left:0; z-index:6; height:2px; pointer-events:none; background:#ff3b30; "
         "box-shadow:0 0 7px rgb(255 59 48 / 80%);"},
        {".current-time-line::before",
         "position:absolute; top:50%; left:-5px; width:10px; height:10px; border-radius:50%; background:#ff3b30; "
         "content:\"\"; transform:translateY(-50%);"},
        {"footer", "padding:14px 4px 0; color:var(--muted); text-align:center; font-size:.82rem; line-height:1.55;"},
        {"@media(max-width:900px)",
         ".app{padding:14px} .topbar{align-items:flex-start;flex-direction:column} .week-label{width:100%} "
         ".toolbar{align-items:stretch;flex-direction:column} .toolbar-side{justify-content:stretch} "
         ".now-playing{width:100%}"},
        {"@media(max-width:699px)",
         ".week-grid{grid-template-columns:var(--time-width) repeat(var(--days,7),minmax(165px,1fr)); "
         "max-height:calc(100vh - 60px); max-height:calc(100dvh - 60px); overflow:auto; "
         "scroll-padding-left:var(--time-width);} .day-nav{position:sticky; top:0; z-index:10; display:flex; "
         "gap:6px; margin:0 -14px 8px; padding:8px 14px; overflow-x:auto; scrollbar-width:none; "
         "background:#07111f;} .day-nav button{flex:none; padding:8px 10px; border:1px solid #3b5a80; "
         "border-radius:8px; background:#0e2038; color:#dbeafe; font:inherit; font-size:.8rem; "
         "font-weight:700;} .day-nav button.is-today{border-color:var(--accent); background:#2a160c; "
         "color:#ffe2c2;}"},
        {"@media print",
         "@page{size:landscape; margin:10mm} html{color-scheme:light} body{background:#fff; color:#111} "
         ".app{width:100%; padding:0} .topbar,.toolbar{padding:0 0 8px; border-color:#999} "
         ".brand-icon{border-color:#999; background:#fff} .brand p,footer,.eyebrow{color:#333} "
         ".week-label{border-color:#999; background:#fff} "
         ".now-playing,.actions,.day-nav,.message,.week-grid{display:none !important} "
         ".print-view{display:block} .print-sheet{display:grid; border:1px solid #999; break-inside:avoid} "
         ".print-sheet + .print-sheet{break-before:page} .print-corner,.print-heading{padding:8px 4px; "
         "border-right:1px solid #ccc; border-bottom:1px solid #999; color:#111; font-weight:800; "
         "text-align:center} .print-hours,.print-day{position:relative; overflow:hidden; border-right:1px "
         "solid #ccc} .print-hour{position:absolute; left:4px; color:#111; font-size:.7rem; font-weight:700} "
         ".program,.program.is-live{padding:3px 6px; border:1px solid #999; border-left:6px solid "
         "var(--card-color,#4EA3FF); border-radius:3px; background:#fff !important; color:#111 !important; "
         "box-shadow:none; outline:none} .program-time,.program-title,.program-description{margin-top:1px; "
         "font-size:.62rem; line-height:1.25; opacity:1} .app{display:flex; flex-direction:column} "
         ".print-view{order:1} footer{padding:0 0 8px; text-align:left}"},
        // A shown box is a flex box; one carrying `hidden` is not displayed.
        {".now-playing[hidden]", "display:none;"},
        {".now-playing.is-next .live-dot", "display:none;"},
        // The live stream's links, the hosts on a card and the program's details.
        {".brand-icon img", "width:100%; height:100%; border-radius:50%; object-fit:cover;"},
        {".topbar-side", "display:flex; flex-wrap:wrap; align-items:center; gap:12px;"},
        {".listen-live", "border-color:#ff8a00; background:#3a1d08; color:#ffe2c2;"},
        {".program-open", "position:absolute; inset:0; width:100%; padding:0; border:0; border-radius:inherit; "
                          "background:transparent; cursor:pointer;"},
        {".program-hosts", "margin-top:3px; font-size:.74rem; font-style:italic; line-height:1.32; overflow:hidden; "
                           "overflow-wrap:anywhere; -webkit-box-orient:vertical;"},
        {".details", "width:min(560px,calc(100% - 28px)); max-height:calc(100vh - 40px); padding:20px; "
                     "border:1px solid var(--border); border-radius:12px; background:var(--panel); "
                     "color:var(--text);"},
        {".details::backdrop", "background:rgb(0 0 0 / 60%);"},
        {".details-head", "display:flex; align-items:center; gap:14px;"},
        {".details-head h3", "margin:0; font-size:1.25rem;"},
        {".details-image", "width:128px; height:128px; border-radius:10px; object-fit:cover;"},
        {".details-hosts", "margin:6px 0 0; color:var(--muted); font-style:italic;"},
        {".details-times", "margin:14px 0; padding-left:20px; line-height:1.5;"},
        {".details-description", "line-height:1.5; overflow-wrap:anywhere;"},
        {".details-links", "display:flex; flex-wrap:wrap; gap:8px; margin:14px 0;"},
        {".details form", "margin:0; text-align:right;"},
        {"@media print", ".details,.listen-live,.program-open{display:none !important}"},
        {"(after the last rule)", ""},
    };
    // The sheet does not depend on the programs, so an empty page is enough.
    const std::vector<std::pair<std::string, std::string>> rules =
        style_rules(between(document({}), "<style>", "</style>"));
    // Must stop the test on a difference, because the loop below indexes `expected` by the number
    // of rules found.
    ASSERT_EQ(rules.size(), expected.size());
    for (std::size_t i = 0; i < rules.size(); ++i) EXPECT_EQ(rules[i], expected[i]) << "rule " << i;
}

TEST(WebsitePage, ScriptDefinesItsConstantsAndFunctionsRunsOnceAndFetchesNothing) {
    const std::string page = document({});
    // Taken by the tag without attributes, so the structured data is not part of it.
    const std::string script = between(page, "<script>", "</script>");
    // The line breaks and indentation around each constant require it to be the whole line. The 72
    // is also the style sheet's --hour-height, which makes a day column at least 24 * 72 = 1728
    // pixels high; the two are written separately and have to be kept equal.
    for (const char* constant :
         {"const HOUR_HEIGHT = 72;",
          "const DAYS = [\"Monday\", \"Tuesday\", \"Wednesday\", \"Thursday\", \"Friday\", \"Saturday\", \"Sunday\"];"})
        EXPECT_NE(script.find(std::string("\n    ") + constant + "\n"), std::string::npos) << constant;

    std::vector<std::string> functions;
    // Captures the name with its parameter list, so renaming a parameter shows up as well. Arrow
    // functions and functions without a name do not match and are not listed.
    const std::regex declaration("function\\s+(\\w+\\s*\\([^)]*\\))");
    // The iterators point into `script` and keep a pointer to `declaration`, so both have to be
    // named objects that live as long as the loop.
    for (auto it = std::sregex_iterator(script.begin(), script.end(), declaration); it != std::sregex_iterator(); ++it)
        functions.push_back((*it)[1]);
    // The list is in the order of declaration. A function added to the script, removed from it or
    // moved within it has to be changed here too.
    EXPECT_EQ(functions,
              (std::vector<std::string>{
                  "parseDate(v)", "minutesSinceMidnight(d)", "durationMinutes(s, e)", "dayStart(w)", "clockText(w)",
                  "escapeHtml(v)", "contrastColor(h)", "stationClock(instant)", "stationNow()", "stationInstant(w)",
                  "listenerClock(instant)", "listenerDiffers()", "readView()", "storeView(view)", "shownNow()",
                  "fill(text, values)", "dayAndMonth(w)", "weekLabel(first, last)", "viewColumns()", "stationCards()",
                  "listenerCards(columns)", "createTimeColumn()", "createProgramCard(c)", "detailsElement(tag, className, text)",
                  "detailsLink(text, address)", "openDetails(p, card)", "fitCardText(card)",
                  "fitCardTexts()", "placeSideBySide(cards)",
                  "printedMinutes(c, hourHeight)", "printHours(cards)", "buildPrintView(columns, cards)", "buildWeekView()", "showColumn(column)", "isStale(stationTime)", "todaysColumn(now)", "nextCard(now)",
                  "updateLiveState()", "updateCurrentTimeLine(now)", "showToday()",
                  "markTodaysButton(now, stale)"}));

    // After the declarations: the message when nothing is selected, the
    // switch between the station's and the listener's time, the link to
    // subscribe on a served page, the grid once, the live state now and every
    // 30 seconds, today's column on a phone.  Nothing else runs.
    const std::string run = script.substr(script.find("\n    if (PROGRAMS.length === 0)") + 1);
    // Compares everything from the first statement to the closing tag, whose two spaces of
    // indentation end the expected text. The start and the time switch both build the week, then
    // update the live state, then show today. The feed link keeps the page's host and folder and
    // only changes http or https to webcal. In the resize handler a waiting frame is cancelled
    // before another is requested, so a burst of events fits the cards once.
    EXPECT_EQ(run,
              "    if (PROGRAMS.length === 0) {\n"
              "      const message = document.getElementById(\"message\");\n"
              "      message.textContent = TEXTS.no_programs;\n"
              "      message.hidden = false;\n"
              "    }\n"
              "    document.getElementById(\"time-toggle\").addEventListener(\"click\", () => {\n"
              "      view = view === \"station\" ? \"listener\" : \"station\";\n"
              "      storeView(view);\n"
              "      buildWeekView();\n"
              "      updateLiveState();\n"
              "      showToday();\n"
              "    });\n"
              "    // The station's logo in place of the radio sign.\n"
              "    if (STATION.logo) {\n"
              "      const logo = document.createElement(\"img\");\n"
              "      logo.src = STATION.logo;\n"
              "      logo.alt = \"\";\n"
              "      document.querySelector(\".brand-icon\").replaceChildren(logo);\n"
              "    }\n"
              "    // The live stream, from the header and from the live box.\n"
              "    if (STATION.stream_url) {\n"
              "      for (const id of [\"listen-live\", \"now-listen\"]) {\n"
              "        const link = document.getElementById(id);\n"
              "        link.href = STATION.stream_url;\n"
              "        link.target = \"_blank\";\n"
              "        link.rel = \"noopener\";\n"
              "        link.hidden = false;\n"
              "      }\n"
              "    }\n"
              "    // Closed, the details give the focus back to the card they came from\n"
              "    // (a card built again since gives it to the week).\n"
              "    document.getElementById(\"details\").addEventListener(\"close\", (event) => {\n"
              "      const card = event.target.returnFocusTo;\n"
              "      (card && card.isConnected ? card : document.getElementById(\"week-view\")).focus();\n"
              "    });\n"
              "    // A page served from a web site also offers the feed to subscribe to.\n"
              "    if (/^https?:$/.test(location.protocol)) {\n"
              "      const link = document.getElementById(\"subscribe-link\");\n"
              "      link.href = new URL(\"schedule.ics\", location.href).href.replace(/^https?:/, \"webcal:\");\n"
              "      link.hidden = false;\n"
              "    }\n"
              "    buildWeekView();\n"
              "    updateLiveState();\n"
              "    showToday();\n"
              "    setInterval(updateLiveState, 30000);\n"
              "    // Text wraps anew at another width: the cards are fitted again.\n"
              "    let fitting = 0;\n"
              "    window.addEventListener(\"resize\", () => {\n"
              "      cancelAnimationFrame(fitting);\n"
              "      fitting = requestAnimationFrame(fitCardTexts);\n"
              "    });\n"
              "  ");

    // The structured data names its vocabulary by address; nothing loads it.
    const std::string data = "{\"@context\":\"https://schema.org\",";
    // Has to hold before the erase below, which needs a position that was found.
    ASSERT_EQ(count(page, data), 1u);
    std::string own = page;
    // Only the vocabulary's address is taken out, and only from a copy. Any other address in the
    // structured data would still be caught by the search.
    own.erase(own.find(data), data.size());
    // The attribute forms are searched without spaces, so the script's assignments such as
    // "logo.src = " do not match. Its expressions for the protocol are spelled "https?:", which
    // contains neither "http:" nor "https:".
    for (const char* outside : {"src=", "url(", "@import", "http:", "https:", "fetch(", "XMLHttpRequest"})
        EXPECT_EQ(own.find(outside), std::string::npos) << outside;
    // The only address in the page: the calendar feed beside it.
    EXPECT_EQ(count(page, "href="), 2u);
    // With the count of all "href=" also being 2, this shows that both belong to the feed: the
    // alternate link in the head and the calendar button.
    EXPECT_EQ(count(page, "href=\"schedule.ics\""), 2u);
}

// now.html: the same entries and zone as the page, the same escaping and
// content policy, its texts in the page's language.
TEST(NowPage, CarriesTheEntriesAndTextsAndFetchesNothing) {
    const StationTexts station{"Tom & Jerry's <FM>", "Tagline", "Europe/Sofia"};
    // The title and description are the same kind of text as in the index page's test, so the now
    // page has to withstand them with its single script.
    const std::vector<ProgramEntry> programs = {entry("</script><script>alert(1)</script>", "<!--<script>")};
    const std::string now = build_now_page(station, programs, page_texts("en"));
    EXPECT_NE(now.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(now.find("<title>Tom &amp; Jerry&#x27;s &lt;FM&gt; \u2013 On air now</title>"), std::string::npos);
    EXPECT_NE(now.find("content=\"default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'\""),
              std::string::npos);
    // Compared with the index page's line and not with a written text, so the two pages cannot
    // drift apart in how they write or escape the entries.
    EXPECT_EQ(line_starting(now, "const PROGRAMS = "), line_starting(document(programs), "const PROGRAMS = "));
    EXPECT_EQ(line_starting(now, "const STATION_TIMEZONE = "), R"(const STATION_TIMEZONE = "Europe/Sofia";)");
    // One element here, against two in the index page: the now page carries no structured data.
    EXPECT_EQ(count(now, "<script"), 1u);
    EXPECT_EQ(count(now, "</script"), 1u);
    // Stricter than for the index page, as there is no feed link here: not a single "href=" is
    // allowed.
    for (const char* outside : {"src=", "href=", "url(", "@import", "http:", "https:", "fetch(", "XMLHttpRequest"})
        EXPECT_EQ(now.find(outside), std::string::npos) << outside;
    // The on air, off air and up next headings are all in the markup at the same time, whatever
    // the current hour is when the page is built.
    for (const char* text : {">On air now</h1>", ">Off air</h1>", ">Up next</h2>"})
        EXPECT_NE(now.find(text), std::string::npos) << text;

    const std::string bulgarian = build_now_page(station, programs, page_texts("bg"));
    EXPECT_NE(bulgarian.find("<html lang=\"bg\">"), std::string::npos);
    for (const char* text : {">В ефир сега</h1>", ">Извън ефир</h1>", ">Следва</h2>"})
        EXPECT_NE(bulgarian.find(text), std::string::npos) << text;
}

TEST(WebsitePage, TheLanguageSetsLangTheTextsAndTheScriptsNames) {
    // Calls the generator directly, because the helper above offers neither another week nor
    // another language.
    const std::string page = PublicCalendarWebsiteGenerator::_document(
        {"R", "T", "Europe/Sofia"}, {}, "14 дек \u2013 20 дек 2026 г.",
        {DateTime::of(2026, 12, 14), "14 дек \u2013 20 дек 2026 г."}, page_texts("bg"));
    EXPECT_NE(page.find("<html lang=\"bg\">"), std::string::npos);
    EXPECT_NE(page.find("<title>R \u2013 Седмична музикална програма</title>"), std::string::npos);
    EXPECT_NE(page.find("<div id=\"zone-note\">Всички часове са в часовата зона Europe/Sofia</div>"),
              std::string::npos);
    const std::string texts = line_starting(page, "const TEXTS = ");
    EXPECT_NE(texts.find("\"days\":[\"Понеделник\",\"Вторник\""), std::string::npos) << texts;
    EXPECT_NE(texts.find("\"months\":[\"яну\""), std::string::npos) << texts;
    // The end is the midnight after the last day: December 14 plus 7 days is December 21, although
    // the label ends with the 20th. Code that reads WEEK must treat the end as exclusive.
    EXPECT_EQ(line_starting(page, "const WEEK = "),
              "const WEEK = {\"start\":\"2026-12-14T00:00:00\",\"end\":\"2026-12-21T00:00:00\","
              "\"label\":\"14 дек \u2013 20 дек 2026 г.\"};");
}

// A heading of the station's own ("News and Talk") takes the place of the
// page's in the title and the toolbar, the word above it goes, and the
// tagline becomes the page's description; without one the page has neither.
TEST(WebsitePage, AHeadingOfItsOwnTakesThePagesPlaceAndTheTaglineDescribesThePage) {
    // The heading is set after the three usual texts, and an empty one counts as none. The label
    // "w" is kept short so that it cannot be mistaken for any text searched for below.
    const auto page_of = [](const std::string& heading, const std::string& tagline) {
        StationTexts station{"Radio", tagline, "Europe/Sofia"};
        station.heading = heading;
        return PublicCalendarWebsiteGenerator::_document(station, {}, "w", {DateTime::of(2025, 1, 6), "w"},
                                                         page_texts("en"));
    };
    const std::string own = page_of("News & <Talk>", "Voices \"of\" the city");
    EXPECT_NE(own.find("<title>Radio \u2013 News &amp; &lt;Talk&gt;</title>"), std::string::npos);
    // The heading directly after the opening div shows that the small word above it has gone as an
    // element, and not merely become empty.
    EXPECT_NE(own.find("<div><h2>News &amp; &lt;Talk&gt;</h2></div>"), std::string::npos);
    EXPECT_NE(own.find("\n  <meta name=\"description\" content=\"Voices &quot;of&quot; the city\">\n"),
              std::string::npos);
    // The searched pieces include the end of the attribute or the start of a tag on purpose. The
    // style sheet keeps its .eyebrow rule in any case, so the bare word would still be found.
    for (const std::string& gone : {"eyebrow\">", "Weekly Music Program", "Public Calendar<"})
        EXPECT_EQ(own.find(gone), std::string::npos) << gone;
    // No description from an empty tagline.
    EXPECT_EQ(page_of("News", "").find("name=\"description\""), std::string::npos);
    // The page's own heading keeps the word above it; the tagline still
    // describes the page.
    const std::string usual = page_of("", "Voices");
    // The tagline describes the page whether or not the station has a heading; only an empty
    // tagline leaves the element out.
    EXPECT_NE(usual.find("\n  <meta name=\"description\" content=\"Voices\">\n"), std::string::npos);
    EXPECT_NE(usual.find("<div><div class=\"eyebrow\">Public Calendar</div><h2>Weekly Music Program</h2></div>"),
              std::string::npos);
}

// The 12-hour clock: its form on a line of its own and the functions that
// write it between the script's declarations and its start, in index.html
// and now.html alike; the 24-hour clock adds nothing to either.
TEST(WebsitePage, TheTwelveHourClockGoesBetweenTheDeclarationsAndTheStart) {
    StationTexts station{"Radio", "T", "Europe/Sofia"};
    const PageTexts& texts = page_texts("bg");
    // Holds `station` by reference, so the clock set further down takes effect at the next call
    // without building the other arguments again.
    const auto index = [&] {
        return PublicCalendarWebsiteGenerator::_document(station, {}, "w", {DateTime::of(2025, 1, 6), "w"}, texts);
    };
    // Both usual pages must be made before the time format is changed, since they are what the
    // 12-hour pages are compared with.
    const std::string usual = index();
    const std::string usual_now = build_now_page(station, {}, texts);
    station.time_format = "12h";
    const std::string twelve = index();
    const std::string twelve_now = build_now_page(station, {}, texts);
    // In the two lists the plain strings are separators and the one-item lists name the parts h,
    // mm and a. The Bulgarian form puts its own word between the number and the half of the day,
    // so the order and the separators come from the language and are not fixed in the script.
    const std::string clock =
        R"(const CLOCK = {"time":[["h"],":",["mm"]," ч. ",["a"]],"hour":[["h"]," ч. ",["a"]],"am":"пр.об.","pm":"сл.об."};)";
    for (const std::string* page : {&usual, &usual_now}) EXPECT_EQ(page->find("CLOCK"), std::string::npos);
    // Pairs each page with the first statement of its start, as the two scripts begin their work
    // differently.
    for (const auto& [page, start] : {std::pair{&twelve, "if (PROGRAMS.length === 0)"}, std::pair{&twelve_now, "update();"}}) {
        EXPECT_EQ(line_starting(*page, "const CLOCK = "), clock);
        const std::size_t at = page->find("\n    " + clock + "\n");
        // Ends the test if the line is missing, because the position is compared with others
        // below.
        ASSERT_NE(at, std::string::npos);
        // The ordinary function comes first and is replaced later by an assignment to the same
        // name. If it were missing, the search would give npos, which is not smaller, and the
        // check would fail.
        EXPECT_LT(page->find("function clockText(w)"), at);
        // The replacement has to run before the start, or the first drawing would still use the
        // 24-hour clock.
        EXPECT_LT(page->find("clockText = w => {"), page->find(std::string("\n    ") + start));
        // It also stands after CLOCK: a JavaScript const cannot be read before its declaration has
        // run.
        EXPECT_GT(page->find("clockText = w => {"), at);
    }
    // Apart from the clock, the pages are the same.
    const std::size_t from = twelve.find("\n    const CLOCK");
    const std::size_t to = twelve.find("\n    if (PROGRAMS.length === 0)");
    // The cut begins with the line break before CLOCK and ends just before the one ahead of the
    // start, so the remaining pieces join exactly as in the usual page. The erase works on a copy
    // because `twelve` is const.
    EXPECT_EQ(std::string(twelve).erase(from, to - from), usual);
}

}  // namespace
}  // namespace tallomar

// ---- programme cards ---------------------------------------------------------

namespace tallomar {
namespace {

// The map key "7" has to equal the event id that `entry` gives, as that is how a card finds its
// program. The hosts contain a closing script tag so that the tests also see the escaping of card
// texts, and the station gets a stream but no logo.
PublishedCards hosted_cards() {
    PublishedCards cards;
    PublishedCard card;
    card.slug = "7";
    card.feed = "programs/7.ics";
    card.hosts = "</script> Тom & 'Jerry'";
    card.url = "https://radio.example/night";
    card.image = "images/7.png";
    card.small_image = "images/7-small.png";
    cards.programs.emplace("7", card);
    cards.station.stream_url = "https://stream.radio.example/live";
    return cards;
}

TEST(WebsitePage, EachProgramsCardAndTheStreamReachTheScriptEscaped) {
    const StationTexts station{"Radio Zelmora", "Your Station", "Europe/Sofia"};
    const PageWeek week{DateTime::of(2025, 1, 6), "Jan 6 \u2013 Jan 12, 2025"};
    ProgramEntry odd = entry("Odd");
    // An id with braces and a space cannot serve as a plain file name. It has no card either, so
    // the page has to work out its feed by itself.
    odd.event_id = "{odd id}";
    const std::vector<ProgramEntry> programs = {entry("Night"), odd};
    const std::string page = build_page(station, programs, "Jan 6", week, page_texts("en"), hosted_cards());
    // The id stays as it is as the key, while the feed's file name uses its slug. A card's fields
    // come in alphabetical order. The program without a card has only its feed: absent fields are
    // left out and not written as empty strings. The slug is not written as a field.
    EXPECT_EQ(line_starting(page, "const CARDS = "),
              "const CARDS = {\"7\":{\"feed\":\"programs/7.ics\",\"hosts\":\"\\u003c/script> Тom & 'Jerry'\","
              "\"image\":\"images/7.png\",\"small_image\":\"images/7-small.png\","
              "\"url\":\"https://radio.example/night\"},"
              "\"{odd id}\":{\"feed\":\"programs/" + program_slug("{odd id}") + ".ics\"}};");
    // Only the stream is there; the logo that was not set is left out, so the script's test of
    // STATION.logo is false.
    EXPECT_EQ(line_starting(page, "const STATION = "),
              "const STATION = {\"stream_url\":\"https://stream.radio.example/live\"};");
    // The hosts' closing tag has not added a third one.
    EXPECT_EQ(count(page, "</script"), 2u);
    // Without cards every program still has its own calendar, and the station no stream.
    const std::string plain = document(programs);
    // For the id "7" the slug is "7" as well, so the feed is the same with and without a card.
    EXPECT_EQ(line_starting(plain, "const CARDS = "),
              "const CARDS = {\"7\":{\"feed\":\"programs/7.ics\"},\"{odd id}\":{\"feed\":\"programs/" +
                  program_slug("{odd id}") + ".ics\"}};");
    // An empty object and not a missing constant, because the script reads STATION.logo and
    // STATION.stream_url in any case.
    EXPECT_EQ(line_starting(plain, "const STATION = "), "const STATION = {};");
}

TEST(NowPage, ThePictureHostsAndStreamComeOnlyWithCards) {
    const StationTexts station{"Radio Zelmora", "Tagline", "Europe/Sofia"};
    const std::vector<ProgramEntry> programs = {entry("Night")};
    // Without cards the script has to end with its own last statement and the closing tag on the
    // next line. Anything added for the cards after that statement would break the exact match
    // below.
    const std::string plain = build_now_page(station, programs, page_texts("en"));
    EXPECT_EQ(plain.find("CARDS"), std::string::npos);
    EXPECT_EQ(plain.find("showCard"), std::string::npos);
    // The plain page ends its script right after the page's own.
    EXPECT_NE(plain.find("}, MINUTE - Date.now() % MINUTE + 50);\n  </script>"), std::string::npos);
    const std::string carded = build_now_page(station, programs, page_texts("bg"), hosted_cards());
    // The same card as in the index page but without its feed. The key order and the escaping are
    // the same.
    EXPECT_EQ(line_starting(carded, "const CARDS = "),
              "const CARDS = {\"7\":{\"hosts\":\"\\u003c/script> Тom & 'Jerry'\",\"image\":\"images/7.png\","
              "\"small_image\":\"images/7-small.png\",\"url\":\"https://radio.example/night\"}};");
    // The link's words come as a constant in the page's language, since the script and not the
    // markup makes use of them.
    EXPECT_EQ(line_starting(carded, "const LISTEN_LIVE = "), "const LISTEN_LIVE = \"Слушайте на живо\";");
    EXPECT_NE(carded.find("function showCard()"), std::string::npos);
    EXPECT_EQ(count(carded, "</script"), 1u);
    // Although the card and the station both bring an address, the page has no link attribute in
    // its markup.
    EXPECT_EQ(carded.find("href="), std::string::npos);
}

}  // namespace
}  // namespace tallomar
