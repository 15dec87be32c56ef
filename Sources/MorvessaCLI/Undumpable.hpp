// Keeping what the tool reads out of core dumps and away from other
// processes of the user.
#pragma once

namespace morvessa {

// From the first call on, the process writes no core dump and no other
// process of the user may attach to it (as ssh-agent and gpg-agent do). A
// command calls it before it reads anything that may hold a secret: git's
// description, an env file, an answer of the agent. A program that `run`
// starts is dumpable again, as exec makes it. Later calls cost nothing.
void becomeUndumpable();

}  // namespace morvessa
