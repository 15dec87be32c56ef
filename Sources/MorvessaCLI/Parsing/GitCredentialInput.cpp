/*
 * Reads git's credential description, rebuilds a URL from it, and writes the username and password
 * answer that git reads back. The description is key=value lines, ended by an empty line.
 * forEachPair walks the text by grapheme, so an "=" or line feed that is part of a larger
 * character is not taken as a separator. parse collects the pairs into a Description, and url
 * needs a protocol and a host. output refuses any value that would break its line format.
 */
#include "MorvessaCLI/Parsing/GitCredentialInput.hpp"


#include "Unicode/Unicode.hpp"

namespace morvessa::GitCredentialInput {

void forEachPair(std::string_view text,
                 const std::function<void(std::string_view key, std::string_view value)>& visit) {
    // One character at a time, without a list of them: the input may be long.
    unicode::GraphemeCursor characters(text);
    // Byte offsets of the current line and of its first "=" (npos when none).
    size_t lineStart = 0;
    size_t equals = std::string_view::npos;
    for (std::string_view character = characters.next(); !character.empty(); character = characters.next()) {
        // The cursor's views point into `text`, so pointer subtraction gives the byte offset.
        const size_t offset = static_cast<size_t>(character.data() - text.data());
        if (character == "\n") {
            if (offset == lineStart) return;  // an empty line ends the description
            if (equals != std::string_view::npos)
                visit(text.substr(lineStart, equals - lineStart), text.substr(equals + 1, offset - equals - 1));
            lineStart = offset + 1;
            equals = std::string_view::npos;
        } else if (character == "=" && equals == std::string_view::npos) {
            equals = offset;
        }
    }
    // The last line, when the text does not end in a line feed.
    if (lineStart < text.size() && equals != std::string_view::npos)
        visit(text.substr(lineStart, equals - lineStart), text.substr(equals + 1));
}

Description parse(std::string_view text) {
    Description map;
    forEachPair(text, [&](std::string_view key, std::string_view value) {
        // A repeated key keeps the value of its last line.
        map.insert_or_assign(std::string(key), std::string(value));
    });
    return map;
}

std::optional<std::string> url(const Description& from) {
    const auto protocol = from.find("protocol");
    if (protocol == from.end() || protocol->second.empty()) return std::nullopt;
    const auto host = from.find("host");
    if (host == from.end() || host->second.empty()) return std::nullopt;
    std::string result = protocol->second + "://" + host->second;
    if (const auto path = from.find("path"); path != from.end()) {
        if (!path->second.starts_with('/')) result.push_back('/');
        result += path->second;
    }
    return result;
}

std::optional<std::string> output(const std::optional<std::string>& username,
                                  const std::optional<std::string>& password) {
    if (!username && !password) return std::nullopt;
    std::string answer;
    for (const auto& [label, value] : {std::pair{"username=", &username}, std::pair{"password=", &password}}) {
        if (!*value) continue;
        // A line feed or NUL in either value refuses the whole answer, not only that line.
        if ((*value)->find_first_of(std::string_view("\n\0", 2)) != std::string::npos) return std::nullopt;
        answer += label;
        answer += **value;
        answer.push_back('\n');
    }
    return answer;
}

}  // namespace morvessa::GitCredentialInput
