// Wrapping of help texts to the screen width.
#pragma once

#include <string>
#include <string_view>

namespace argparse {

// Breaks each line at the last blank that keeps it within `width - indent`
// characters, keeps existing line breaks, never splits a word, and puts
// `indent` blanks before every non-empty line. Empty when `width - indent`
// is below 1.
std::string wrapped(std::string_view text, long long width, long long indent = 0);

// Every line after the first indented by `indent` blanks.
std::string hangingIndent(std::string_view text, std::size_t indent);

// Number of user-perceived characters.
std::size_t characterCount(std::string_view text);

}  // namespace argparse
