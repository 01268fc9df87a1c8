// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/FileSystem.h"

#include "support/FileSystemProbe.h"
#include "support/Printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The magic number the cases use for FUSE mounts, the only kind where the mount type decides.
constexpr quint32 kFuse = 0x65735546;

// classifyFileSystem gives a name for each known magic number; an unknown one becomes eight
// lower-case hex digits, so 0xABC becomes 0x00000abc. For FUSE, only sshfs, gvfsd-fuse and rclone
// count as network among these cases; with no mount type the name is fuse.
TEST(FileSystem, MagicNumberAndFuseMountTypeDecideWhatIsANetworkShare) {
    const struct {
        quint32 magic;
        const char* mountType;
        bool network;
        const char* type;
    } cases[] = {
        {0x6969, "", true, "nfs"},
        {0x517B, "", true, "smb"},
        {0xFE534D42, "", true, "smb2"},
        {0xFF534D42, "", true, "cifs"},
        {0x73757245, "", true, "coda"},
        {0x5346414F, "", true, "afs"},
        {0x6B414653, "", true, "afs"},
        {0x01021997, "", true, "9p"},
        {0x00C36400, "", true, "ceph"},
        {kFuse, "fuse.sshfs", true, "fuse.sshfs"},
        {kFuse, "fuse.gvfsd-fuse", true, "fuse.gvfsd-fuse"},
        {kFuse, "fuse.rclone", true, "fuse.rclone"},
        {kFuse, "fuse.gocryptfs", false, "fuse.gocryptfs"},
        {kFuse, "fuse.encfs", false, "fuse.encfs"},
        {kFuse, "fuseblk", false, "fuseblk"},
        {kFuse, "fuse", false, "fuse"},
        {kFuse, "", false, "fuse"},
        // The mount type speaks only for FUSE: a local disk stays local whatever it says.
        {0xEF53, "fuse.sshfs", false, "ext2/3/4"},
        {0x6969, "ext4", true, "nfs"},
        {0x01021994, "", false, "tmpfs"},
        {0x9123683E, "", false, "btrfs"},
        {0x12345678, "", false, "0x12345678"},
        {0xABC, "", false, "0x00000abc"},
    };
    for (const auto& c : cases) {
        // The trace prints the magic in hex along with the mount type, so a failure names its
        // case.
        SCOPED_TRACE(testing::Message() << std::hex << c.magic << ' ' << c.mountType);
        const FileSystemKind kind = classifyFileSystem(c.magic, QString::fromUtf8(c.mountType));
        EXPECT_EQ(kind.network, c.network);
        EXPECT_EQ(kind.type, QString::fromUtf8(c.type));
    }
}

// mountTypeAt reads the type after the " - " separator from the line whose mount point is the
// longest one holding the path. A mount point matches only at a whole path component, so retex
// falls back to /; for a repeated point the later line wins. \040 and \134 are read as a blank and
// a backslash, a cut line is ignored, and a relative or empty path gives an empty type.
TEST(FileSystem, MountinfoGivesTheTypeOfTheLongestMountPointHoldingThePath) {
    // A nested mount listed before its parent, blanks and a backslash escaped, a mount point
    // mounted over (the later line is on top), optional fields of any number, a cut line.
    const QByteArray mountinfo =
        "42 40 0:52 / /home/studio/rete/locale rw - fuse.encfs /cifrati rw\n"
        "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "40 22 0:50 / /home/studio/rete rw,nosuid shared:20 - fuse.sshfs server:/dati rw\n"
        "41 22 0:51 / /home/studio/rete2 rw - fuse.gocryptfs /cifrato rw\n"
        "43 22 0:53 / /media/Archivio\\040Studio rw,nosuid - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "44 22 0:54 / /mnt/doppio rw - fuse.encfs a rw\n"
        "45 22 0:55 / /mnt/doppio rw - fuse.sshfs b rw\n"
        "46 22 0:56 / /mnt/back\\134slash rw master:3 propagate_from:2 - fuse.rclone r: rw\n"
        "47 22 0:57 / /srv\n";
    const struct {
        const char* path;
        const char* type;
    } cases[] = {
        {"/home/studio/rete/Corvella.mdb", "fuse.sshfs"},
        {"/home/studio/rete", "fuse.sshfs"},
        {"/home/studio/rete/locale/Corvella.mdb", "fuse.encfs"},
        {"/home/studio/rete2/Corvella.mdb", "fuse.gocryptfs"},
        {"/home/studio/retex/Corvella.mdb", "ext4"},
        {"/home/studio/Corvella.mdb", "ext4"},
        {"/media/Archivio Studio/Corvella.mdb", "fuse.gvfsd-fuse"},
        {"/media/Archivio\\040Studio/Corvella.mdb", "ext4"},
        {"/mnt/doppio/Corvella.mdb", "fuse.sshfs"},
        {"/mnt/back\\slash/Corvella.mdb", "fuse.rclone"},
        {"/srv/Corvella.mdb", "ext4"},
        {"Corvella.mdb", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mountTypeAt(mountinfo, QString::fromUtf8(c.path)), QString::fromUtf8(c.type));
    }
    // With empty mountinfo the result is a null QString.
    EXPECT_EQ(mountTypeAt("", "/home/studio/Corvella.mdb"), QString());
}

// For a file not yet made, fileSystemOf answers for the folder it would be made in; a path whose
// folder is missing, or an empty path, gives an empty type that is not network, and
// isOnNetworkShare says no.
TEST(FileSystem, TheRealProbeTellsTheFolderOfAFileNotYetMadeAndCountsTheUnreadableAsLocal) {
    QTemporaryDir dir;
    const FileSystemKind folder = fileSystemOf(dir.path());
    EXPECT_FALSE(folder.type.isEmpty());

    const QString missing = dir.path() + "/Nuovo.mdb";
    EXPECT_EQ(fileSystemOf(missing).type, folder.type) << "the folder it would be made in";
    EXPECT_EQ(fileSystemOf(missing).network, folder.network);
    QFile file(missing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(fileSystemOf(missing).type, folder.type);

    for (const QString& unreadable : {dir.path() + "/manca/Corvella.mdb", QString()}) {
        SCOPED_TRACE(unreadable.toStdString());
        const FileSystemKind kind = fileSystemOf(unreadable);
        EXPECT_FALSE(kind.network);
        EXPECT_EQ(kind.type, QString());
        EXPECT_FALSE(isOnNetworkShare(unreadable));
    }
}

// While the ScopedFileSystemProbe lives, both isOnNetworkShare and fileSystemOf go through it;
// after it is gone, the real answers come back.
TEST(FileSystem, AReplacedProbeAnswersUntilItIsRemoved) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Corvella.mdb";
    const FileSystemKind real = fileSystemOf(path);
    {
        QStringList asked;
        const ScopedFileSystemProbe share([&asked](const QString& p) {
            asked << p;
            return FileSystemKind{true, QStringLiteral("cifs")};
        });
        EXPECT_TRUE(isOnNetworkShare(path));
        EXPECT_EQ(fileSystemOf(path).type, "cifs");
        // Each of the two calls asked the probe exactly once, with the path unchanged.
        EXPECT_EQ(asked, QStringList({path, path}));
    }
    EXPECT_EQ(fileSystemOf(path).type, real.type);
    EXPECT_EQ(isOnNetworkShare(path), real.network);
}

} // namespace
