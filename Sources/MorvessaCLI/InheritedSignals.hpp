// Signal handling as the process inherited it. An ignored signal and the
// signal mask survive exec, so a program that replaces the tool would inherit
// whatever the tool changed for itself (an ignored SIGPIPE above all).
#pragma once

namespace morvessa {

// Puts every signal back to the disposition the process started with
// (default, or ignored when the parent ignored it, as under nohup) and
// restores the signal mask it started with.
void restoreInheritedSignalHandling();

}  // namespace morvessa
