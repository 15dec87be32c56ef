/*
 * Writes one vault value through writeUnbuffered, adding a line feed only when standard output is
 * a terminal.
 */
#include "MorvessaCLI/ValueOutput.hpp"

#include <unistd.h>

#include "MorvessaCLI/StandardOutput.hpp"

namespace morvessa {

void writeValue(std::string_view value) {
    if (::isatty(STDOUT_FILENO) == 1) {
        // The value and the line feed are joined first, so they go out as one block.
        std::string line(value);
        line.push_back('\n');
        writeUnbuffered(line);
    } else {
        writeUnbuffered(value);
    }
}

}  // namespace morvessa
