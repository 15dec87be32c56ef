// An error that ends the process with a given status and prints nothing more:
// whoever throws it has already said what there was to say.
#pragma once

namespace argparse {

struct ExitCode {
    int status;
};

}  // namespace argparse
