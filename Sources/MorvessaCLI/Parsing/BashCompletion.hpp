// Item names turned into words that bash can offer as completions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvessa {

struct BashCompletion {
    BashCompletion() = delete;

    // The word to offer bash for an item name: every user-perceived character
    // that is not a letter or a number gets one backslash before it. A name
    // holding a control or format scalar (Cc, Cf) is not offered: nothing.
    static std::optional<std::string> word(std::string_view name);

    // The same word, found character by character with the Unicode data for
    // any text. word() takes a shortcut for names in plain ASCII and gives
    // what this gives.
    static std::optional<std::string> wordByCharacters(std::string_view name);
};

}  // namespace morvessa
