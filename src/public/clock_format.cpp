/*
 * Writes a time of day by walking a list of parts, where a field takes the hour, the minute or the
 * half of the day and literal text is copied. clock_format picks the format: a fixed 24-hour one,
 * or a 12-hour one read from ICU's patterns, with a built-in form when a ConfigurationError shows
 * that ICU's data will not do. Each format is built once, on first need, and then shared by
 * reference. The texts and the JSON for scripts come from the same parts, so a field that the
 * pattern reader lets through must also be one that the writer knows.
 */
#include "public/clock_format.h"

#include <cstdint>
#include <memory>

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "util/errors.h"

namespace tallomar {
namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ICU reserves only the ASCII letters for fields, so an unquoted Cyrillic letter in a pattern is
// literal text.
bool is_pattern_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Literal text with the narrow and the plain no-break space of ICU's patterns
// as plain spaces: every build writes "6:05 AM" alike, whatever its data's
// release.
void add_literal(std::vector<ClockPart>& parts, icu::UnicodeString text) {
    text.findAndReplace(icu::UnicodeString(u'\u202F'), icu::UnicodeString(u' '));
    text.findAndReplace(icu::UnicodeString(u'\u00A0'), icu::UnicodeString(u' '));
    // A pattern that starts or ends with a field leaves no literal to add, and no empty part is
    // stored for it.
    if (text.isEmpty()) return;
    if (!parts.empty() && !parts.back().field) parts.back().text += utf8(text);
    else parts.push_back({false, utf8(text)});
}

// The parts of an ICU date-time pattern that writes the hour, the minutes
// and the half of the day: letters are fields, text in single quotes ('' a
// quote) and all else literal.
std::vector<ClockPart> pattern_parts(const icu::UnicodeString& pattern, const std::string& problem) {
    std::vector<ClockPart> parts;
    icu::UnicodeString literal;
    for (int32_t i = 0; i < pattern.length();) {
        const char16_t c = pattern.charAt(i);
        if (c == u'\'') {
            if (i + 1 < pattern.length() && pattern.charAt(i + 1) == u'\'') {
                literal.append(u'\'');
                i += 2;
                continue;
            }
            // Inside quotes a doubled quote stands for one quote and a single one closes the run:
            // "h 'o''clock'" gives the field h and the literal " o'clock". A run that is never
            // closed takes the rest of the pattern, and the outer loop then ends.
            int32_t end = i + 1;
            while (end < pattern.length()) {
                if (pattern.charAt(end) == u'\'' && end + 1 < pattern.length() && pattern.charAt(end + 1) == u'\'') {
                    literal.append(u'\'');
                    end += 2;
                } else if (pattern.charAt(end) == u'\'') {
                    break;
                } else {
                    literal.append(pattern.charAt(end++));
                }
            }
            i = end + 1;
            continue;
        }
        if (!is_pattern_letter(c)) {
            literal.append(c);
            ++i;
            continue;
        }
        // A run of one repeated letter is one field, so "h:mm a" gives h, ":", mm, " " and a.
        int32_t end = i;
        while (end < pattern.length() && pattern.charAt(end) == c) ++end;
        std::string field = utf8(pattern.tempSubStringBetween(i, end));
        // However many a's the pattern has, they become one "a", the only spelling that written()
        // knows.
        if (c == u'a') field = "a";
        // Any other field, such as a 24-hour "H", fails the whole pattern, and twelve_hour() then
        // turns to the built-in form.
        if (field != "h" && field != "hh" && field != "mm" && field != "a") throw ConfigurationError(problem);
        add_literal(parts, literal);
        literal.remove();
        parts.push_back({true, field});
        i = end;
    }
    add_literal(parts, literal);
    return parts;
}

ClockFormat twenty_four_hour() {
    ClockFormat format;
    format.time = {{true, "HH"}, {false, ":"}, {true, "mm"}};
    // The minutes are literal here, so hour 18 reads "18:00" although this list has no minute
    // field.
    format.hour = {{true, "HH"}, {false, ":00"}};
    format.am = "AM";
    format.pm = "PM";
    return format;
}

// The 12-hour clock of the page's languages as ICU 72's locale data writes
// it, for a build whose ICU data leaves the locales' time patterns out (the
// Windows build carries the time zones and a few converters only), so that
// its pages read as the others do.
}  // namespace

