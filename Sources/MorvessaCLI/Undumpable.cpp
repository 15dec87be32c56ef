/*
 * Makes the process undumpable through prctl. The static initializer runs it only on the first
 * call.
 */
#include "MorvessaCLI/Undumpable.hpp"

#include <sys/prctl.h>

namespace morvessa {

void becomeUndumpable() {
    static const bool undumpable = [] { return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0; }();
    (void)undumpable;
}

}  // namespace morvessa
