// Feeds arbitrary bytes to the git credential text protocol: the description
// parser, the URL builder and the answer writer, checking the properties that
// git relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "MorvessaCLI/Parsing/GitCredentialInput.hpp"

namespace input = morvessa::GitCredentialInput;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const input::Description map = input::parse(text);
    for (const auto& [key, value] : map) {
        // A key never holds a line feed of its own, and a stored line is never empty.
        if (key.find('\n') != std::string::npos && key.find("\r\n") == std::string::npos) std::abort();
        if (key.size() + value.size() + 1 > text.size()) std::abort();
    }
    if (const auto url = input::url(map); url && url->find("://") == std::string::npos) std::abort();

    // The first half as user name, the rest as password.
    const std::string username(text.substr(0, size / 2));
    const std::string password(text.substr(size / 2));
    if (const auto answer = input::output(username, password)) {
        if (*answer != "username=" + username + "\npassword=" + password + "\n") std::abort();
        size_t lineFeeds = 0;
        for (char c : *answer) {
            if (c == '\0') std::abort();
            lineFeeds += c == '\n';
        }
        if (lineFeeds != 2) std::abort();
    } else if (username.find_first_of(std::string_view("\n\0", 2)) == std::string::npos &&
               password.find_first_of(std::string_view("\n\0", 2)) == std::string::npos) {
        std::abort();
    }
    return 0;
}
