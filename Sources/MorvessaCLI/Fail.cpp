/*
 * Both functions write one prefixed error line, and fail also ends the command by throwing
 * argparse::ExitCode with the status.
 */
#include "MorvessaCLI/Fail.hpp"

#include "ArgumentParser/ExitCode.hpp"
#include "ArgumentParser/StandardErrorLine.hpp"

namespace morvessa {

void writeMessage(std::string_view message) { argparse::reportErrorLine("morvessa: ", message); }

void fail(std::string_view message, int status) {
    writeMessage(message);
    throw argparse::ExitCode{status};
}

}  // namespace morvessa
