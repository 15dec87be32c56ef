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

std::vector<std::string> itemCandidates(const std::vector<std::string>& names, std::string_view prefix, bool forBash) {
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (!itemNameMatches(name, prefix)) continue;
        if (!forBash) {
            out.push_back(name);
        } else if (auto word = BashCompletion::word(name)) {
            out.push_back(std::move(*word));
        }
    }
    return out;
}

std::vector<std::string> completeItems(const argparse::CompletionRequest& request) {
    std::vector<std::string> names;
    try {
        AgentResponse answer = AgentClient::send(AgentRequest::completeItems());
        const AgentResponse::Items* items = answer.getIf<AgentResponse::Items>();
        if (!items) return {};
        for (const ItemSummary& summary : items->items) names.push_back(summary.name);
    } catch (...) {
        // An agent that is off, slow or garbled offers nothing.
        return {};
    }
    const bool forBash = argparse::askingShell().shell == argparse::CompletionShell::bash;
    return itemCandidates(names, request.prefix, forBash);
}

}  // namespace morvessa
