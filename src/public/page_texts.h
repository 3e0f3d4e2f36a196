// The fixed texts of the public pages (index.html and now.html) in the
// languages they can be published in, with the day and month names of that
// language from ICU's locale data.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "util/date_time.h"

namespace tallomar {

struct PageTexts {
    // The page's lang attribute: "en" or "bg".
    std::string language;
    // Monday first, capitalised as headings.
    std::array<std::string, 7> day_names;
    // January first.
    std::array<std::string, 12> month_abbreviations;
    // Texts that the page's markup holds, by their placeholder names, and
    // texts that its script writes, by their keys in the script's TEXTS; in
    // both, "{zone}" and "{week}" stand for a time zone and a week label.
    std::vector<std::pair<std::string, std::string>> markup;
    std::vector<std::pair<std::string, std::string>> script;

    // The markup text named `key`; throws std::logic_error for an unknown key.
    const std::string& text(const std::string& key) const;
    // "Jan 6 – Jan 12, 2025" ("6 яну – 12 яну 2025 г.") for the week of the
    // Monday `monday`.
    std::string week_label(const DateTime& monday) const;
};

// The texts of `language` (one of PAGE_LANGUAGES); English for any other.
// Throws ConfigurationError when the language's day and month names are not
// in this build's ICU data.
const PageTexts& page_texts(const std::string& language);

}  // namespace tallomar
