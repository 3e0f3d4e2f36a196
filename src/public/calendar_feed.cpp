#include "public/calendar_feed.h"

#include <cstddef>
#include <unordered_map>

namespace tallomar {
namespace {

constexpr std::size_t kMaxLineOctets = 75;

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "YYYYMMDDTHHMMSS"
std::string ical_date_time(const DateTime& t) {
    std::string iso = t.iso();
    std::string out;
    for (const char c : iso)
        if (c != '-' && c != ':') out += c;
    return out;
}

// ASCII letters, digits and "-.~" as they are, every other byte as "_XX".  Not
// "%XX": some readers take "%2C", "%3A", "%3B" and "%5C" in any value for
// escaped characters.
std::string uid_safe(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (is_ascii_alnum(c) || c == '-' || c == '.' || c == '~') {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '_';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string station_label(const std::string& station_name) {
    std::string out;
    for (const char c : station_name) {
        if (is_ascii_alnum(c)) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    }
    if (!out.empty() && out.back() == '-') out.pop_back();
    return out.empty() ? "station" : out;
}

// The block's description, the hosts first.
std::string description_of(const PublicProgramBlock& block, const PublishedCard* card) {
    if (!card || card->hosts.empty()) return block.description;
    const std::string hosts = "Hosts: " + card->hosts;
    return block.description.empty() ? hosts : hosts + "\n\n" + block.description;
}

std::string event_lines(const CalendarFeedHeader& header, const PublicProgramBlock& block, int occurrence,
                        const PublishedCards* cards) {
    const PublishedCard* card = cards ? cards->find(block.event_id) : nullptr;
    const std::string description = description_of(block, card);
    // IANA zone names hold none of the characters that would need quotes here.
    const std::string zone = ";TZID=" + header.timezone_name + ":";
    std::string out = ical_content_line("BEGIN:VEVENT");
    out += ical_content_line("UID:" + ical_text(ical_event_uid(block.event_id, block.start, header.station_name, occurrence)));
    out += ical_content_line("DTSTAMP:" + ical_date_time(header.stamp_utc) + "Z");
    out += ical_content_line("DTSTART" + zone + ical_date_time(block.start));
    out += ical_content_line("DTEND" + zone + ical_date_time(block.end));
    out += ical_content_line("SUMMARY:" + ical_text(block.public_name));
    if (!description.empty()) out += ical_content_line("DESCRIPTION:" + ical_text(description));
    // Addresses are URIs, not texts: is_web_address lets none through that
    // would need escaping.
    if (card && !card->url.empty()) out += ical_content_line("URL:" + card->url);
    if (card && !card->image.empty() && !cards->station.site_url.empty())
        out += ical_content_line("IMAGE;VALUE=URI;DISPLAY=BADGE:" + cards->address(card->image));
    // A program on the radio does not make the listener busy.
    out += ical_content_line("TRANSP:TRANSPARENT");
    out += ical_content_line("END:VEVENT");
    return out;
}

}  // namespace

std::string ical_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\': out += "\\\\"; break;
            case ';': out += "\\;"; break;
            case ',': out += "\\,"; break;
            case '\r':
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                out += "\\n";
                break;
            case '\n': out += "\\n"; break;
            case '\t': out += c; break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
        }
    }
    return out;
}

std::string ical_content_line(std::string_view line) {
    std::string out;
    out.reserve(line.size() + line.size() / 24 + 2);
    std::size_t limit = kMaxLineOctets;  // octets of the next piece
    while (line.size() > limit) {
        std::size_t cut = limit;
        // Back to the start of the character the cut would fall into.
        while (cut > 0 && is_continuation_byte(line[cut])) --cut;
        if (cut == 0) cut = limit;  // not UTF-8: no boundary to keep
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        limit = kMaxLineOctets - 1;  // after the space that starts a continuation
    }
    out.append(line);
    out += "\r\n";
    return out;
}

std::string ical_event_uid(const std::string& event_id, const DateTime& start, const std::string& station_name,
                           int occurrence) {
    const std::string repeat = occurrence > 1 ? "-" + std::to_string(occurrence) : std::string();
    return uid_safe(event_id) + "-" + ical_date_time(start) + repeat + "@" + station_label(station_name) + ".tallomar";
}

namespace {

std::string calendar_lines(const CalendarFeedHeader& header, const std::string& name,
                           const std::vector<const PublicProgramBlock*>& blocks, const PublishedCards* cards) {
    std::string out = ical_content_line("BEGIN:VCALENDAR");
    out += ical_content_line("VERSION:2.0");
    out += ical_content_line(std::string("PRODID:") + CALENDAR_FEED_PRODUCT);
    out += ical_content_line("CALSCALE:GREGORIAN");
    out += ical_content_line("METHOD:PUBLISH");
    // The name and zone that calendar apps show for a subscription.
    out += ical_content_line("X-WR-CALNAME:" + ical_text(name));
    out += ical_content_line("X-WR-TIMEZONE:" + ical_text(header.timezone_name));
    out += header.vtimezone;
    // Blocks of one event that start together (the same id in two sections,
    // a minute written twice) are numbered in their order, so that every UID
    // is unique and the same at the next publication.
    std::unordered_map<std::string, int> occurrences;
    for (const PublicProgramBlock* block : blocks) {
        const int occurrence = ++occurrences[block->event_id + '\x1f' + block->start.iso()];
        out += event_lines(header, *block, occurrence, cards);
    }
    out += ical_content_line("END:VCALENDAR");
    return out;
}

}  // namespace

std::string build_calendar_feed(const CalendarFeedHeader& header, const std::vector<PublicProgramBlock>& blocks,
                                const PublishedCards* cards) {
    std::vector<const PublicProgramBlock*> all;
    all.reserve(blocks.size());
    for (const PublicProgramBlock& block : blocks) all.push_back(&block);
    return calendar_lines(header, header.station_name, all, cards);
}

std::vector<FileContent> build_program_feeds(const CalendarFeedHeader& header,
                                             const std::vector<PublicProgramBlock>& blocks,
                                             const PublishedCards& cards) {
    // Each program's blocks, in order, the programs in the order of their first.
    std::vector<std::vector<const PublicProgramBlock*>> groups;
    std::unordered_map<std::string, std::size_t> group_of;
    for (const PublicProgramBlock& block : blocks) {
        if (!cards.find(block.event_id)) continue;
        const auto [it, added] = group_of.try_emplace(block.event_id, groups.size());
        if (added) groups.emplace_back();
        groups[it->second].push_back(&block);
    }
    std::vector<FileContent> feeds;
    feeds.reserve(groups.size());
    for (const auto& group : groups) {
        const PublicProgramBlock& first = *group.front();
        feeds.push_back({cards.find(first.event_id)->feed,
                         calendar_lines(header, header.station_name + " \xE2\x80\x93 " + first.public_name, group,
                                        &cards)});
    }
    return feeds;
}

}  // namespace tallomar
