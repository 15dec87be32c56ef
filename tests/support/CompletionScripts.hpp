// The completion scripts of the real binary, generated into a directory as
// morvessa.bash, morvessa.zsh and morvessa.fish, for shells to load.
//
//   ASSERT_NO_FATAL_FAILURE(testsupport::writeCompletionScripts(dir));
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileText.hpp"
#include "Subprocess.hpp"

namespace testsupport {

inline void writeCompletionScripts(const std::filesystem::path& directory) {
    for (const std::string shell : {"bash", "zsh", "fish"}) {
        const ProcessResult script = runProcess(MORVESSA_BIN, {"--generate-completion-script", shell});
        ASSERT_EQ(script.status, 0) << script.err;
        writeFile(directory / ("morvessa." + shell), script.out);
    }
}

}  // namespace testsupport
