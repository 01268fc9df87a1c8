// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/Clock.h"

// Reads the system's local date and time anew on every call.
QDateTime Clock::now() const {
    return QDateTime::currentDateTime();
}
