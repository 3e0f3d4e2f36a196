// The public pages' fixed texts, day and month names in each language.
#include "public/page_texts.h"

#include <gtest/gtest.h>

#include <string>

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>

#include "source/config.h"

namespace tallomar {
namespace {

// The arrays start at Monday and at January, so index 0 must hold those names in both languages.
TEST(PageTexts, DayAndMonthNamesComeFromTheLanguagesLocaleData) {
    const PageTexts& en = page_texts("en");
    const PageTexts& bg = page_texts("bg");
    EXPECT_EQ(en.language, "en");
    EXPECT_EQ(bg.language, "bg");
    const std::array<std::string, 7> english_days = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                     "Friday", "Saturday", "Sunday"};
    EXPECT_EQ(en.day_names, english_days);
    const std::array<std::string, 7> bulgarian_days = {"Понеделник", "Вторник", "Сряда",  "Четвъртък",
                                                       "Петък",      "Събота",  "Неделя"};
    EXPECT_EQ(bg.day_names, bulgarian_days);
    // The function takes months from 1 and the array counts from 0, hence the minus one.
    for (int month = 1; month <= 12; ++month) EXPECT_EQ(en.month_abbreviations[month - 1], english_month_abbreviation(month));
#ifndef _WIN32
    // The program's own English names are ICU's.  (The Windows build's ICU
    // data carries the Bulgarian locale alone: it has no English names to
    // compare with.)
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icu::Locale("en"), status);
    // ICU reports failure through the status and does not throw, so it is checked before the
    // symbols are read.
    ASSERT_FALSE(U_FAILURE(status));
    std::int32_t count = 0;
    // The returned array belongs to the symbols object, which has to stay alive while the names
    // are read.
    const icu::UnicodeString* months =
        symbols.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
    // Fatal because the loop below reads twelve elements from a bare pointer.
    ASSERT_GE(count, 12);
    for (int month = 0; month < 12; ++month) {
        // A fresh string each round, since toUTF8String appends to what is already there.
        std::string name;
        months[month].toUTF8String(name);
        EXPECT_EQ(en.month_abbreviations[month], name);
    }
#endif
    EXPECT_EQ(bg.month_abbreviations[0], "яну");
    EXPECT_EQ(bg.month_abbreviations[11], "дек");
}

// The label spans Monday to Monday plus six days and takes its year from the Sunday: the week of
// 29 December 2025 ends on 4 January and is labelled 2026. English puts the month first, Bulgarian
// the day, with "г." after the year.
TEST(PageTexts, WeekLabelsNameMondayToSundayInTheLanguagesOrder) {
    const struct {
        const char* language;
        DateTime monday;
        const char* label;
    } cases[] = {
        {"en", DateTime::of(2026, 12, 14), "Dec 14 \u2013 Dec 20, 2026"},
        {"en", DateTime::of(2025, 12, 29), "Dec 29 \u2013 Jan 4, 2026"},
        {"en", DateTime::of(2025, 3, 31), "Mar 31 \u2013 Apr 6, 2025"},
        {"bg", DateTime::of(2026, 12, 14), "14 дек \u2013 20 дек 2026 г."},
        {"bg", DateTime::of(2025, 12, 29), "29 дек \u2013 4 яну 2026 г."},
    };
    for (const auto& c : cases) EXPECT_EQ(page_texts(c.language).week_label(c.monday), c.label) << c.language;
}

// Every language has every text the other has, and each text of the
// Bulgarian page differs from the English one.
TEST(PageTexts, EveryLanguageHasEveryTextTranslated) {
    const PageTexts& en = page_texts("en");
    for (const char* language : PAGE_LANGUAGES) {
        const PageTexts& texts = page_texts(language);
        // The size checks are fatal because the loops run to the English size and index both lists
        // with it.
        ASSERT_EQ(texts.markup.size(), en.markup.size()) << language;
        ASSERT_EQ(texts.script.size(), en.script.size()) << language;
        for (std::size_t i = 0; i < en.markup.size(); ++i) {
            // Keys must agree position by position, otherwise the values compared next would
            // belong to different texts.
            EXPECT_EQ(texts.markup[i].first, en.markup[i].first) << language;
            // English is in the list too and would be compared with itself, so it is left out of
            // the difference check.
            if (texts.language != "en") {
                EXPECT_NE(texts.markup[i].second, en.markup[i].second) << en.markup[i].first;
            }
        }
        for (std::size_t i = 0; i < en.script.size(); ++i) {
            EXPECT_EQ(texts.script[i].first, en.script[i].first) << language;
            if (texts.language != "en") {
                EXPECT_NE(texts.script[i].second, en.script[i].second) << en.script[i].first;
            }
        }
    }
    EXPECT_EQ(page_texts("en").text("no_programs_label"), "No programs selected");
    // An unknown key throws instead of giving an empty text, so a misspelt key cannot pass
    // unnoticed.
    EXPECT_THROW(page_texts("en").text("nothing"), std::logic_error);
}

}  // namespace
}  // namespace tallomar
