#include "MorvessaCLI/RunEnvironment.hpp"

#include <algorithm>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "CLIProtocol/MessageCoding.hpp"
#include "MorvessaCLI/ExitStatus.hpp"
#include "MorvessaCLI/Fail.hpp"
#include "MorvessaCLI/Parsing/EnvFile.hpp"
#include "MorvessaCLI/TextFile.hpp"
#include "Unicode/Unicode.hpp"

#include <unistd.h>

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

// The room that exec gives a program's arguments and environment, as Linux
// counts it: every string with its NUL and a pointer to it.
struct ExecRoom {
    std::size_t total;      // all the strings
    std::size_t oneString;  // one string
};

ExecRoom execRoom() {
    // A quarter of the stack limit, at least 128 KiB (sysconf's figure), and
    // never more than 6 MiB whatever the stack limit (Linux 4.13 and later).
    // One string may take 32 pages.
    constexpr std::size_t mostEver = std::size_t{6} << 20;
    const long total = ::sysconf(_SC_ARG_MAX);
    const long page = ::sysconf(_SC_PAGESIZE);
    return {total > 0 ? std::min(static_cast<std::size_t>(total), mostEver) : mostEver,
            32 * static_cast<std::size_t>(page > 0 ? page : 4096)};
}

std::size_t stringCost(std::size_t length) { return length + 1 + sizeof(char*); }

// A name that installEnvironment sets.
bool settable(std::string_view name) {
    return !name.empty() && name.find_first_of(std::string_view("=\0", 2)) == std::string_view::npos;
}

[[noreturn]] void failBeyondExec(const ExecRoom& room) {
    fail("The variables and the command are too large to start a program with: the system's limit for "
         "arguments and environment is " + std::to_string(room.total) + " bytes.",
         exitStatus::failure);
}

std::size_t commandCost(const std::vector<std::string>& command) {
    std::size_t cost = 0;
    for (const auto& word : command) cost += stringCost(word.size());
    return cost;
}

}  // namespace

void refuseEnvironmentBeyondExec(const EnvironmentMap& environment, const std::vector<std::string>& command) {
    const ExecRoom room = execRoom();
    std::size_t cost = commandCost(command);
    for (const auto& [name, value] : environment) {
        if (!settable(name)) continue;
        const std::size_t length = name.size() + 1 + (looksLikeReference(value) ? 0 : value.size());
        if (length + 1 > room.oneString)
            fail(name +
                     "'s value is too long to start a program with: the system's limit for one variable is " +
                     std::to_string(room.oneString) + " bytes.",
                 exitStatus::failure);
        cost += stringCost(length);
    }
    if (cost > room.total) failBeyondExec(room);
}

void applyEnvFiles(EnvironmentMap& environment, const std::vector<std::string>& paths,
                   const std::vector<std::string>& command) {
    // Variables are never taken away and each takes at least its name, "="
    // and NUL, whatever its value ends up being: once that passes the limit
    // nothing can fit any more.
    const ExecRoom room = execRoom();
    std::size_t leastCost = commandCost(command);
    for (const auto& entry : environment)
        if (settable(entry.first)) leastCost += stringCost(entry.first.size() + 1);
    for (const auto& path : paths) {
        std::string text;
        try {
            text = readUTF8File(path, maximumEnvFileSize);
        } catch (const std::system_error& error) {
            // The name is opened as given, byte for byte, and quoted as text.
            fail("Can't read " + unicode::repairedUTF8(path) + ": " + error.code().message(),
                 exitStatus::failure);
        }
        EnvFile::forEachAssignment(text, [&](std::string_view name, std::string_view value) {
            if (environment.insert_or_assign(std::string(name), std::string(value)).second && settable(name)) {
                leastCost += stringCost(name.size() + 1);
                if (leastCost > room.total) failBeyondExec(room);
            }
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
        if (!reference)
            fail(name + " isn't a valid reference: " + value,
                 exitStatus::usage);
        auto cached = resolved.find(value);
        if (cached == resolved.end()) {
            const AgentRequest request = AgentRequest::read(std::move(reference->item), std::move(reference->field));
            // A request that can't fit one frame as sent can't reach the agent.
            std::optional<std::string> encoded = encodeWithinOneFrame(request);
            if (!encoded)
                fail(name + "'s reference is too long to ask Morvessa about.",
                     exitStatus::failure);
            std::string text = read(request, std::move(*encoded));
            if (text.find('\0') != std::string::npos)
                fail(name +
                         "'s value holds a NUL character, which an environment variable can't carry.",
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
        if (settable(name) && !placed.contains(name)) next.push_back(name + "=" + value);
    }

    entries = std::move(next);
    pointers.clear();
    for (auto& entry : entries) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
    environ = pointers.data();
}

}  // namespace morvessa
