// Reads parts of the project's README.md (or of another markdown file of the
// source tree), so that tests check what it tells users rather than a copy of it.
//
//   auto rows = readme::table("Exit statuses");
//   auto lines = readme::firstCodeBlock("On Linux");
//   auto blocks = readme::codeBlocks("git and ssh");
//   auto script = readme::scriptAgainstBuild(lines, MORVESSA_BUILD_DIR);
#pragma once

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace readme {

// The lines of the section under the heading "## <heading>", up to the next
// heading of that level or above. `markdown` is a path from the top of the
// source tree.
inline std::vector<std::string> section(const std::string& heading, const std::string& markdown = "README.md") {
    std::ifstream file(std::string(MORVESSA_SOURCE_DIR) + "/" + markdown);
    if (!file) throw std::runtime_error(markdown + " can't be read");
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("# ") || line.starts_with("## ")) {
            if (inside) break;
            inside = line == "## " + heading;
            continue;
        }
        if (inside) lines.push_back(line);
    }
    if (!inside) throw std::runtime_error(markdown + " has no section \"" + heading + "\"");
    return lines;
}

// The lines of the section's first indented code block, without the indent.
inline std::vector<std::string> firstCodeBlock(const std::string& heading, const std::string& markdown = "README.md") {
    std::vector<std::string> block;
    for (const auto& line : section(heading, markdown)) {
        if (line.starts_with("    ")) {
            block.push_back(line.substr(4));
        } else if (!block.empty()) {
            break;
        }
    }
    return block;
}

// Every indented code block of the section, in order, each as its lines
// without the indent.
inline std::vector<std::vector<std::string>> codeBlocks(const std::string& heading) {
    std::vector<std::vector<std::string>> blocks;
    bool inBlock = false;
    for (const auto& line : section(heading)) {
        if (line.starts_with("    ")) {
            if (!inBlock) blocks.emplace_back();
            blocks.back().push_back(line.substr(4));
            inBlock = true;
        } else if (!line.empty()) {
            inBlock = false;
        }
    }
    return blocks;
}

// The body rows of the section's first table, each as its cells, trimmed.
inline std::vector<std::vector<std::string>> table(const std::string& heading) {
    const auto trimmed = [](const std::string& text) {
        const auto begin = text.find_first_not_of(' ');
        return begin == std::string::npos ? std::string() : text.substr(begin, text.find_last_not_of(' ') - begin + 1);
    };
    std::vector<std::vector<std::string>> rows;
    bool header = true;
    for (const auto& line : section(heading)) {
        if (!line.starts_with("|")) {
            if (!rows.empty() || !header) break;
            continue;
        }
        if (header) {  // the header line and the line of dashes below it
            header = line.find("---") == std::string::npos;
            continue;
        }
        std::vector<std::string> cells;
        std::istringstream parts(line.substr(1, line.rfind('|') - 1));
        for (std::string cell; std::getline(parts, cell, '|');) cells.push_back(trimmed(cell));
        rows.push_back(cells);
    }
    return rows;
}

// The build folder that README.md's own build, the first line of its "On
// Linux" example, names ("build-tool").
inline std::string buildFolder() {
    const std::vector<std::string> lines = firstCodeBlock("On Linux");
    if (lines.empty() || !lines.front().starts_with("cmake ")) throw std::runtime_error("the example does not start with its build");
    std::smatch folder;
    if (!std::regex_search(lines.front(), folder, std::regex(R"( -B ([^ ]+))")))
        throw std::runtime_error("the example's build line names no build folder: " + lines.front());
    return folder[1].str();
}

// `lines` as a script to run from the top of the source tree against the
// build in `buildDir`: without their build lines, and with README.md's build
// folder, relative or under $PWD, replaced by `buildDir`.
inline std::string scriptAgainstBuild(const std::vector<std::string>& lines, const std::string& buildDir) {
    const std::string folder = buildFolder() + "/", to = buildDir + "/";
    std::string script;
    for (std::string line : lines) {
        if (line.starts_with("cmake ")) continue;
        for (const std::string& from : {"$PWD/" + folder, folder})
            for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
                line.replace(at, from.size(), to);
        script += line + "\n";
    }
    return script;
}

}  // namespace readme
