// The format of env files: one KEY=value assignment per line, with comment
// lines, an optional "export " and quoted values. Parsing is a pure function of
// the text; reading the file and applying the assignments belong to `run`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvessa::EnvFile {

struct Assignment {
    std::string name;
    std::string value;

    bool operator==(const Assignment&) const = default;
};

// The assignments of one file's text (UTF-8), in the order of their lines,
// duplicates kept: applied in order, the last one of a name decides. Lines that
// fit no rule are passed over; parsing cannot fail.
std::vector<Assignment> parse(std::string_view text);

// The same assignments in the same order, handed to `visit` one at a time
// without building a list, so that a large file costs no memory beyond its text.
// The views are valid only during the call.
void forEachAssignment(std::string_view text,
                       const std::function<void(std::string_view name, std::string_view value)>& visit);

}  // namespace morvessa::EnvFile
