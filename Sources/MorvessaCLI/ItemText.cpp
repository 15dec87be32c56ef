/*
 * Builds the plain text of `list` and `item` by concatenation. Every text from the agent passes
 * through `shown` with the caller's `controls`, while the ID and the kind's raw value are added as
 * they are.
 */
#include "MorvessaCLI/ItemText.hpp"

namespace morvessa {

std::string listLine(const ItemSummary& summary, ControlCharacters controls) {
    std::string line = summary.id.uuidString();
    line += '\t';
    line += summary.kind.rawValue();
    line += '\t';
    line += shown(summary.name, controls);
    line += '\t';
    // An absent user name adds nothing here, so a summary named "Bank" with no user name gives
    // "<ID>\t<kind>\tBank\t\n".
    line += shown(summary.username.value_or(""), controls);
    line += '\n';
    return line;
}

std::string itemText(const ItemDetail& detail, ControlCharacters controls) {
    const ItemSummary& summary = detail.summary;
    std::string text = shown(summary.name, controls);
    text += " (";
    text += summary.kind.rawValue();
    text += ", ";
    text += summary.id.uuidString();
    text += ")\n";
    for (const ItemField& field : detail.fields) {
        text += shown(field.name, controls);
        text += ": ";
        // Only a missing value is hidden: a secret that the agent released
        // is shown in full.
        text += field.value ? shown(*field.value, controls) : "(hidden; use --reveal)";
        text += '\n';
    }
    return text;
}

}  // namespace morvessa
