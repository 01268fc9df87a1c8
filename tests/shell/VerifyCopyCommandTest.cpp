// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/CopyCipher.h"
#include "store/Database.h"
#include "support/FolderFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Runs the program with --verify-copy on a plain backup, an encrypted copy, a copy with one bit
// flipped, a wrong passphrase file, a text file and no path at all, and checks each exit status
// and a fragment of what is printed. Status 0 means the copy checks out, 1 that it fails, 2 that
// the command was misused. The sealed copy's bytes are compared before and after every run.
TEST(VerifyCopyCommand, TellsAGoodCopyFromADamagedOneWithoutTouchingIt) {
    SKIP_ON_SERVER();
    TempDatabase t;
    const QDir dir(t.folder());
    const QString plain = dir.filePath("copia.mdb");
    t.db().backupTo(plain);
    const copycipher::PracticeKey key =
        copycipher::makeKey("frase della copia", copycipher::Cost::Least);
    const QString sealed = dir.filePath("copia.cvc");
    copycipher::encrypt(plain, sealed, key);
    // Both phrase files end in a newline while the key was made from the bare phrase, so the good
    // case passes only if that trailing line end is not counted.
    folderfiles::put(dir.filePath("frase"), "frase della copia\n");
    folderfiles::put(dir.filePath("sbagliata"), "un'altra frase\n");
    QByteArray changed = folderfiles::bytesOf(sealed);
    // XOR with 0x10 flips one bit forty bytes before the end and keeps the size unchanged, so only
    // a check of the content can notice it.
    changed[changed.size() - 40] = char(changed[changed.size() - 40] ^ 0x10);
    folderfiles::put(dir.filePath("alterata.cvc"), changed);
    folderfiles::put(dir.filePath("testo.mdb"), "non sono un database");
    const QByteArray before = folderfiles::bytesOf(sealed);

    // Without --passphrase-file an encrypted copy still exits 0, and the message then speaks of
    // its structure only.
    const struct {
        const char* what;
        QStringList args;
        int status;
        const char* said; // in what is printed
    } cases[] = {
        {"a plain copy", {"--verify-copy", plain}, 0, "Copia integra."},
        {"an encrypted copy with its passphrase",
         {"--verify-copy", sealed, "--passphrase-file", dir.filePath("frase")},
         0,
         "decifrata e controllata per intero"},
        {"an encrypted copy without a passphrase", {"--verify-copy", sealed}, 0, "Struttura"},
        {"a changed byte",
         {"--verify-copy", dir.filePath("alterata.cvc"), "--passphrase-file",
          dir.filePath("frase")},
         1,
         "danneggiata"},
        {"a wrong passphrase",
         {"--verify-copy", sealed, "--passphrase-file", dir.filePath("sbagliata")},
         1,
         "La frase di accesso non apre"},
        {"a file that is no database", {"--verify-copy", dir.filePath("testo.mdb")}, 1, "integra"},
        {"no copy named", {"--verify-copy"}, 2, "Uso: corvella --verify-copy"},
    };
    for (const auto& c : cases) {
        const ProgramRun o = runProgram(c.args);
        EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.err.toStdString();
        // Output and error are joined, so the fragment may come on either stream.
        EXPECT_TRUE((o.out + o.err).contains(QString::fromUtf8(c.said)))
            << c.what << "\n"
            << (o.out + o.err).toStdString();
    }
    // The sealed copy served three cases, so matching its earlier bytes shows none of those runs
    // rewrote it.
    EXPECT_EQ(folderfiles::bytesOf(sealed), before) << "a copy is only read";
}

} // namespace
