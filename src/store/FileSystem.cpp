// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <cerrno>
#include <sys/vfs.h>

namespace {

// The f_type that classifyFileSystem treats as FUSE. Only for it does the probe read mountinfo,
// because this magic alone cannot tell a local FUSE mount from one that reaches another machine.
constexpr quint32 kFuseMagic = 0x65735546;

// One entry of the table classifyFileSystem scans: a statfs f_type, the name reported for it, and
// whether it counts as a network share.
struct Magic {
    quint32 magic;
    const char* name;
    bool network;
};

// From linux/magic.h and the file systems' own sources.
constexpr Magic kMagics[] = {
    {0x6969, "nfs", true},        {0x517B, "smb", true},        {0xFE534D42, "smb2", true},
    {0xFF534D42, "cifs", true},   {0x73757245, "coda", true},   {0x5346414F, "afs", true},
    {0x6B414653, "afs", true},    {0x01021997, "9p", true},     {0x00C36400, "ceph", true},
    {0x564C, "ncp", true},        {0xEF53, "ext2/3/4", false},  {0x58465342, "xfs", false},
    {0x9123683E, "btrfs", false}, {0x01021994, "tmpfs", false}, {0x794C7630, "overlay", false},
    {0x2FC12FC1, "zfs", false},   {0xF2F52010, "f2fs", false},  {0x4D44, "vfat", false},
    {0x2011BAB0, "exfat", false}, {0x5346544E, "ntfs", false},  {0x7366746E, "ntfs3", false},
};

// FUSE file systems that reach another machine; every other FUSE mount (encrypted folders,
// NTFS through fuseblk, archives) is local.
const QStringList kNetworkFuseTypes = {
    QStringLiteral("fuse.sshfs"),     QStringLiteral("fuse.gvfsd-fuse"),
    QStringLiteral("fuse.kio-fuse"),  QStringLiteral("fuse.rclone"),
    QStringLiteral("fuse.s3fs"),      QStringLiteral("fuse.glusterfs"),
    QStringLiteral("fuse.ceph-fuse"), QStringLiteral("fuse.curlftpfs"),
    QStringLiteral("fuse.smbnetfs"),  QStringLiteral("fuse.davfs"),
};

// mountinfo writes blanks, tabs, newlines and backslashes in paths as \ooo.
QByteArray unescaped(const QByteArray& field) {
    // Walks the bytes once. A backslash followed by three octal digits becomes one byte and the
    // index skips the digits; for example "\040" gives (0<<6)|(4<<3)|0 = 32, a blank. Any other
    // byte is copied as it is, including a backslash not followed by three octal digits.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Bounds-checked, so a backslash near the end of the field never reads past it.
        const auto isOctal = [&](qsizetype at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                        (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// A whole-component prefix test: "/mnt/a" holds "/mnt/a" and "/mnt/a/db" but not "/mnt/ab", and
// the root holds every absolute path. The at() call is reached only when the path is longer than
// the mount point, so its index is in range.
bool holds(const QString& mountPoint, const QString& path) {
    if (mountPoint == u"/")
        return path.startsWith(u'/');
    return path == mountPoint ||
           (path.startsWith(mountPoint) && path.at(mountPoint.size()) == u'/');
}

FileSystemKind probeFileSystem(const QString& path) {
    if (path.isEmpty())
        return {};
    // The file itself when it exists (a link leads to where its data lie), else its folder.
    QString examined = QFileInfo(path).absoluteFilePath();
    struct statfs info {};
    // A file that does not exist yet (ENOENT) is examined through its folder instead. Any other
    // failure, or a folder that also fails, yields an empty kind, which reads as local with no
    // type.
    if (::statfs(QFile::encodeName(examined).constData(), &info) != 0) {
        if (errno != ENOENT)
            return {};
        examined = QFileInfo(path).absolutePath();
        if (::statfs(QFile::encodeName(examined).constData(), &info) != 0)
            return {};
    }
    const auto magic = static_cast<quint32>(info.f_type);
    QString mountType;
    if (magic == kFuseMagic) {
        QFile mountinfo(QStringLiteral("/proc/self/mountinfo"));
        // The canonical path is matched because mountinfo lists mount points with links resolved.
        // When mountinfo cannot be opened, the type stays empty and the mount counts as a local
        // "fuse".
        if (mountinfo.open(QIODevice::ReadOnly))
            mountType = mountTypeAt(mountinfo.readAll(), QFileInfo(examined).canonicalFilePath());
    }
    return classifyFileSystem(magic, mountType);
}

// A function-local static made on first use; it stays empty until setFileSystemProbe puts a
// function in it.
FileSystemProbe& probe() {
    static FileSystemProbe current;
    return current;
}

} // namespace

FileSystemKind classifyFileSystem(quint32 magic, const QString& mountType) {
    if (magic == kFuseMagic) {
        // A FUSE mount whose type could not be found counts as local.
        if (mountType.isEmpty())
            return {false, QStringLiteral("fuse")};
        return {kNetworkFuseTypes.contains(mountType), mountType};
    }
    for (const Magic& m : kMagics)
        if (m.magic == magic)
            return {m.network, QString::fromLatin1(m.name)};
    // Unknown magics count as local and are named in eight hex digits; for example 0xabc gives
    // "0x00000abc".
    return {false, QStringLiteral("0x%1").arg(magic, 8, 16, QLatin1Char('0'))};
}

QString mountTypeAt(const QByteArray& mountinfo, const QString& absolutePath) {
    QString best;
    qsizetype bestLength = -1;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields...] - type source ...
        const QList<QByteArray> fields = line.split(' ');
        // The search starts at index 6, where the optional fields begin, and a line is used only
        // if a type follows the "-" separator.
        const qsizetype separator = fields.indexOf("-", 6);
        if (fields.size() < 6 || separator < 0 || separator + 1 >= fields.size())
            continue;
        const QString mountPoint = QFile::decodeName(unescaped(fields[4]));
        // A mount point of equal length replaces the best so far, so the later line wins when one
        // mount lies over another. With "/" on ext4 and "/home/u/remote" on fuse.sshfs, the path
        // "/home/u/remote/db" gives fuse.sshfs.
        if (mountPoint.size() < bestLength || !holds(mountPoint, absolutePath))
            continue;
        bestLength = mountPoint.size();
        best = QString::fromUtf8(unescaped(fields[separator + 1]));
    }
    return best;
}

FileSystemKind fileSystemOf(const QString& path) {
    // An empty std::function converts to false, so a replacement is used only when one is set.
    if (const FileSystemProbe& replaced = probe())
        return replaced(path);
    return probeFileSystem(path);
}

bool isOnNetworkShare(const QString& path) {
    return fileSystemOf(path).network;
}

void setFileSystemProbe(FileSystemProbe replacement) {
    probe() = std::move(replacement);
}