ClockFormat built_in_twelve_hour_clock(const std::string& language) {
    ClockFormat format;
    format.twelve_hour = true;
    // Every language but "bg" gets the English form. In the Bulgarian one, 18 and 5 give "6:05 ч.
    // сл.об.".
    if (language == "bg") {
        format.time = {{true, "h"}, {false, ":"}, {true, "mm"}, {false, " \u0447. "}, {true, "a"}};
        format.hour = {{true, "h"}, {false, " \u0447. "}, {true, "a"}};
        format.am = "\u043f\u0440.\u043e\u0431.";
        format.pm = "\u0441\u043b.\u043e\u0431.";
    } else {
        format.time = {{true, "h"}, {false, ":"}, {true, "mm"}, {false, " "}, {true, "a"}};
        format.hour = {{true, "h"}, {false, " "}, {true, "a"}};
        format.am = "AM";
        format.pm = "PM";
    }
    return format;
}

namespace {

ClockFormat icu_twelve_hour(const char* language) {
    const std::string problem = std::string("time_format: this build has no 12-hour clock for the language ") + language;
    const icu::Locale locale(language);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) throw ConfigurationError(problem);
    ClockFormat format;
    format.twelve_hour = true;
    // Both pattern calls and the symbols share one status, which ICU leaves alone once it holds a
    // failure. The single check after them therefore covers all three, and no half-filled format
    // is returned.
    format.time = pattern_parts(generator->getBestPattern(u"hm", status), problem);
    format.hour = pattern_parts(generator->getBestPattern(u"h", status), problem);
    const icu::DateFormatSymbols symbols(locale, status);
    if (U_FAILURE(status)) throw ConfigurationError(problem);
    std::int32_t count = 0;
    // The array belongs to `symbols`, so the two names are copied into the format before this
    // function returns.
    const icu::UnicodeString* halves = symbols.getAmPmStrings(count);
    if (count < 2) throw ConfigurationError(problem);
    format.am = utf8(halves[0]);
    format.pm = utf8(halves[1]);
    return format;
}

ClockFormat twelve_hour(const char* language) {
    try {
        return icu_twelve_hour(language);
    } catch (const ConfigurationError&) {
        // Only a ConfigurationError leads to the built-in form; other exceptions pass on to the
        // caller.
        return built_in_twelve_hour_clock(language);
    }
}

// Holds for 0 to 99 only: 5 gives "05" and 24 gives "24".
std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

std::string written(const ClockFormat& format, const std::vector<ClockPart>& parts, int hour, int minute) {
    // Hours 0, 12 and 24 all read 12 on this clock, and 13 reads 1.
    const int clock_hour = hour % 12 == 0 ? 12 : hour % 12;
    std::string out;
    for (const ClockPart& part : parts) {
        if (!part.field) out += part.text;
        else if (part.text == "HH") out += two_digits(hour);
        else if (part.text == "H") out += std::to_string(hour);
        else if (part.text == "hh") out += two_digits(clock_hour);
        else if (part.text == "h") out += std::to_string(clock_hour);
        else if (part.text == "mm") out += two_digits(minute);
        else if (part.text == "a") out += hour % 24 < 12 ? format.am : format.pm;
    }
    return out;
}

nlohmann::ordered_json parts_json(const std::vector<ClockPart>& parts) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    // The array around a field is what tells it from literal text of the same letters: the English
    // time becomes [["h"],":",["mm"]," ",["a"]].
    for (const ClockPart& part : parts)
        out.push_back(part.field ? nlohmann::ordered_json::array({part.text}) : nlohmann::ordered_json(part.text));
    return out;
}

}  // namespace

std::string ClockFormat::time_text(int hour, int minute) const { return written(*this, time, hour, minute); }

// The parameter hides the member of the same name, hence this->hour.
std::string ClockFormat::hour_text(int hour) const { return written(*this, this->hour, hour, 0); }

nlohmann::ordered_json ClockFormat::script_form() const {
    return {{"time", parts_json(time)}, {"hour", parts_json(hour)}, {"am", am}, {"pm", pm}};
}

const ClockFormat& clock_format(const std::string& language, const std::string& time_format) {
    static const ClockFormat twenty_four = twenty_four_hour();
    // Any value other than "12h" means the 24-hour clock, and ICU is not touched for it.
    if (time_format != "12h") return twenty_four;
    if (language == "bg") {
        static const ClockFormat bulgarian = twelve_hour("bg");
        return bulgarian;
    }
    static const ClockFormat english = twelve_hour("en");
    return english;
}

}  // namespace tallomar
