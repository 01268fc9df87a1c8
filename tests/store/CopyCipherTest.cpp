// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/CopyCipher.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace copycipher;

// Tests the encrypted copy format: a copy is made from an 800 KiB plain file under a key unlocked
// by a passphrase, then opened, verified and damaged. SetUp builds the plain file, the key and the
// copy once per test, and each test writes altered bytes to new files in the same temporary
// folder. decrypt is given the key's practiceId where a copy from another practice must be
// refused, while verify checks without it. relock changes the passphrase of a key while keeping
// its public key and practice id.
const QByteArray kPassphrase = "cavallo batteria graffetta";

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class CopyCipherTest : public ::testing::Test {
protected:
    // Seed 7 makes the plain bytes the same on every run, and 800 KiB is more than three 256 KiB
    // chunks.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Past one chunk, so a copy has several; with text that must not show in the copy.
        plain = QByteArray("ROSSI Mario RSSMRA70E14H501X ");
        QRandomGenerator random(7);
        while (plain.size() < 800 * 1024)
            plain += QByteArray::number(random.generate()) + " BIANCHI Anna ";
        writeBytes(path("practice.mdb"), plain);
        key = makeKey(kPassphrase, Cost::Least);
        encrypt(path("practice.mdb"), path("copy.cvc"), key);
        copy = bytesOf(path("copy.cvc"));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    QByteArray plain;
    PracticeKey key;
    QByteArray copy;
};

TEST_F(CopyCipherTest, ACopyOpensWithItsPassphraseWholeAndShowsNothingInTheClear) {
    EXPECT_TRUE(isEncrypted(path("copy.cvc")));
    EXPECT_FALSE(isEncrypted(path("practice.mdb")));
    EXPECT_FALSE(copy.contains("ROSSI"));
    EXPECT_FALSE(copy.contains("RSSMRA70E14H501X"));
    EXPECT_FALSE(copy.contains("BIANCHI"));
    // 0x0077 masks the group and others permission bits of QFile::Permissions, so any of them set
    // fails the check.
    EXPECT_EQ(QFile::permissions(path("copy.cvc")) & 0x0077, 0) << "owner only";

    decrypt(path("copy.cvc"), path("back.mdb"), kPassphrase, key.practiceId);
    EXPECT_EQ(bytesOf(path("back.mdb")), plain);
    EXPECT_NO_THROW(verify(path("copy.cvc"), kPassphrase));
    // verify accepts std::nullopt and then checks the copy without opening its content.
    EXPECT_NO_THROW(verify(path("copy.cvc"), std::nullopt));
    EXPECT_EQ(readHeader(path("copy.cvc")).key, key);

    writeBytes(path("empty.mdb"), {});
    // An empty file still makes a copy that opens into an existing empty file rather than no file
    // at all.
    encrypt(path("empty.mdb"), path("empty.cvc"), key);
    decrypt(path("empty.cvc"), path("empty-back.mdb"), kPassphrase);
    EXPECT_TRUE(QFileInfo(path("empty-back.mdb")).isFile());
    EXPECT_EQ(bytesOf(path("empty-back.mdb")), QByteArray());
}

