// An error whose text is written for the user: when a command's run throws
// one, the parser reports "Error: " and that text. The text of any other
// error, from a library or from the runtime, is never shown; the parser
// reports an internal error in its place.
#pragma once

#include <exception>

namespace argparse {

class DescribedError : public std::exception {};

}  // namespace argparse
