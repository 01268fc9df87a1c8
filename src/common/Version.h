// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's version, the CMake project's: what `corvella --version` prints and the splash
// shows.
const char* programVersion();
