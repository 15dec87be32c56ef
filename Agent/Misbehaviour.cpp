/*
 * Parses test rules into a table keyed by case name, optionally followed by #N, and picks the rule
 * for each incoming request. add splits a rule at its first '=' and parseMode reads the mode part.
 * forRequest counts requests per case under a mutex, so the numbering that #N matches stays
 * consistent across connection threads.
 */
#include "Misbehaviour.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

namespace agent {

namespace {

std::optional<Misbehaviour> parseMode(std::string_view text) {
    using Mode = Misbehaviour::Mode;
    // The mode is a placeholder until a case below sets it; text keeps the whole mode string for
    // the log.
    Misbehaviour m{Mode::never, 0, {}, std::string(text)};
    std::string_view name = text.substr(0, text.find(':'));
    // The argument is everything after the first ':', and it is empty when there is no colon, as
    // in "never".
    std::string_view argument = name.size() < text.size() ? text.substr(name.size() + 1) : std::string_view();
    if (name == "late") {
        auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), m.milliseconds);
        // The whole argument must be a non-negative integer: "late:250" passes, while "late",
        // "late:2x" and "late:-1" fail.
        if (error != std::errc() || end != argument.data() + argument.size() || m.milliseconds < 0) {
            return std::nullopt;
        }
        m.mode = Mode::late;
        return m;
    }
    // The colon is required but RAW may be empty, so "reply:" answers with empty reply bytes.
    if (name == "reply" && name.size() < text.size()) {
        m.mode = Mode::reply;
        m.raw = std::string(argument);
        return m;
    }
    if (name == "reply-file" && !argument.empty()) {
        // Read once, when the rule is given: a test's file may be gone by
        // the time a request comes.
        std::ifstream file{std::string(argument), std::ios::binary};
        if (!file) return std::nullopt;
        std::ostringstream bytes;
        bytes << file.rdbuf();
        m.mode = Mode::reply;
        m.raw = std::move(bytes).str();
        return m;
    }
    // A plain mode takes no argument, so "never:5" is refused.
    if (name.size() != text.size()) return std::nullopt;
    static const std::map<std::string_view, Mode> plain = {
        {"never", Mode::never},         {"garbage", Mode::garbage}, {"empty", Mode::empty},
        {"close", Mode::close},         {"truncated", Mode::truncated}, {"drip", Mode::drip},
        {"twice", Mode::twice},         {"oversize", Mode::oversize},
    };
    auto it = plain.find(name);
    if (it == plain.end()) return std::nullopt;
    m.mode = it->second;
    return m;
}

}  // namespace

bool MisbehaviourTable::add(std::string_view rule) {
    auto equals = rule.find('=');
    // The rule is split at the first '=', so RAW may itself contain '='; an empty CASE is refused.
    if (equals == std::string_view::npos || equals == 0) return false;
    auto mode = parseMode(rule.substr(equals + 1));
    if (!mode) return false;
    // A later rule for the same key replaces the earlier one.
    rules_.insert_or_assign(std::string(rule.substr(0, equals)), std::move(*mode));
    return true;
}

const Misbehaviour* MisbehaviourTable::forRequest(std::string_view caseName) {
    int number = 0;
    {
        std::lock_guard<std::mutex> hold(countsLock_);
        // The count grows even when no rule applies, so "read#3" means the third read overall.
        number = ++counts_[std::string(caseName)];
    }
    // The most specific rule is tried first: the numbered rule, then the case, then "*".
    if (auto it = rules_.find(std::string(caseName) + "#" + std::to_string(number)); it != rules_.end())
        return &it->second;
    if (auto it = rules_.find(caseName); it != rules_.end()) return &it->second;
    if (auto it = rules_.find("*"); it != rules_.end()) return &it->second;
    return nullptr;
}

}  // namespace agent
