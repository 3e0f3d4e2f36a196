// The page builder: the template of index.html (public/page/page.html, built
// in with its style sheet and script) with the station texts, the week label
// and the program entries put in.
#include "public/website_page.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "public/clock_format.h"
#include "public/page_assets.h"
#include "public/program_slugs.h"
#include "public/structured_data.h"
#include "util/text.h"

namespace tallomar {
namespace {

// Text for element content and attribute values.
std::string html_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#x27;"; break;
            default: out += c;
        }
    }
    return out;
}

// A JSON string literal in the JSON library's escaping (short forms, lowercase
// \u00xx for other controls); non-ASCII as it stands or, with `ascii_only`,
// as \u escapes (two for a character beyond U+FFFF).
std::string json_string(std::string_view text, bool ascii_only) {
    return nlohmann::json(std::string(text)).dump(-1, ' ', ascii_only);
}

// Every "<" of a JSON text (they only occur inside its strings) as \u003c, so
// no data can close the script element or open a comment in it.
std::string with_less_than_escaped(const std::string& json) { return replace_char(json, '<', "\\u003c"); }

// The entries as one JSON array on one line, ", " and ": " as separators.
std::string programs_json(const std::vector<ProgramEntry>& programs) {
    std::string out = "[";
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (i > 0) out += ", ";
        out += "{";
        bool first = true;
        for (const auto& [key, value] : program_entry_fields(programs[i])) {
            if (!first) out += ", ";
            first = false;
            out += json_string(key, false) + ": " + json_string(*value, false);
        }
        out += "}";
    }
    out += "]";
    return with_less_than_escaped(out);
}

// The template with each {{name}} put in from `values`.  A placeholder alone
// on its line stands for a block of lines (the style sheet, the script): each
// of them takes the placeholder's indentation, empty ones stay empty.  Other
// values go in as they are.
std::string filled_template(std::string_view page_template,
                            const std::vector<std::pair<std::string_view, std::string_view>>& values) {
    const auto value_of = [&](std::string_view name) {
        for (const auto& [key, value] : values)
            if (key == name) return value;
        throw std::logic_error("page template: no value for {{" + std::string(name) + "}}");
    };
    std::string out;
    out.reserve(page_template.size() * 2);
    while (!page_template.empty()) {
        const std::size_t line_end = page_template.find('\n');
        std::string_view line = page_template.substr(0, line_end == std::string_view::npos ? line_end : line_end + 1);
        page_template.remove_prefix(line.size());
        const std::string_view indent = line.substr(0, line.find_first_not_of(' '));
        const std::string_view rest = line.substr(indent.size());
        if (rest.starts_with("{{") && rest.ends_with("}}\n") && rest.find("}}") == rest.size() - 3) {
            std::string_view block = value_of(rest.substr(2, rest.size() - 5));
            while (!block.empty()) {
                const std::string_view block_line = block.substr(0, block.find('\n'));
                if (!block_line.empty()) out.append(indent).append(block_line);
                out += '\n';
                block.remove_prefix(std::min(block.size(), block_line.size() + 1));
            }
            continue;
        }
        for (std::size_t open = line.find("{{"); open != std::string_view::npos; open = line.find("{{")) {
            const std::size_t close = line.find("}}", open);
            if (close == std::string_view::npos) throw std::logic_error("page template: unclosed {{");
            out.append(line.substr(0, open)).append(value_of(line.substr(open + 2, close - open - 2)));
            line.remove_prefix(close + 2);
        }
        out.append(line);
    }
    return out;
}

}  // namespace

std::array<std::pair<const char*, const std::string*>, 9> program_entry_fields(const ProgramEntry& p) {
    return {{{"event_id", &p.event_id},
             {"title", &p.title},
             {"description", &p.description},
             {"color", &p.color},
             {"start", &p.start},
             {"end", &p.end},
             {"day", &p.day},
             {"start_time", &p.start_time},
             {"end_time", &p.end_time}}};
}

