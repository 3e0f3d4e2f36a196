/*
 * Builds the fixed wording of the public pages in English and Bulgarian, and writes the label of a
 * week. page_texts picks the language and hands out one shared, read-only object for it. The
 * English object takes its names from the program's own helpers, while the Bulgarian one first
 * fetches day and month names from ICU and fails if they are absent. Callers then look up markup
 * texts by key or ask the object for a week label, which uses the month names stored in it.
 */
#include "public/page_texts.h"

#include <stdexcept>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "util/errors.h"

namespace tallomar {
namespace {

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The text with its first letter in upper case ("понеделник" as a heading).
std::string capitalised(icu::UnicodeString text) {
    if (text.isEmpty()) return {};
    // The first letter is read as a whole code point, which may fill two UTF-16 units; U16_LENGTH
    // then tells how many units the rest must skip.
    const UChar32 first = text.char32At(0);
    icu::UnicodeString out;
    out.append(u_toupper(first));
    out.append(text, U16_LENGTH(first), text.length() - U16_LENGTH(first));
    return utf8(out);
}

// Day and month names of `locale` from ICU's locale data; a ConfigurationError
// when this build's ICU has none for it.
void add_names(PageTexts& texts, const char* locale) {
    const std::string missing =
        std::string("page_language: this build has no day and month names for the language ") + locale;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icu::Locale(locale), status);
    // Without the language's own data ICU falls back to its root names ("M01").
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) throw ConfigurationError(missing);
    std::int32_t count = 0;
    // ICU counts weekdays from 1 (Sunday).
    const icu::UnicodeString* days =
        symbols.getWeekdays(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
    // ICU leaves slot 0 of the weekday array unused, so seven names need a count of 8.
    if (count < 8) throw ConfigurationError(missing);
    // Turns ICU's order into Monday first: day 0 reads slot 2 (Monday), day 5 reads slot 7
    // (Saturday), and day 6 goes back to slot 1 for Sunday.
    for (int day = 0; day < 7; ++day) texts.day_names[day] = capitalised(days[day == 6 ? 1 : day + 2]);
    const icu::UnicodeString* months =
        symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
    if (count < 12) throw ConfigurationError(missing);
    // ICU's months start at 0, so the index needs no shift. Their case is left alone, since
    // week_label puts them inside a line.
    for (int month = 0; month < 12; ++month) texts.month_abbreviations[month] = utf8(months[month]);
}

// English names are the program's own (the same as ICU's), so an English
// page needs no locale data.
PageTexts english() {
    PageTexts texts;
    texts.language = "en";
    for (int day = 0; day < 7; ++day) texts.day_names[day] = english_day_name(day);
    // The month helper counts from 1 while the array counts from 0; the day helper above counts
    // from 0 like its array.
    for (int month = 1; month <= 12; ++month) texts.month_abbreviations[month - 1] = english_month_abbreviation(month);
    // bulgarian() must hold the same markup keys, because text() throws for a key that one
    // language lacks.
    texts.markup = {
        {"page_title", "Weekly Music Program"},
        {"eyebrow", "Public Calendar"},
        {"heading", "Weekly Music Program"},
        {"grid_label", "Weekly music program"},
        {"live_now", "LIVE NOW"},
        {"days_label", "Days of the week"},
        {"add_to_calendar", "Add to your calendar"},
        {"subscribe", "Subscribe"},
        {"subject_to_change", "Schedule subject to change."},
        {"no_programs_label", "No programs selected"},
        {"on_air", "On air now"},
        {"up_next", "Up next"},
        {"off_air", "Off air"},
        {"now_title", "On air now"},
        {"listen_live", "Listen live"},
    };
    texts.script = {
        {"times_shown", "All times shown in {zone}"},
        {"no_programs", "No public music programs have been selected yet."},
        {"stale", "This program guide covers {week}. A newer one may not have been published yet."},
        {"my_time", "Show in my time ({zone})"},
        {"station_time", "Show in station time ({zone})"},
        {"continued", "continued"},
        {"up_next_label", "UP NEXT"},
        {"programme_page", "Programme page"},
        {"listen_again", "Listen again"},
        {"add_programme", "Add this programme to your calendar"},
        {"details_times", "Airings this week"},
        {"close", "Close"},
    };
    return texts;
}

PageTexts bulgarian() {
    PageTexts texts;
    texts.language = "bg";
    add_names(texts, "bg");
    texts.markup = {
        {"page_title", "Седмична музикална програма"},
        {"eyebrow", "Програма"},
        {"heading", "Седмична музикална програма"},
        {"grid_label", "Седмична музикална програма"},
        {"live_now", "В ЕФИР"},
        {"days_label", "Дни от седмицата"},
        {"add_to_calendar", "Добавете в календара си"},
        {"subscribe", "Абонирайте се"},
        {"subject_to_change", "Програмата може да бъде променяна."},
        {"no_programs_label", "Няма избрани предавания"},
        {"on_air", "В ефир сега"},
        {"up_next", "Следва"},
        {"off_air", "Извън ефир"},
        {"now_title", "В ефир сега"},
        {"listen_live", "Слушайте на живо"},
    };
    texts.script = {
        {"times_shown", "Всички часове са в часовата зона {zone}"},
        {"no_programs", "Все още няма избрани публични музикални предавания."},
        {"stale", "Тази програма обхваща {week}; възможно е по-нова още да не е публикувана."},
        {"my_time", "Покажи в моето време ({zone})"},
        {"station_time", "Покажи във времето на радиото ({zone})"},
        {"continued", "продължение"},
        {"up_next_label", "СЛЕДВА"},
        {"programme_page", "Страница на предаването"},
        {"listen_again", "Слушайте отново"},
        {"add_programme", "Добавете предаването в календара си"},
        {"details_times", "Излъчвания тази седмица"},
        {"close", "Затвори"},
    };
    return texts;
}

}  // namespace

// Searches markup in order, and nothing else: a key that exists just in script, such as "close",
// throws like an unknown one. The returned reference points into this object, so it must not
// outlive it.
const std::string& PageTexts::text(const std::string& key) const {
    for (const auto& [name, value] : markup)
        if (name == key) return value;
    throw std::logic_error("page texts: no text " + key);
}

std::string PageTexts::week_label(const DateTime& monday) const {
    const DateTime sunday = monday.add_days(6);
    // The day goes before the month in Bulgarian and after it in English. Months run from 1 to 12,
    // hence the - 1 into the array.
    const auto day_and_month = [this](const DateTime& t) {
        return language == "bg" ? std::to_string(t.day()) + " " + month_abbreviations[t.month() - 1]
                                : month_abbreviations[t.month() - 1] + " " + std::to_string(t.day());
    };
    const std::string range = day_and_month(monday) + " \u2013 " + day_and_month(sunday);
    // The year is written once and is Sunday's: the week of Monday, December 29, 2025 reads "Dec
    // 29 – Jan 4, 2026".
    return language == "bg" ? range + " " + std::to_string(sunday.year()) + " г."
                            : range + ", " + std::to_string(sunday.year());
}

const PageTexts& page_texts(const std::string& language) {
    static const PageTexts en = english();
    if (language != "bg") return en;
    // Built when Bulgarian is first asked for, so English pages work even where ICU lacks the
    // Bulgarian names. If bulgarian() throws, the static stays unbuilt and the next call tries
    // again.
    static const PageTexts bg = bulgarian();
    return bg;
}

}  // namespace tallomar
