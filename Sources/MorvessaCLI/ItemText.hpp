// The text output of `list` and `item`. Names, user names and values are
// written without quoting; their control characters as `controls` says
// (escaped for a terminal, unchanged otherwise).
#pragma once

#include <string>

#include "CLIProtocol/AgentMessages.hpp"
#include "MorvessaCLI/TerminalText.hpp"

namespace morvessa {

// One `list` line: ID, kind, name and user name, separated by tabs, with a
// final line feed. Without a user name the line ends in a tab.
std::string listLine(const ItemSummary& summary, ControlCharacters controls);

// The `item` text: the header "<name> (<kind>, <ID>)", then one line
// "<field>: <value>" per field in the agent's order, a withheld value shown
// as "(hidden; use --reveal)". Every line ends in a line feed.
std::string itemText(const ItemDetail& detail, ControlCharacters controls);

}  // namespace morvessa
