// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Version.h"

// The macro comes from the build, so the returned string is static and never freed.
const char* programVersion() {
    return CORVELLA_VERSION;
}