namespace {

// The texts as one JSON object on one line, the day and month names under
// "days" and "months".
std::string texts_json(const PageTexts& texts) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : texts.script) object[key] = value;
    object["days"] = texts.day_names;
    object["months"] = texts.month_abbreviations;
    return with_less_than_escaped(object.dump());
}

std::string replaced(std::string text, std::string_view placeholder, const std::string& value) {
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos) text.replace(at, placeholder.size(), value);
    return text;
}

// The script text named `key`.
const std::string& script_text(const PageTexts& texts, std::string_view key) {
    for (const auto& [name, value] : texts.script)
        if (name == key) return value;
    throw std::logic_error("page texts: no text " + std::string(key));
}

// The markup texts, escaped, under their placeholder names.
std::vector<std::pair<std::string, std::string>> escaped_markup(const PageTexts& texts) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, value] : texts.markup) out.emplace_back(key, html_escaped(value));
    return out;
}

void set_when_given(nlohmann::ordered_json& object, const char* key, const std::string& value) {
    if (!value.empty()) object[key] = value;
}

// Each program's details for the script, by event id: its calendar always,
// hosts, pictures and links when it has them.
std::string cards_json(const std::vector<ProgramEntry>& programs, const PublishedCards& cards, bool with_feed) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const ProgramEntry& entry : programs) {
        if (object.contains(entry.event_id)) continue;
        nlohmann::ordered_json card = nlohmann::ordered_json::object();
        const PublishedCard* published = cards.find(entry.event_id);
        if (with_feed)
            card["feed"] = published ? published->feed
                                     : std::string(PROGRAM_FEEDS_FOLDER) + "/" + program_slug(entry.event_id) + ".ics";
        if (published) {
            set_when_given(card, "hosts", published->hosts);
            set_when_given(card, "image", published->image);
            set_when_given(card, "small_image", published->small_image);
            set_when_given(card, "url", published->url);
            set_when_given(card, "listen_again_url", published->listen_again_url);
        }
        if (!card.empty()) object[entry.event_id] = std::move(card);
    }
    return with_less_than_escaped(object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// The pages' content policy: their own style and script, and with pictures
// the pictures beside them; nothing from anywhere else.
std::string content_policy(const PublishedCards& cards) {
    std::string policy = "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'";
    bool pictures = !cards.station.logo.empty();
    for (const auto& [id, card] : cards.programs) pictures = pictures || !card.image.empty();
    return pictures ? policy + "; img-src 'self'" : policy;
}

std::string station_json(const PublishedCards& cards) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    set_when_given(object, "stream_url", cards.station.stream_url);
    set_when_given(object, "logo", cards.station.small_logo);
    return with_less_than_escaped(object.dump());
}

// The script lines of the 12-hour clock: its form in the page's language and
// the functions that write it (`functions`); none for the 24-hour clock, which
// the pages' scripts write themselves.
std::string clock_script(const StationTexts& station, const PageTexts& texts, std::string_view functions) {
    const ClockFormat& clock = clock_format(texts.language, station.time_format);
    if (!clock.twelve_hour) return "";
    return "const CLOCK = " + with_less_than_escaped(clock.script_form().dump()) + ";\n" + std::string(functions);
}

}  // namespace

