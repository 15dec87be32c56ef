// The values a command's validation step and run receive, found by the
// argument's field name as declared. Asking for a field that the command does
// not declare is a programming error (std::logic_error).
//
//   values.flag("json")            true when the flag was given
//   values.option("search")        the option's value, or nothing when absent
//                                  (given several times: the last one)
//   values.positional("item")      a required positional argument's word
//   values.optionalPositional(f)   an optional positional's word, or nothing
//   values.all("envFiles")         every value of a repeating argument, in
//                                  command-line order; for an argument that
//                                  takes the words after "--", those words
//   values.afterTerminator()       every word after the first "--"
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace argparse {

class ParsedValues {
public:
    bool flag(std::string_view field) const;
    std::optional<std::string> option(std::string_view field) const;
    std::string positional(std::string_view field) const;
    std::optional<std::string> optionalPositional(std::string_view field) const;
    std::vector<std::string> all(std::string_view field) const;
    const std::vector<std::string>& afterTerminator() const { return terminated_; }

    // Filled in by the reader.
    void declare(const std::string& field);
    void add(const std::string& field, std::string value);
    void setAfterTerminator(std::vector<std::string> words) { terminated_ = std::move(words); }
    bool has(std::string_view field) const;

private:
    const std::vector<std::string>& find(std::string_view field) const;
    std::map<std::string, std::vector<std::string>, std::less<>> values_;
    std::vector<std::string> terminated_;
};

}  // namespace argparse