TEST_F(CopyCipherTest, EveryDamageIsToldByItsOwnFaultAndWritesNothing) {
    constexpr qsizetype kHeader = 313;
    // One chunk here is 4 + 262144 + 17 bytes, so the first chunk ends at 313 + 262165 = 262478.
    constexpr qsizetype kFirstChunk = kHeader + 4 + 256 * 1024 + 17;
    const auto changed = [this](qsizetype at) {
        QByteArray b = copy;
        // Flipping the lowest bit of a single byte keeps the size unchanged, so only
        // authentication can catch the change.
        b[at] = char(b[at] ^ 0x01);
        return b;
    };
    const auto otherVersion = [this] {
        QByteArray b = copy;
        // Byte 23 set to 2 is what the test expects to read as an unknown version.
        b[23] = 2;
        return b;
    };
    const auto chunksSwapped = [this] {
        // The second and third chunks have the same size: swapped, each is whole but misplaced.
        const qsizetype chunk = 4 + 256 * 1024 + 17;
        // With four chunks from 819200 bytes, the second and third are both full, so swapping them
        // keeps every offset valid and only their order is wrong.
        return copy.left(kFirstChunk) + copy.mid(kFirstChunk + chunk, chunk) +
               copy.mid(kFirstChunk, chunk) + copy.mid(kFirstChunk + 2 * chunk);
    };
    const QByteArray otherPractice = [] {
        QTemporaryDir other;
        writeBytes(other.filePath("p"), "ALTRO");
        // A new key from the same passphrase still carries a different practice id, so only the
        // practiceId check refuses this copy.
        const PracticeKey otherKey = makeKey(kPassphrase, Cost::Least);
        encrypt(other.filePath("p"), other.filePath("c"), otherKey);
        return bytesOf(other.filePath("c"));
    }();
    const struct {
        const char* what;
        QByteArray bytes;
        QByteArray passphrase;
        Fault fault;
    } cases[] = {
        {"not a copy", plain, kPassphrase, Fault::NotACopy},
        {"cut in the magic text", copy.left(10), kPassphrase, Fault::Truncated},
        {"cut in the header", copy.left(100), kPassphrase, Fault::Truncated},
        {"cut after the header", copy.left(kHeader), kPassphrase, Fault::Truncated},
        {"cut in the first chunk", copy.left(kHeader + 1000), kPassphrase, Fault::Truncated},
        {"the last chunk dropped", copy.left(kFirstChunk), kPassphrase, Fault::Truncated},
        {"cut in the last chunk", copy.chopped(5), kPassphrase, Fault::Truncated},
        {"an unknown version", otherVersion(), kPassphrase, Fault::UnknownVersion},
        {"a byte of the header", changed(60), kPassphrase, Fault::HeaderDamaged},
        {"a byte of the locked key", changed(150), kPassphrase, Fault::HeaderDamaged},
        {"a byte of a chunk", changed(kHeader + 5000), kPassphrase, Fault::Damaged},
        {"a byte of the last chunk", changed(copy.size() - 3), kPassphrase, Fault::Damaged},
        {"a chunk's length", changed(kFirstChunk + 1), kPassphrase, Fault::Damaged},
        {"chunks swapped", chunksSwapped(), kPassphrase, Fault::Damaged},
        {"bytes after the end", copy + "x", kPassphrase, Fault::Damaged},
        {"a wrong passphrase", copy, "cavallo batteria graffetta ", Fault::WrongPassphrase},
        {"another practice's copy", otherPractice, kPassphrase, Fault::OtherPractice},
    };
    for (const auto& c : cases) {
        writeBytes(path("damaged.cvc"), c.bytes);
        try {
            decrypt(path("damaged.cvc"), path("out.mdb"), c.passphrase, key.practiceId);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const CopyError& error) {
            EXPECT_EQ(int(error.fault()), int(c.fault)) << c.what;
            EXPECT_FALSE(error.message().isEmpty()) << c.what;
        }
        // A failed decrypt must not create out.mdb, not even a partial one.
        EXPECT_FALSE(QFile::exists(path("out.mdb"))) << c.what << ": nothing is left behind";
        // verify has no practice id to compare, and the other practice's copy is whole under this
        // passphrase, so that case is skipped.
        if (c.fault != Fault::OtherPractice) {
            EXPECT_THROW(verify(path("damaged.cvc"), c.passphrase), CopyError) << c.what;
        }
    }
    // A result file already there keeps its bytes when the copy cannot be opened.
    writeBytes(path("out.mdb"), "PRIMA");
    // Damage in the first chunk must leave an existing out.mdb with its earlier bytes.
    writeBytes(path("damaged.cvc"), changed(kHeader + 5000));
    EXPECT_THROW(decrypt(path("damaged.cvc"), path("out.mdb"), kPassphrase), CopyError);
    EXPECT_EQ(bytesOf(path("out.mdb")), "PRIMA");
}

TEST_F(CopyCipherTest, ANewPassphraseOpensNewCopiesAndTheOldOneTheCopiesMadeBefore) {
    const PracticeKey relocked = relock(key, kPassphrase, "nuova frase di accesso", Cost::Least);
    // relock keeps the public key and practice id, so copies made before and after are of the same
    // practice.
    EXPECT_EQ(relocked.publicKey, key.publicKey);
    EXPECT_EQ(relocked.practiceId, key.practiceId);
    EXPECT_TRUE(opens(relocked, "nuova frase di accesso"));
    EXPECT_FALSE(opens(relocked, kPassphrase));
    EXPECT_THROW(relock(key, "sbagliata", "x", Cost::Least), CopyError);

    encrypt(path("practice.mdb"), path("new.cvc"), relocked);
    EXPECT_NO_THROW(decrypt(path("new.cvc"), path("a.mdb"), "nuova frase di accesso"));
    // copy.cvc was made before relocking, so it still opens only with the old passphrase, and the
    // new one fails on it.
    EXPECT_NO_THROW(decrypt(path("copy.cvc"), path("b.mdb"), kPassphrase));
    EXPECT_THROW(decrypt(path("copy.cvc"), path("c.mdb"), "nuova frase di accesso"), CopyError);
}

} // namespace
