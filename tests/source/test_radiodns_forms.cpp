/*
 * Runs a table of sample texts through four checks, for host names, service identifiers, bearer
 * URIs and web addresses, and compares each verdict with the expected one. A row carries the check
 * it belongs to, so a single loop covers them all. Many refused texts differ from an accepted one
 * in a single detail, which shows which rule refused them.
 */
#include "source/radiodns_forms.h"

#include <gtest/gtest.h>

namespace tallomar {
namespace {

// The lengths are tested at their edges: "z0123456789abcde" has 16 characters and passes, one more
// fails. The last part of an "fm:" URI needs its leading zero, so 09580 passes and 9580 does not.
TEST(RadioDnsForms, TellTheNamesOfAServiceFromOtherText) {
    const struct {
        // A plain function pointer, so a check can join the table only while it takes one
        // string_view and returns bool.
        bool (*check)(std::string_view);
        const char* text;
        bool valid;
    } cases[] = {
        {is_host_name, "radio.example.org", true},
        {is_host_name, "Radio-1.Example.ORG", true},
        {is_host_name, "radio", false},
        {is_host_name, "-radio.example.org", false},
        {is_host_name, "radio..org", false},
        {is_host_name, "radio.example.org.", false},
        {is_host_name, "radio_1.example.org", false},
        {is_host_name, "https://radio.example.org", false},
        {is_host_name, "радио.bg", false},
        {is_service_identifier, "zelmora", true},
        {is_service_identifier, "z0123456789abcde", true},
        {is_service_identifier, "z0123456789abcdef", false},  // 17
        {is_service_identifier, "", false},
        {is_service_identifier, "Zelmora", false},
        {is_service_identifier, "zel-mora", false},
        {is_bearer_uri, "dab:2e1.1234.5678.0", true},
        {is_bearer_uri, "dab:2E1.C0DE.E1C01234.00A", true},
        {is_bearer_uri, "dab:2e1.1234.5678", false},
        {is_bearer_uri, "dab:2e1.1234.567.0", false},
        {is_bearer_uri, "dab:2g1.1234.5678.0", false},
        {is_bearer_uri, "fm:2e1.1234.09580", true},
        {is_bearer_uri, "fm:2e1.1234.9580", false},
        {is_bearer_uri, "fm:2e1.12345.09580", false},
        {is_bearer_uri, "fm:2e1.1234.0958a", false},
        {is_bearer_uri, "https://stream.example.org/live.mp3", true},
        {is_bearer_uri, "http://10.0.0.5:8000/", true},
        {is_bearer_uri, "http://", false},
        {is_bearer_uri, "http://stream example.org/", false},
        {is_bearer_uri, "ftp://stream.example.org/", false},
        {is_web_address, "https://radio.example.org", true},
        {is_web_address, "https:///guide", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.check(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace tallomar
