// Words written into the generated completion scripts, quoted so that the
// shell reads them back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace argparse {

// For bash and zsh: the word itself when it holds only letters, digits and
// "-_./:@+,=" ("=" not first), else in single quotes ("it's" -> 'it'\''s').
std::string posixQuoted(std::string_view word);

// For fish: the same, with fish's single quotes, inside which "\" and "'"
// are escaped with a backslash.
std::string fishQuoted(std::string_view word);

}  // namespace argparse
