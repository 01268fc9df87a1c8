// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "store/FileSystem.h"

// Stands every path on the file system `probe` says, for the life of the object; the real probe
// is back afterwards.
class ScopedFileSystemProbe {
public:
    explicit ScopedFileSystemProbe(FileSystemProbe probe) { setFileSystemProbe(std::move(probe)); }
    ~ScopedFileSystemProbe() { setFileSystemProbe({}); }
    ScopedFileSystemProbe(const ScopedFileSystemProbe&) = delete;
    ScopedFileSystemProbe& operator=(const ScopedFileSystemProbe&) = delete;
};
