// Field names that most items have, offered when completing the field word of
// `get`. A completion aid only: `get` sends whatever field name it is given.
#pragma once

#include <array>
#include <string_view>

namespace morvessa::Fields {

inline constexpr std::array<std::string_view, 14> common = {
    "username", "password", "totp",       "uri",         "notes",
    "number",   "code",     "expiry",     "cardholder",  "email",
    "phone",    "private-key", "public-key", "fingerprint",
};

}  // namespace morvessa::Fields
