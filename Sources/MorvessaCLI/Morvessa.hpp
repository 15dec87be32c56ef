// The root command `morvessa` and the entry of the command-line library.
#pragma once

#include <string>

#include "ArgumentParser/CommandDeclaration.hpp"

namespace morvessa {

struct Morvessa {
    // The root configuration with its nine subcommands, built once at first
    // use and kept for the life of the process.
    static const argparse::CommandDeclaration& configuration();

    // The version text of the root command (empty: no --version option).
    static std::string version();

    // Hands the command line, without the program path, to the argument
    // parser with this root command, and ends the process: status 0 after the
    // selected command's run returned, else the parser's or the command's own.
    [[noreturn]] static void run(int argc, char** argv);
};

}  // namespace morvessa
