/*
 * Pins the exact text `jsonText` makes from an nlohmann::json value: two-space indentation, keys
 * sorted at every depth, and no trailing newline. UTF-8 is written as raw bytes, and only quotes,
 * control characters and NUL are escaped, with "/" left alone. Invalid UTF-8 raises the library's
 * `type_error` instead of producing output.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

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
    // The length 21 covers three bytes from the first literal and eighteen from the second,
    // through the final "d", so the embedded NUL stays in the string.
    nlohmann::json value = std::string("K\xC3\xBC" "che \"tab\"\t/nul\0end", 21);
    EXPECT_EQ(jsonText(value), "\"K\xC3\xBC" "che \\\"tab\\\"\\t/nul\\u0000end\"");
    EXPECT_EQ(jsonText(nlohmann::json::array()), "[]");
}

TEST(JSONText, InvalidUTF8IsAnErrorNotGarbage) {
    EXPECT_THROW(jsonText(nlohmann::json(std::string("\xFF"))), nlohmann::json::type_error);
}

}  // namespace
