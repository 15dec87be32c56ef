#include "MorvessaCLI/RunEnvironment.hpp"

#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "CLIProtocol/MessageCoding.hpp"
#include "MorvessaCLI/ExitStatus.hpp"
#include "MorvessaCLI/Fail.hpp"
#include "MorvessaCLI/Parsing/EnvFile.hpp"
#include "MorvessaCLI/TextFile.hpp"
#include "Unicode/Unicode.hpp"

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
            fail("Can't read " + unicode::repairedUTF8(path) + ": " + error.code().message(), exitStatus::failure);
        }
        EnvFile::forEachAssignment(text, [&](std::string_view name, std::string_view value) {
            environment.insert_or_assign(std::string(name), std::string(value));
        });
    }
}

bool looksLikeReference(std::string_view value) { return ItemReference::hasScheme(unicode::trimmed(value)); }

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
        if (!reference) fail(name + " isn't a valid reference: " + value, exitStatus::usage);
        auto cached = resolved.find(value);
        if (cached == resolved.end()) {
            const AgentRequest request = AgentRequest::read(std::move(reference->item), std::move(reference->field));
            // A request that can't fit one frame as sent can't reach the agent.
            std::optional<std::string> encoded = encodeWithinOneFrame(request);
            if (!encoded) fail(name + "'s reference is too long to ask Morvessa about.", exitStatus::failure);
            std::string text = read(request, std::move(*encoded));
            if (text.find('\0') != std::string::npos)
                fail(name + "'s value holds a NUL character, which an environment variable can't carry.",
                     exitStatus::failure);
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
