#include <stdexcept>

#include "ArgumentParser/Completion.hpp"

namespace argparse {

std::string completionCandidates(const CommandDeclaration&, const std::vector<std::string>&,
                                 const EnvironmentLookup&) {
    throw std::runtime_error("not built yet");
}

}  // namespace argparse
