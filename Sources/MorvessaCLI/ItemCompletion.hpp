// Completion of item names: the shell's completion script calls the tool
// back, and the names come from the agent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ArgumentParser/CommandDeclaration.hpp"
#include "ArgumentParser/CompletionShell.hpp"

namespace morvessa {

// The item-name completion of the `item` arguments of `get` and `item`: asks
// the agent for the items (no status probe, 5 seconds at most) and returns
// the candidates for the request's prefix, escaped when bash asks. The words
// and the index are not used. Never fails and never writes anything: whatever
// goes wrong, there are no candidates.
std::vector<std::string> completeItems(const argparse::CompletionRequest& request);

// True when `name` begins with `prefix` without regard to case: both are
// lower-cased without locale and compared as whole characters under
// canonical equivalence.
bool itemNameMatches(std::string_view name, std::string_view prefix);

// The candidates offered to `shell` for `prefix` from the agent's item names:
// the names that match, in the agent's order, duplicates kept, without the
// names that hold a line feed (candidates are written one per line). For bash
// each becomes its escaped word, and names that bash cannot be offered are
// left out; fish is offered no name with a control or format character, which
// it would put on the line raw. With `asciiOnly` (the shell's charset may join
// a byte above 0x7F with the ASCII byte after it) only names of ASCII
// characters are offered.
std::vector<std::string> itemCandidates(std::vector<std::string> names, std::string_view prefix,
                                        std::optional<argparse::CompletionShell> shell, bool asciiOnly = false);

}  // namespace morvessa
