// The forms RadioDNS gives the names of a station's service: its
// authoritative domain, its service identifier and its bearer addresses; and
// the web addresses the settings and the programs' cards hold.
#pragma once

#include <cstddef>
#include <string_view>

namespace tallomar {

// A host name of two or more labels ("radio.example.org"): each label 1 to 63
// letters, digits or hyphens, not starting or ending with a hyphen; 253
// characters at most.
bool is_host_name(std::string_view text);

// A RadioDNS service identifier: 1 to 16 characters a-z or 0-9.
bool is_service_identifier(std::string_view text);

// A bearer address: "dab:<gcc>.<eid>.<sid>.<scids>" (3, 4, 4 or 8, and 1 or 3
// hexadecimal digits), "fm:<gcc>.<pi>.<frequency>" (3 and 4 hexadecimal
// digits, five decimal ones, in 10 kHz) or an "http://" / "https://" address
// with a host.  Letters of the hexadecimal parts in either case.
bool is_bearer_uri(std::string_view text);

// The longest web address a setting or a program's card keeps.
inline constexpr std::size_t MAX_WEB_ADDRESS_LENGTH = 2000;

// Whether `text` is an address a listener's browser may be sent to from the
// page or a car radio from the programme information: "http://" or
// "https://" (any case) and a host, no white space, control characters or
// quotes, valid UTF-8, at most MAX_WEB_ADDRESS_LENGTH bytes.
bool is_web_address(std::string_view text);

}  // namespace tallomar
