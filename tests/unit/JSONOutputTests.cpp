#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "CLIProtocol/RecordJSON.hpp"
#include "MorvessaCLI/JSONOutput.hpp"

using namespace morvessa;

namespace {

TEST(JSONText, PrettyPrintedWithSortedKeysAtEveryLevel) {
    nlohmann::json value = nlohmann::json::parse(
        R"({"summary": {"name": "a/b", "kind": "login", "id": "X"},
            "fields": [{"value": "https://example.com/", "name": "uri", "isSecret": false}]})");
    EXPECT_EQ(jsonText(value),
              "{\n"
              "  \"fields\": [\n"
              "    {\n"
              "      \"isSecret\": false,\n"
              "      \"name\": \"uri\",\n"
              "      \"value\": \"https://example.com/\"\n"
              "    }\n"
              "  ],\n"
              "  \"summary\": {\n"
              "    \"id\": \"X\",\n"
              "    \"kind\": \"login\",\n"
              "    \"name\": \"a/b\"\n"
              "  }\n"
              "}");
}

TEST(JSONText, TextIsWrittenAsUTF8WithOnlyTheNecessaryEscapes) {
    nlohmann::json value = std::string("K\xC3\xBC" "che \"tab\"\t/nul\0end", 21);
    EXPECT_EQ(jsonText(value), "\"K\xC3\xBC" "che \\\"tab\\\"\\t/nul\\u0000end\"");
    EXPECT_EQ(jsonText(nlohmann::json::array()), "[]");
}

TEST(JSONText, InvalidUTF8IsAnErrorNotGarbage) {
    EXPECT_THROW(jsonText(nlohmann::json(std::string("\xFF"))), nlohmann::json::type_error);
}

TEST(JSONText, ItemListIsWrittenAsItsJSONTreeWouldBe) {
    // The listing is written straight from the records; it must give the
    // tree writer's bytes for every ASCII character, text beyond ASCII, and
    // with and without a user name.
    std::string everyASCII;
    for (int c = 0; c < 0x80; ++c) everyASCII += static_cast<char>(c);
    const UUID id = *UUID::fromString("6F0A1C4E-2B7D-4E58-9A31-0C5D8E7F1A2B");
    const std::vector<std::vector<ItemSummary>> lists = {
        {},
        {ItemSummary(id, "Work", ItemKind::login)},
        {ItemSummary(id, everyASCII, ItemKind::note, everyASCII), ItemSummary(id, "", ItemKind::card, ""),
         ItemSummary(id, "K\xC3\xBC" "che \"/\" \xF0\x9F\x94\x91", ItemKind::sshKey, "j\xC3\xB6\n")},
    };
    for (const auto& items : lists) EXPECT_EQ(jsonText(items), jsonText(nlohmann::json(items)));
    const std::vector<ItemSummary> invalid = {ItemSummary(id, "ok", ItemKind::login, std::string("\xFF"))};
    EXPECT_THROW(jsonText(invalid), nlohmann::json::type_error);
}

}  // namespace
