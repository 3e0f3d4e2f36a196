/*
 * Builds the schema.org description of a station and its programs, parses the text back as JSON
 * and compares the graph node by node. The nodes come in a fixed order: station, broadcast
 * service, list of programs. Entries supply title and description, and the cards, looked up by
 * event id, add address and picture where there are any.
 */
#include "public/structured_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tallomar {
namespace {

ProgramEntry entry(std::string id, std::string title, std::string description = "") {
    return ProgramEntry{std::move(id), std::move(title), std::move(description), "#4EA3FF", "2025-01-06T20:00:00",
                        "2025-01-06T23:00:00", "Monday", "20:00", "23:00"};
}

// Only program "7" has a card, so "9" shows what is written without one.
PublishedCards hosted_cards() {
    PublishedCards cards;
    PublishedCard card;
    card.slug = "7";
    card.url = "https://radio.example/night";
    card.image = "images/7.png";
    cards.programs.emplace("7", card);
    return cards;
}

TEST(StructuredData, DescribesTheStationAndEachProgramOnceAsJson) {
    PublishedCards cards = hosted_cards();
    cards.station.site_url = "https://radio.example/guide/";
    cards.station.logo = "images/_logo.png";
    const std::vector<ProgramEntry> programs = {entry("7", "Night </script>", "Late & slow"), entry("7", "Night </script>"),
                                                entry("9", "Morning")};
    const std::string text = structured_data_json({"Tom & Jerry's <FM>", "T", "Europe/Sofia"}, programs, cards);
    // The signs that matter in HTML must be written as JSON escapes, so the text can stand inside
    // a script element; parsing gives them back.
    for (const char raw : {'<', '>', '&', '\''}) EXPECT_EQ(text.find(raw), std::string::npos) << raw;
    const nlohmann::json data = nlohmann::json::parse(text);
    EXPECT_EQ(data["@context"], "https://schema.org");
    const nlohmann::json& graph = data["@graph"];
    EXPECT_EQ(graph[0], (nlohmann::json{{"@type", "RadioStation"}, {"@id", "#station"}, {"name", "Tom & Jerry's <FM>"},
                                        {"logo", "https://radio.example/guide/images/_logo.png"},
                                        {"url", "https://radio.example/guide/"}}));
    EXPECT_EQ(graph[1]["@type"], "BroadcastService");
    EXPECT_EQ(graph[1]["broadcastTimezone"], "Europe/Sofia");
    EXPECT_EQ(graph[2]["@type"], "ItemList");
    const nlohmann::json& items = graph[2]["itemListElement"];
    // Three entries but two items: the second airing of "7" adds nothing.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["position"], 1);
    EXPECT_EQ(items[0]["item"], (nlohmann::json{{"@type", "RadioSeries"}, {"name", "Night </script>"},
                                                {"description", "Late & slow"},
                                                {"image", "https://radio.example/guide/images/7.png"},
                                                {"url", "https://radio.example/night"}}));
    // Empty texts and missing addresses are left out as keys, not written as empty strings.
    EXPECT_EQ(items[1]["item"], (nlohmann::json{{"@type", "RadioSeries"}, {"name", "Morning"}}));
}

}  // namespace
}  // namespace tallomar
