// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PatientFiles.h"

#include "support/Printers.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PatientFiles, NameIsIdSurnameAndSuffixInsidePrv) {
    QTemporaryDir dir;
    const PatientFiles files{ProgramFolder(dir.path())};
    EXPECT_EQ(files.path(12, "ABC"), dir.path() + "/Prv/12ABC");
    EXPECT_EQ(files.path(12, "ABC", "Memo"), dir.path() + "/Prv/12ABCMemo");
    const struct {
        const char* surname;
        const char* name;
    } cases[] = {
        {"D'ANGELO", "7D'ANGELO"}, {"A/B", "7A_B"},     {"..", "7.."}, {"../../etc", "7.._.._etc"},
        {"C:\\x", "7C__x"},        {"a*b?c", "7a_b_c"}, {"", "7"},     {"DE LUCA", "7DE LUCA"}};
    for (const auto& c : cases) {
        const QString path = files.path(7, QString::fromUtf8(c.surname));
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf8(c.name)) << c.surname;
        EXPECT_EQ(QFileInfo(path).absolutePath(), dir.path() + "/Prv") << c.surname;
    }
}

TEST(PatientFiles, ListsRoundTripAndMissingFilesAreEmpty) {
    QTemporaryDir dir;
    const PatientFiles files{ProgramFolder(dir.path())};
    EXPECT_EQ(files.read(3, "ROSSI"), QStringList{});
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/Prv/3ROSSI"));

    const QStringList items{"16 Otturazione ( )", "Ablazione, con lucidatura", ""};
    ASSERT_TRUE(files.write(3, "ROSSI", items));
    EXPECT_EQ(files.read(3, "ROSSI"), items);
    EXPECT_EQ(files.read(3, "BIANCHI"), QStringList{}) << "another surname, another file";

    ASSERT_TRUE(files.write(3, "ROSSI", {}));
    EXPECT_EQ(QFile(files.path(3, "ROSSI")).size(), 0);
    EXPECT_EQ(files.read(3, "ROSSI"), QStringList{});

    ASSERT_TRUE(files.write(4, "../../fuori", {"x"}));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/fuori"));
    EXPECT_EQ(files.read(4, "../../fuori"), QStringList{"x"});
}

TEST(PatientFiles, CreateIfMissingMakesTheFolderAndKeepsExistingFiles) {
    QTemporaryDir dir;
    const PatientFiles files{ProgramFolder(dir.path())};
    ASSERT_TRUE(files.createIfMissing(5, "VERDI", "Memo"));
    EXPECT_TRUE(QDir(dir.path() + "/Prv").exists());
    EXPECT_EQ(QFile(files.path(5, "VERDI", "Memo")).size(), 0);
    files.write(5, "VERDI", {"keep"}, "Memo");
    files.createIfMissing(5, "VERDI", "Memo");
    EXPECT_EQ(files.read(5, "VERDI", "Memo"), QStringList{"keep"});
}

} // namespace
