#include "MorvessaCLI/RunEnvironment.hpp"

#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "CLIProtocol/MessageCoding.hpp"
#include "MorvessaCLI/Fail.hpp"
#include "MorvessaCLI/Parsing/EnvFile.hpp"
#include "MorvessaCLI/TerminalText.hpp"
#include "MorvessaCLI/TextFile.hpp"
#include "Unicode/Unicode.hpp"
#include "XPC/Frames.hpp"

extern char** environ;

namespace morvessa {

EnvironmentMap processEnvironment() {
    EnvironmentMap environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        size_t equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        // The first of two entries of one name is the one that getenv sees.
        environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

namespace {

// Far beyond any real env file (a program's whole environment can't pass
// 6 MiB through exec, though a file may repeat names and hold comments), and
// small enough that an endless file such as /dev/zero ends in "File too
// large" while the tool holds a few hundred MiB at most.
constexpr size_t maximumEnvFileSize = size_t{128} << 20;

}  // namespace

void applyEnvFiles(EnvironmentMap& environment, const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        std::string text;
        try {
            text = readUTF8File(path, maximumEnvFileSize);
        } catch (const std::system_error& error) {
            // The name is opened as given, byte for byte, and quoted as text.
            fail("Can't read " + shownOnStandardError(unicode::repairedUTF8(path)) + ": " + error.code().message(), 1);
        }
        EnvFile::forEachAssignment(text, [&](std::string_view name, std::string_view value) {
            environment.insert_or_assign(std::string(name), std::string(value));
        });
    }
}

bool looksLikeReference(std::string_view value) {
    const std::string prefix = std::string(ItemReference::scheme) + "://";
    // Only the first characters can match, and lower-casing maps each
    // scalar on its own: a few scalars more than the prefix has are enough,
    // and a long value is not copied whole.
    const std::string_view trimmed = unicode::trimmed(value);
    std::string lower = unicode::lowercased(unicode::scalarPrefix(trimmed, prefix.size() + 16).value_or(trimmed));
    if (!lower.starts_with(prefix)) return false;
    // The prefix must end on a character boundary: "morvessa://" followed by a
    // combining mark ends in "/" plus that mark, which is not "/". The prefix
    // and the next few scalars are enough to tell.
    auto characters = unicode::graphemes(std::string_view(lower).substr(0, prefix.size() + 16));
    size_t length = 0;
    for (size_t i = 0; i < characters.size() && length < prefix.size(); ++i) length += characters[i].size();
    return length == prefix.size();
}

void resolveReferences(EnvironmentMap& environment, const ReferenceReader& read) {
    // Keyed by the raw value: values that differ in any character, blanks
    // included, are read separately.
    std::unordered_map<std::string, std::string> resolved;
    for (auto& [name, value] : environment) {
        if (!looksLikeReference(value)) continue;
        // An inherited value may hold bytes that are not UTF-8; the reference
        // is read as text, each ill-formed sequence as U+FFFD, so that the
        // agent is asked for an item and field it can match.
        const std::string repaired = unicode::isValidUTF8(value) ? std::string() : unicode::repairedUTF8(value);
        auto reference = ItemReference::parse(unicode::trimmed(repaired.empty() ? std::string_view(value) : repaired));
        if (!reference) fail(shownOnStandardError(name) + " isn't a valid reference: " + shownOnStandardError(value), 64);
        // A request that can't fit one frame can't reach the agent: it is not
        // built, so that a value of any length costs no more than its text.
        // Escapes only lengthen the item and field once written.
        static const std::size_t requestFrame = encode(AgentRequest::read("", "")).size();
        if (reference->item.size() + reference->field.size() > xpc::maxFrameLength - requestFrame)
            fail(shownOnStandardError(name) + "'s reference is too long to ask Morvessa about.", 1);
        auto cached = resolved.find(value);
        if (cached == resolved.end()) {
            std::string text = read(*reference);
            if (text.find('\0') != std::string::npos)
                fail(shownOnStandardError(name) +
                         "'s value holds a NUL character, which an environment variable can't carry.",
                     1);
            cached = resolved.emplace(value, std::move(text)).first;
        }
        value = cached->second;
    }
}

void installEnvironment(const EnvironmentMap& environment) {
    // Live for the rest of the process, as the copies that setenv makes do:
    // never destroyed, since the environment is read until the very end.
    static auto& entries = *new std::vector<std::string>;
    static auto& pointers = *new std::vector<char*>;

    std::vector<std::string> next;
    std::unordered_set<std::string_view> placed;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        size_t equals = text.find('=');
        auto found = equals == std::string_view::npos ? environment.end()
                                                       : environment.find(std::string(text.substr(0, equals)));
        // Only the first entry of a name gets the new value, as with setenv.
        if (found != environment.end() && placed.insert(found->first).second)
            next.push_back(found->first + "=" + found->second);
        else
            next.emplace_back(text);
    }
    for (const auto& [name, value] : environment) {
        bool settable = !name.empty() && name.find_first_of(std::string_view("=\0", 2)) == std::string::npos;
        if (settable && !placed.contains(name)) next.push_back(name + "=" + value);
    }

    entries = std::move(next);
    pointers.clear();
    for (auto& entry : entries) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    environ = pointers.data();
}

}  // namespace morvessa
