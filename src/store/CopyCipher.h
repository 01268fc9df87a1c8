// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// Encrypted safety copies. A practice that encrypts its copies has a key pair: the public key
// seals every copy, so making one never needs the passphrase; the secret key is kept only locked
// under the passphrase (Argon2id), in the practice's settings and in every copy's header, so a
// copy can be opened with the passphrase it was made under even after the passphrase changed.
// Everything is libsodium's; the file format is described in docs/architecture.md.
namespace copycipher {

// The Argon2id cost of locking the secret key: the program's own, or the least (for tests).
enum class Cost { Moderate, Least };
// The cost keys are locked with when none is given.
Cost defaultCost();
void setDefaultCost(Cost cost);

// What the practice keeps to make and open its encrypted copies. No field is secret.
struct PracticeKey {
    QByteArray practiceId; // 16 random bytes naming the practice
    QByteArray publicKey;  // X25519
    QByteArray salt;       // of the passphrase's Argon2id
    quint64 opsLimit = 0;
    quint64 memLimit = 0;
    QByteArray lockedSecretKey; // nonce, then the secret key in a secret box under the passphrase

    bool isSet() const { return !publicKey.isEmpty(); }
    bool operator==(const PracticeKey&) const = default;
};

// Why a copy could not be opened; each has its own Italian message.
enum class Fault {
    NotACopy,        // not an encrypted copy of this program
    UnknownVersion,  // a format this program does not know
    Truncated,       // the file ends before the copy does
    HeaderDamaged,   // the header was changed
    OtherPractice,   // a copy of another practice
    WrongPassphrase, // the passphrase does not open the copy
    Damaged,         // the data were changed, reordered or cut
    CannotWrite,     // the decrypted or encrypted file could not be written
};

class CopyError : public std::runtime_error {
public:
    CopyError(Fault fault, const QString& path);
    Fault fault() const { return m_fault; }
    // The Italian message a user reads.
    QString message() const;

private:
    Fault m_fault;
    QString m_path;
};

// A new key pair for the practice, its secret key locked under `passphrase`.
PracticeKey makeKey(const QByteArray& passphrase, Cost cost = defaultCost());
// The same key pair locked under a new passphrase; copies already made keep the old one. Throws
// CopyError(WrongPassphrase) when `oldPassphrase` does not open it.
PracticeKey relock(const PracticeKey& key, const QByteArray& oldPassphrase,
                   const QByteArray& newPassphrase, Cost cost = defaultCost());
// Whether the passphrase opens the practice's key.
bool opens(const PracticeKey& key, const QByteArray& passphrase);

// Whether a file begins as an encrypted copy does.
bool isEncrypted(const QString& path);
// Encrypts a plain copy into `copyPath` (written whole or not at all). Throws CopyError.
void encrypt(const QString& plainPath, const QString& copyPath, const PracticeKey& key);
// What a copy's header says, read without the passphrase. Throws CopyError for a file that is
// not a whole header of a known version.
struct Header {
    int version = 0;
    PracticeKey key;
};
Header readHeader(const QString& copyPath);
// Decrypts a copy into `plainPath` (written whole or not at all), checking every chunk. With
// `practiceId`, a copy of another practice is refused before anything is decrypted. Throws
// CopyError.
void decrypt(const QString& copyPath, const QString& plainPath, const QByteArray& passphrase,
             const std::optional<QByteArray>& practiceId = std::nullopt);
// Checks a copy's whole stream without writing anything: with a passphrase every chunk is
// decrypted and authenticated; without, the header is checked and the chunks' framing walked.
// Throws CopyError.
void verify(const QString& copyPath, const std::optional<QByteArray>& passphrase);

} // namespace copycipher
