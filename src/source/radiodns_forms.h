// The forms RadioDNS gives the names of a station's service: its
// authoritative domain, its service identifier and its bearer addresses.
#pragma once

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

// An "http://" or "https://" address with a host and no spaces or controls.
bool is_web_address(std::string_view text);

}  // namespace tallomar
