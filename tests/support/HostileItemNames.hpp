// Item names that a shell would act on if they reached it unescaped, for the
// completion tests of every shell. Each starts with its own letter, so that
// typing that letter selects it alone; running any of them creates a file
// named "pwned-<letter>" in the working directory.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

inline const std::vector<std::string> hostileItemNames = {
    "q'uote\"d",
    "x\\back\\slash",
    "s$(touch pwned-s)",
    "t`touch pwned-t`",
    "u;touch pwned-u",
    "w*?[ab]{c,d}~",
    "e$HOME",
    "p\xE0\xB5\x8E;touch pwned-p",  // a prepended letter takes the ";" into its character
    "k\there",                      // a tab: bash and fish are never offered it
    "n\ntouch pwned-n",             // a line feed: no shell is offered it
};

// Whether a name holds a tab or a line feed, which some shells are never offered.
inline bool holdsTab(const std::string& name) { return name.find('\t') != std::string::npos; }
inline bool holdsLineFeed(const std::string& name) { return name.find('\n') != std::string::npos; }

}  // namespace testsupport
