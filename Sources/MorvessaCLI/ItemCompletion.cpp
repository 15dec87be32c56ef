#include "MorvessaCLI/ItemCompletion.hpp"

#include "ArgumentParser/CompletionShell.hpp"
#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/Parsing/BashCompletion.hpp"
#include "Unicode/Unicode.hpp"

namespace morvessa {

bool itemNameMatches(std::string_view name, std::string_view prefix) {
    if (prefix.empty()) return true;
    return unicode::hasCharacterPrefix(unicode::lowercased(name), unicode::lowercased(prefix));
}

namespace {

bool holdsControlOrFormat(std::string_view name) {
    for (char32_t c : unicode::scalars(name))
        if (unicode::isControlOrFormat(c)) return true;
    return false;
}

}  // namespace

std::vector<std::string> itemCandidates(std::vector<std::string> names, std::string_view prefix,
                                        std::optional<argparse::CompletionShell> shell, bool asciiOnly) {
    const bool forBash = shell == argparse::CompletionShell::bash;
    const bool forFish = shell == argparse::CompletionShell::fish;
    // The candidates take the places of the names, in order: a long list is
    // not held twice.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!itemNameMatches(names[i], prefix)) continue;
        // Candidates travel one per line: the pieces of a name that holds a
        // line feed would be offered as names of their own, and a shell could
        // insert one that names another item.
        if (names[i].find('\n') != std::string::npos) continue;
        if (asciiOnly && !unicode::isASCII(names[i])) continue;
        // fish puts a name on the line as it is: an escape sequence would act
        // on the terminal, a bidirectional control would show the line
        // reordered.
        if (forFish && holdsControlOrFormat(names[i])) continue;
        if (forBash) {
            std::optional<std::string> word = BashCompletion::word(names[i]);
            if (!word) continue;
            names[i] = std::move(*word);
        }
        if (kept != i) names[kept] = std::move(names[i]);
        ++kept;
    }
    names.resize(kept);
    return names;
}

std::vector<std::string> completeItems(const argparse::CompletionRequest& request) {
    try {
        std::vector<std::string> names;
        AgentResponse answer = AgentClient::send(AgentRequest::completeItems());
        auto* items = std::get_if<AgentResponse::Items>(&answer.variant);
        if (!items) return {};
        names.reserve(items->items.size());
        for (ItemSummary& summary : items->items) names.push_back(std::move(summary.name));
        bool allASCII = true;
        for (const std::string& name : names) allASCII = allASCII && unicode::isASCII(name);
        return itemCandidates(std::move(names), request.prefix, argparse::askingShell().shell,
                              !allASCII && argparse::localeCharsetJoinsASCII());
    } catch (...) {
        // An agent that is off, slow or garbled offers nothing, and so does
        // a tool that ran out of memory.
        return {};
    }
}

}  // namespace morvessa
