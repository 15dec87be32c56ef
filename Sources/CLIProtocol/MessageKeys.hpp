// The case names of the three message enumerations, in declaration order:
// the position of a name is the index of its case in the message's variant.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace morvessa {

inline constexpr std::array<std::string_view, 7> requestCaseNames = {
    "read", "list", "item", "credential", "completeItems", "status", "lock"};

inline constexpr std::array<std::string_view, 7> responseCaseNames = {
    "value", "items", "item", "status", "credential", "done", "failure"};

inline constexpr std::array<std::string_view, 9> errorCaseNames = {
    "loggedOut",     "biometricUnlockOff", "cancelled",      "notFound", "ambiguous",
    "fieldNotFound", "protectedItem",      "passwordHidden", "failed"};

// The position of `key` in `keys`, or keys.size() when it is none of them.
template <std::size_t N>
constexpr std::size_t position(const std::array<std::string_view, N>& keys, std::string_view key) {
  std::size_t i = 0;
  while (i < N && keys[i] != key) ++i;
  return i;
}

// The key of a value without a label.
inline constexpr const char* unlabelledKey = "_0";

}  // namespace morvessa