std::string build_page(const StationTexts& station, const std::vector<ProgramEntry>& programs,
                       const std::string& week_label, const PageWeek& week, const PageTexts& texts,
                       const PublishedCards& cards, const std::string& radioepg_href) {
    // A line of its own, or none at all.
    const std::string radioepg_link =
        radioepg_href.empty() ? "" : "<link rel=\"radioepg\" href=\"" + html_escaped(radioepg_href) + "\">";
    const std::string name = html_escaped(station.name);
    const std::string tagline = html_escaped(station.tagline);
    const std::string label = html_escaped(week_label);
    const std::string times_shown =
        html_escaped(replaced(script_text(texts, "times_shown"), "{zone}", station.timezone_name));
    const std::string entries = programs_json(programs);
    const std::string zone_json = json_string(station.timezone_name, true);
    const std::string week_json = with_less_than_escaped(
        nlohmann::ordered_json{{"start", week.monday.iso()}, {"end", week.monday.add_days(7).iso()},
                               {"label", week.label}}
            .dump());
    const std::string script_texts = texts_json(texts);
    const std::string program_cards = cards_json(programs, cards, true);
    const std::string station_links = station_json(cards);
    const std::string structured = structured_data_json(station, programs, cards);
    const std::string policy = content_policy(cards);
    const auto markup = escaped_markup(texts);
    // A heading of the station's own takes the place of the page's, and the
    // word above it goes.
    const bool own_heading = !station.heading.empty();
    const std::string heading = own_heading ? html_escaped(station.heading) : html_escaped(texts.text("heading"));
    const std::string title_heading = own_heading ? heading : html_escaped(texts.text("page_title"));
    const std::string eyebrow = own_heading ? "" : "<div class=\"eyebrow\">" + html_escaped(texts.text("eyebrow")) + "</div>";
    // Search engines and link previews describe the page by the tagline.
    const std::string description_meta =
        station.tagline.empty() ? "" : "<meta name=\"description\" content=\"" + tagline + "\">";
    const std::string clock = clock_script(station, texts, page::page_clock_js);
    std::vector<std::pair<std::string_view, std::string_view>> values = {{"lang", texts.language},
                                                                         {"station_name", name},
                                                                         {"station_tagline", tagline},
                                                                         {"week_label", label},
                                                                         {"times_shown", times_shown},
                                                                         {"programs", entries},
                                                                         {"time_zone_json", zone_json},
                                                                         {"week_json", week_json},
                                                                         {"texts_json", script_texts},
                                                                         {"cards_json", program_cards},
                                                                         {"station_json", station_links},
                                                                         {"structured_data", structured},
                                                                         {"content_policy", policy},
                                                                         {"radioepg_link", radioepg_link},
                                                                         {"style", page::page_css},
                                                                         {"script", page::page_js},
                                                                         {"clock_script", clock},
                                                                         {"start_script", page::page_start_js},
                                                                         {"page_heading", heading},
                                                                         {"title_heading", title_heading},
                                                                         {"eyebrow_markup", eyebrow},
                                                                         {"description_meta", description_meta}};
    for (const auto& [key, value] : markup) values.emplace_back(key, value);
    return filled_template(page::page_html, values);
}

std::string build_now_page(const StationTexts& station, const std::vector<ProgramEntry>& programs,
                           const PageTexts& texts, const PublishedCards& cards) {
    const std::string name = html_escaped(station.name);
    std::string extras;
    const std::string now_policy = content_policy(cards);
    if (has_card_details(cards)) {
        extras = "const CARDS = " + cards_json(programs, cards, false) + ";\nconst STATION = " + station_json(cards) +
                 ";\nconst LISTEN_LIVE = " + with_less_than_escaped(json_string(texts.text("listen_live"), false)) +
                 ";\n" + std::string(page::now_cards_js);
    }
    const std::string entries = programs_json(programs);
    const std::string zone_json = json_string(station.timezone_name, true);
    const auto markup = escaped_markup(texts);
    const std::string clock = clock_script(station, texts, page::now_clock_js);
    std::vector<std::pair<std::string_view, std::string_view>> values = {{"lang", texts.language},
                                                                         {"station_name", name},
                                                                         {"programs", entries},
                                                                         {"time_zone_json", zone_json},
                                                                         {"style", page::now_css},
                                                                         {"script", page::now_js},
                                                                         {"clock_script", clock},
                                                                         {"start_script", page::now_start_js},
                                                                         {"card_script", extras},
                                                                         {"content_policy", now_policy}};
    for (const auto& [key, value] : markup) values.emplace_back(key, value);
    return filled_template(page::now_html, values);
}

}  // namespace tallomar
