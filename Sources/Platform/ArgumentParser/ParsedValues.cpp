/*
 * Keeps each declared field's values in command-line order as the reader declares and adds them.
 * The accessors differ only in which value they pick from that list. Every accessor goes through
 * find, so an undeclared field throws instead of reading as absent.
 */
#include "ArgumentParser/ParsedValues.hpp"

#include <stdexcept>

namespace argparse {

const std::vector<std::string>& ParsedValues::find(std::string_view field) const {
    auto it = values_.find(field);
    if (it == values_.end())
        throw std::logic_error("no argument declared with the field name '" + std::string(field) + "'");
    return it->second;
}

bool ParsedValues::flag(std::string_view field) const { return !find(field).empty(); }

std::optional<std::string> ParsedValues::option(std::string_view field) const {
    const auto& v = find(field);
    if (v.empty()) return std::nullopt;
    return v.back();
}

std::string ParsedValues::positional(std::string_view field) const {
    const auto& v = find(field);
    // A required positional that was never filled gives an empty string rather than throwing.
    return v.empty() ? std::string() : v.front();
}

std::optional<std::string> ParsedValues::optionalPositional(std::string_view field) const {
    const auto& v = find(field);
    if (v.empty()) return std::nullopt;
    return v.front();
}

std::vector<std::string> ParsedValues::all(std::string_view field) const { return find(field); }

// operator[] inserts an empty list, so a field that is declared but never given reads as absent
// instead of throwing.
void ParsedValues::declare(const std::string& field) { values_[field]; }

void ParsedValues::add(const std::string& field, std::string value) {
    values_[field].push_back(std::move(value));
}

// Unlike the accessors, has answers false for an undeclared field instead of throwing.
bool ParsedValues::has(std::string_view field) const {
    auto it = values_.find(field);
    return it != values_.end() && !it->second.empty();
}

}  // namespace argparse
