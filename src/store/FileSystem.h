// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

// What kind of file system holds a database. SQLite's WAL needs shared memory that does not work
// across machines, and file locks on network file systems are unreliable, so a database on a
// network share is used differently and the user is warned.
struct FileSystemKind {
    bool network = false;
    // Readable name ("nfs", "cifs", "smb2", "fuse.sshfs", "ext2/3/4", "0x1234abcd"); empty when
    // the path could not be examined.
    QString type;
};

// The file system of the file at `path`, or of the folder it would be made in when it does not
// exist yet. One statfs(2); /proc/self/mountinfo is read only for FUSE. Never throws: a path that
// cannot be examined counts as local.
FileSystemKind fileSystemOf(const QString& path);
bool isOnNetworkShare(const QString& path);

// Replaces what fileSystemOf asks (tests stand a file on a share without one); an empty function
// restores the real probe. Set it before any database is opened, not while others may ask.
using FileSystemProbe = std::function<FileSystemKind(const QString& path)>;
void setFileSystemProbe(FileSystemProbe probe);

// The decision, from statfs's f_type and, for FUSE, the file system type mountinfo gives the
// mount ("fuse.sshfs"); `mountType` is not looked at for other magic numbers.
FileSystemKind classifyFileSystem(quint32 magic, const QString& mountType);

// The file system type of the mount holding `absolutePath` in /proc/self/mountinfo text: the
// mount point that is the longest whole-component prefix of the path (the later line when one is
// mounted over another). Empty when no line holds it.
QString mountTypeAt(const QByteArray& mountinfo, const QString& absolutePath);
