// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFileDevice>
#include <QString>

// Files and folders the program creates are readable and writable by their owner only: they hold
// patient data, and the machine may have other accounts. Files and folders that already exist
// keep the permissions their owner gave them.
namespace owneronly {

inline constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kFolder = kFile | QFileDevice::ExeOwner;

// Creates an empty owner-only file; false when the path exists (a link included) or the file
// cannot be made, with the reason (in Italian, without the path) in `error`.
bool createFile(const QString& path, QString* error = nullptr);

// Creates the folder and its missing parents owner-only; a folder that exists is left as it is.
// Whether the folder exists afterwards.
bool ensureFolder(const QString& path);

} // namespace owneronly
