// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/QuotedLineFile.h"
#include "common/Cp1252.h"

#include "support/Printers.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Items may be quoted or bare and lines may end in CRLF or LF. Bare items split at commas while
// quoted ones keep them, and empty lines give no item though an empty quoted item does. A final
// line without an end still counts, and an unclosed quote runs to the end of the file. Text after
// a closing quote is dropped up to the next comma.
TEST(QuotedLineFile, ReadingRule) {
    const struct {
        QByteArray content;
        QStringList items;
    } cases[] = {
        {"\"a\"\r\n\"b\"\r\n", {"a", "b"}},
        {"\"a, with commas\"\r\n", {"a, with commas"}},
        {"x,y\r\nz\r\n", {"x", "y", "z"}},
        {"\"p1\"\r\n\"p2\"", {"p1", "p2"}},
        {"\"first\",\"second\"\r\n", {"first", "second"}},
        {"\"\"\r\n", {""}},
        {"", {}},
        {"\r\n\r\n", {}},
        {"\"unterminated", {"unterminated"}},
        {"\"a\"junk,b\r\n", {"a", "b"}},
        {"\"unix\"\n\"lines\"\n", {"unix", "lines"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quotedfile::parse(c.content), c.items) << c.content.toStdString();
}

TEST(QuotedLineFile, FormatWritesQuotedLinesAndNeverBreaksThem) {
    EXPECT_EQ(quotedfile::format({"a", "b c"}), QByteArray("\"a\"\r\n\"b c\"\r\n"));
    EXPECT_EQ(quotedfile::format({}), QByteArray());
    // Double quotes become single quotes and CR and LF each become a space, so an item can never
    // end its quoting or its line early.
    EXPECT_EQ(quotedfile::format({"say \"hi\"\r\nbye"}), QByteArray("\"say 'hi'  bye\"\r\n"));
    const QStringList items{"one, two", "", "D'Angelo", QString::fromUtf8("città €")};
    // Commas, apostrophes, empty items and non-ASCII text all survive a format and parse round
    // trip.
    EXPECT_EQ(quotedfile::parse(quotedfile::format(items)), items);
}

// Accented letters, the euro sign and typographic quotes map to single cp1252 bytes. Characters
// with no cp1252 byte are written as '?' and cannot be read back.
TEST(QuotedLineFile, TextIsCp1252) {
    const QString text = QString::fromUtf8("€àèéìòù“”–");
    const QByteArray bytes = cp1252::encode(text);
    EXPECT_EQ(bytes, QByteArray("\x80\xE0\xE8\xE9\xEC\xF2\xF9\x93\x94\x96"));
    EXPECT_EQ(cp1252::decode(bytes), text);
    EXPECT_EQ(cp1252::encode(QString::fromUtf8("Ω✓")), QByteArray("??"));
}

// Reading a missing file gives no value, which differs from an empty list. A second write replaces
// the first rather than appending, and writing an empty list leaves a zero-byte file that reads
// back as an empty list.
TEST(QuotedLineFile, WriteReplacesTheWholeFileAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Tariffario");
    EXPECT_FALSE(quotedfile::read(path).has_value());
    ASSERT_TRUE(quotedfile::write(path, {"uno", "due", "tre"}));
    ASSERT_TRUE(quotedfile::write(path, {"solo"}));
    EXPECT_EQ(quotedfile::read(path), QStringList{"solo"});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Tariffario"})
        << "no temporary file is left behind";

    ASSERT_TRUE(quotedfile::write(path, {}));
    EXPECT_EQ(QFile(path).size(), 0);
    EXPECT_EQ(quotedfile::read(path), QStringList{});
}

TEST(QuotedLineFile, FailedWriteLeavesNothingHalfWritten) {
    QTemporaryDir dir;
    // The parent folders do not exist, so the write fails and must not leave a partial file.
    EXPECT_FALSE(quotedfile::write(dir.filePath("missing/folder/file"), {"x"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/folder/file")));
}

// The first call creates an empty file; later calls leave existing content untouched.
TEST(QuotedLineFile, CreateIfMissingKeepsAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("12ROSSIMemo");
    ASSERT_TRUE(quotedfile::createIfMissing(path));
    EXPECT_EQ(QFile(path).size(), 0);
    ASSERT_TRUE(quotedfile::write(path, {"keep"}));
    ASSERT_TRUE(quotedfile::createIfMissing(path));
    EXPECT_EQ(quotedfile::read(path), QStringList{"keep"});
}

} // namespace
