// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PracticeUsers.h"
#include "store/Backups.h"
#include "store/CopyCipher.h"
#include "store/CopyKeys.h"
#include "store/Database.h"
#include "support/FolderFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDatabase.h"
#include "support/TestEngine.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The passphrase of the encrypted copies; KeyedPractice also writes it to the file "frase" for the
// commands to read.
const QByteArray kPassphrase = "frase delle copie dello studio";

// What a practice holds, to tell it unchanged: every card's surname.
QStringList surnames(Database& db) {
    // Ordered by ID so that comparisons are stable; a new practice gives {"ESEMPIO", "PROVA"}.
    QStringList names;
    Statement st(db, "SELECT cognome FROM Pazienti ORDER BY ID");
    while (st.step())
        names << st.text(0);
    return names;
}

// A practice whose copies are encrypted, with one copy made and its cards changed since.
struct KeyedPractice {
    TempDatabase t;
    QDir dir{t.folder()};
    QString copy;

    KeyedPractice() {
        // Stores a key made from the passphrase at the least cost, so the copies made from then on
        // are encrypted with it.
        copykeys::write(t.db(), copycipher::makeKey(kPassphrase, copycipher::Cost::Least));
        // The copy is taken at a fixed time before card 1 becomes DOPO, so a restore shows up as
        // ESEMPIO coming back.
        copy =
            Backups(ProgramFolder(t.folder()))
                .make(t.db(), QDateTime(QDate(2026, 3, 5), QTime(10, 30)), copykeys::read(t.db()));
        t.db().exec("UPDATE Pazienti SET cognome = 'DOPO' WHERE ID = 1");
        // The passphrase file ends in a newline, and the restore test shows that such a file opens
        // the copy.
        folderfiles::put(dir.filePath("frase"), kPassphrase + "\n");
    }
    // The files beside the practice.
    QStringList beside() const {
        // Matches "*.mdb*" in the practice's own folder, so any file left beside the practice
        // shows up in comparisons.
        return QDir(QFileInfo(t.path()).path()).entryList({"*.mdb*"}, QDir::Files);
    }
};

TEST(RestoreCommand, RefusesEveryFaultAndLeavesThePracticeAsItWas) {
    SKIP_ON_SERVER();
    KeyedPractice p;
    folderfiles::put(p.dir.filePath("sbagliata"), "un'altra frase\n");
    QByteArray changed = folderfiles::bytesOf(p.copy);
    // XOR with 0x10 flips one bit 40 bytes from the end of an otherwise valid copy.
    changed[changed.size() - 40] = char(changed[changed.size() - 40] ^ 0x10);
    folderfiles::put(p.dir.filePath("alterata.cifrata"), changed);
    // Keeps only the first 5000 bytes of the copy.
    folderfiles::put(p.dir.filePath("tagliata.cifrata"), folderfiles::bytesOf(p.copy).left(5000));
    // A copy of another practice, with the same passphrase.
    TempDatabase other;
    copykeys::write(other.db(), copycipher::makeKey(kPassphrase, copycipher::Cost::Least));
    // Same passphrase but another practice: the passphrase alone does not get this copy restored.
    const QString foreign = Backups(ProgramFolder(other.folder()))
                                .make(other.db(), QDateTime(QDate(2026, 3, 5), QTime(10, 30)),
                                      copykeys::read(other.db()));
    const QString passphrase = p.dir.filePath("frase");
    const QStringList before = surnames(p.t.db());
    const QStringList filesBefore = p.beside();

    const struct {
        const char* what;
        QStringList args;
        // 1 marks a refusal; 2 marks a usage error, whose message starts with the usage line.
        int status;
        const char* said;
    } cases[] = {
        {"a wrong passphrase",
         {p.copy, p.t.path(), "--passphrase-file", p.dir.filePath("sbagliata")},
         1,
         "La frase di accesso non apre"},
        {"no passphrase for an encrypted copy", {p.copy, p.t.path()}, 1, "serve la sua frase"},
        {"a changed byte",
         {p.dir.filePath("alterata.cifrata"), p.t.path(), "--passphrase-file", passphrase},
         1,
         "danneggiata"},
        {"a copy cut short",
         {p.dir.filePath("tagliata.cifrata"), p.t.path(), "--passphrase-file", passphrase},
         1,
         "Ripristino non eseguito"},
        {"another practice's copy",
         {foreign, p.t.path(), "--passphrase-file", passphrase},
         1,
         "Ripristino non eseguito"},
        {"a copy that is not there",
         {p.dir.filePath("sparita.mdb"), p.t.path()},
         1,
         "Ripristino non eseguito: lo studio non è stato modificato."},
        {"a passphrase file that cannot be read",
         {p.copy, p.t.path(), "--passphrase-file", p.dir.filePath("nessuno")},
         2,
         "Uso: corvella --restore"},
        {"no practice named", {p.copy}, 2, "Uso: corvella --restore"},
    };
    for (const auto& c : cases) {
        const ProgramRun o = runProgram(QStringList{"--restore"} + c.args);
        EXPECT_EQ(o.status, c.status) << c.what << "\n" << o.err.toStdString();
        EXPECT_TRUE((o.out + o.err).contains(QString::fromUtf8(c.said)))
            << c.what << "\n"
            << (o.out + o.err).toStdString();
        // Every case checks both the cards and the files beside the practice, so a refusal may
        // leave neither changed data nor a partly written file.
        EXPECT_EQ(surnames(p.t.db()), before) << c.what;
        EXPECT_EQ(p.beside(), filesBefore) << c.what << ": nothing is left beside the practice";
    }
}

