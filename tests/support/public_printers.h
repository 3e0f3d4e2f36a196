// Readable test failure output for the public calendar records.
#pragma once

#include <ostream>

#include "public/public_calendar_config.h"
#include "public/public_calendar_engine.h"

namespace tallomar {

inline void PrintTo(const PublicCalendarEntry& e, std::ostream* os) {
    *os << "{" << e.event_id << ", \"" << e.public_name << "\", \"" << e.description << "\", " << e.color << ", "
        << (e.enabled ? "enabled" : "disabled") << ", length " << program_length_text(e.length);
    for (const auto& [key, value] : e.other_keys) *os << ", " << key << "=" << value;
    *os << "}";
}

// Quotes around the texts make an empty name or a trailing space visible in a failure message.
inline void PrintTo(const EventCandidate& c, std::ostream* os) {
    *os << "{" << c.event_id << ", \"" << c.internal_name << "\", \"" << c.group_name << "\", "
        << (c.selected ? "selected" : "not selected") << ", \"" << c.public_name << "\", \"" << c.description
        << "\", " << c.color << "}";
}

// A block reads like {E1 "News" start to end, count 3}, with both times as to_string() gives them.
inline void PrintTo(const PublicProgramBlock& b, std::ostream* os) {
    *os << "{" << b.event_id << " \"" << b.public_name << "\" " << b.start.to_string() << " to " << b.end.to_string()
        << ", count " << b.occurrence_count << "}";
}

}  // namespace tallomar
