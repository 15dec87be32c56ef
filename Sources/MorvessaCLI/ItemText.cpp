#include "MorvessaCLI/ItemText.hpp"

namespace morvessa {

std::string listLine(const ItemSummary& summary) {
    std::string line = summary.id.uuidString();
    line += '\t';
    line += summary.kind.rawValue();
    line += '\t';
    line += summary.name;
    line += '\t';
    line += summary.username.value_or("");
    line += '\n';
    return line;
}

std::string itemText(const ItemDetail& detail) {
    const ItemSummary& summary = detail.summary;
    std::string text = summary.name;
    text += " (";
    text += summary.kind.rawValue();
    text += ", ";
    text += summary.id.uuidString();
    text += ")\n";
    for (const ItemField& field : detail.fields) {
        text += field.name;
        text += ": ";
        // Only a missing value is hidden: a secret that the agent released
        // is shown in full.
        text += field.value ? *field.value : "(hidden; use --reveal)";
        text += '\n';
    }
    return text;
}

}  // namespace morvessa
