#include <gtest/gtest.h>

#include "MorvessaCLI/SSHAgentSetting.hpp"

namespace {

TEST(SSHAgentSetting, ShellAndConfigForms) {
    struct Case { std::string path, shell, config; };
    const Case cases[] = {
        {"/tmp/agent.sock", "export SSH_AUTH_SOCK='/tmp/agent.sock'\n",
         "Host *\n  IdentityAgent \"/tmp/agent.sock\"\n"},
        {"/tmp/it's/agent.sock", "export SSH_AUTH_SOCK='/tmp/it'\\''s/agent.sock'\n",
         "Host *\n  IdentityAgent \"/tmp/it's/agent.sock\"\n"},
        {"''", "export SSH_AUTH_SOCK=''\\'''\\'''\n", "Host *\n  IdentityAgent \"''\"\n"},
        {"/a b/$HOME/\\x\"y\nz", "export SSH_AUTH_SOCK='/a b/$HOME/\\x\"y\nz'\n",
         "Host *\n  IdentityAgent \"/a b/$HOME/\\x\"y\nz\"\n"},
        {"", "export SSH_AUTH_SOCK=''\n", "Host *\n  IdentityAgent \"\"\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(morvessa::sshAgentSetting(c.path, false), c.shell) << c.path;
        EXPECT_EQ(morvessa::sshAgentSetting(c.path, true), c.config) << c.path;
    }
}

}  // namespace
