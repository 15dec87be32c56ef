#include <stdexcept>

#include "ArgumentParser/Completion.hpp"

namespace argparse {

std::string completionScript(const std::string&, const CommandDeclaration&) {
    throw std::runtime_error("not built yet");
}

}  // namespace argparse
