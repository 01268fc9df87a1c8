// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PatientFiles.h"

#include "common/QuotedLineFile.h"
#include "support/Printers.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Only the surname is cleaned: slashes, backslashes and the characters * ? : become underscores,
// while dots, apostrophes and spaces stay. So ".." ends up as the plain name "7..", and every case
// must stay directly inside Prv.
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

TEST(PatientFiles, WrittenListsReadBackInsidePrv) {
    QTemporaryDir dir;
    const PatientFiles files{ProgramFolder(dir.path())};
    // The items hold parentheses, a comma and an empty line, and all of them must read back
    // unchanged.
    const QStringList items{"16 Otturazione ( )", "Ablazione, con lucidatura", ""};
    ASSERT_TRUE(files.write(3, "ROSSI", items));
    EXPECT_EQ(quotedfile::read(files.path(3, "ROSSI")), items);

    // Writing an empty list leaves an empty file rather than no file.
    ASSERT_TRUE(files.write(3, "ROSSI", {}));
    EXPECT_EQ(QFile(files.path(3, "ROSSI")).size(), 0);

    // The surname "../../fuori" must not reach the folder above Prv: it lands inside Prv as
    // 4.._.._fuoriMemo.
    ASSERT_TRUE(files.write(4, "../../fuori", {"x"}, "Memo"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/fuori"));
    EXPECT_EQ(quotedfile::read(dir.path() + "/Prv/4.._.._fuoriMemo"), QStringList{"x"});
}

} // namespace