TEST(RestoreCommand, PutsTheCopyBackAndKeepsThePracticeAsItWasBesideIt) {
    SKIP_ON_SERVER();
    KeyedPractice p;
    const QByteArray copied = folderfiles::bytesOf(p.copy);
    const ProgramRun o =
        runProgram({"--restore", p.copy, p.t.path(), "--passphrase-file", p.dir.filePath("frase")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_EQ(surnames(p.t.db()), (QStringList{"ESEMPIO", "PROVA"}));
    EXPECT_EQ(folderfiles::bytesOf(p.copy), copied) << "the copy is only read";
    // The practice as it was before the restore is kept beside it under a name starting
    // "Corvella-" and a four-digit year. Exactly one such file must exist, and its name is
    // printed.
    const QStringList kept = p.beside().filter(QRegularExpression("^Corvella-\\d{4}-"));
    ASSERT_EQ(kept.size(), 1) << p.beside().join(' ').toStdString();
    EXPECT_TRUE(o.out.contains(kept[0]));
    auto asItWas = Database::open(QDir(QFileInfo(p.t.path()).path()).filePath(kept[0]));
    // The kept file still has the DOPO change, while the restored practice has the copy's
    // surnames.
    EXPECT_EQ(surnames(*asItWas), (QStringList{"DOPO", "PROVA"}));
}

TEST(RestoreCommand, APracticeWithUsersNeedsItsOwner) {
    SKIP_ON_SERVER();
    TempDatabase t;
    const QString plain = QDir(t.folder()).filePath("copia.mdb");
    // A plain, unencrypted copy taken before any user exists.
    t.db().backupTo(plain);
    users::add(t.db(), "Titolare", users::Role::Owner, "password del titolare",
               "password del titolare");
    t.db().exec("UPDATE Pazienti SET cognome = 'DOPO' WHERE ID = 1");
    folderfiles::put(QDir(t.folder()).filePath("password"), "password sbagliata\n");
    // Once the practice has an owner, a restore needs that owner's name and password. Here the
    // password file is wrong, so the command refuses and DOPO stays.
    const ProgramRun o = runProgram({"--restore", plain, t.path(), "--owner", "Titolare",
                                     "--password-file", QDir(t.folder()).filePath("password")});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("servono il nome e la password di un titolare"))
        << o.err.toStdString();
    EXPECT_EQ(surnames(t.db()).first(), "DOPO");
}

TEST(CopyDatabaseCommand, EncryptsToTheSourcePracticesKeyOrRefuses) {
    SKIP_ON_SERVER();
    KeyedPractice p;
    // Values to search for as plaintext in the encrypted copy's bytes.
    p.t.db().exec("UPDATE Pazienti SET cognome = 'SEGRETINI', CodFiscalePaz = 'SGRMRA80A01H501U' "
                  "WHERE ID = 1");
    const QString sealed = p.dir.filePath("portatile.cifrata");
    const ProgramRun o = runProgram({"--copy-database", p.t.path(), sealed, "--encrypt"});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_TRUE(copycipher::isEncrypted(sealed));
    const QByteArray bytes = folderfiles::bytesOf(sealed);
    EXPECT_FALSE(bytes.contains("SEGRETINI"));
    EXPECT_FALSE(bytes.contains("SGRMRA80A01H501U"));
    const ProgramRun checked =
        runProgram({"--verify-copy", sealed, "--passphrase-file", p.dir.filePath("frase")});
    EXPECT_EQ(checked.status, 0) << checked.err.toStdString();
    EXPECT_EQ(QDir(p.dir).entryList({".Corvella-*"}, QDir::Dirs | QDir::Hidden), QStringList())
        << "the plain copy made on the way is gone";

    // A practice with no stored key: --encrypt is refused with status 1, and no file is left at
    // the target.
    TempDatabase plain;
    const QString refused = plain.folder() + "/portatile.cifrata";
    const ProgramRun without = runProgram({"--copy-database", plain.path(), refused, "--encrypt"});
    EXPECT_EQ(without.status, 1);
    EXPECT_TRUE(without.err.contains("non cifra le sue copie")) << without.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(refused));
}

} // namespace
