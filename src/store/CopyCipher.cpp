// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/CopyCipher.h"

#include "common/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <sodium.h>

namespace copycipher {

namespace {

// The first bytes of every encrypted copy. isEncrypted and readHeaderFrom compare a file's start
// with them, and a file that stops partway through them is reported as Truncated rather than
// NotACopy.
const QByteArray kMagic = QByteArrayLiteral("CORVELLA COPIA CIFRATA\n");
// Stored as two little-endian bytes right after the magic; a copy carrying any other number is
// refused as UnknownVersion before its fields are read.
constexpr quint16 kVersion = 1;
// Plain bytes per chunk: encrypt reads this much at a time, and walkChunks calls any stored chunk
// length above this plus the stream's tag bytes Damaged.
constexpr qsizetype kChunk = 256 * 1024;
constexpr qsizetype kIdBytes = 16;
// A secretbox nonce followed by the secret key boxed with the passphrase's key, MAC included; lock
// writes this layout and unlock reads it back.
constexpr qsizetype kLockedBytes =
    crypto_secretbox_NONCEBYTES + crypto_box_SECRETKEYBYTES + crypto_secretbox_MACBYTES;
// The per-copy stream key, sealed anonymously to the practice's public key so that only the secret
// key can open it.
constexpr qsizetype kSealedBytes =
    crypto_box_SEALBYTES + crypto_secretstream_xchacha20poly1305_KEYBYTES;
// Everything after the version, up to the header's hash.
constexpr qsizetype kFieldBytes = kIdBytes + crypto_box_PUBLICKEYBYTES + crypto_pwhash_SALTBYTES +
                                  8 + 8 + kLockedBytes + kSealedBytes +
                                  crypto_secretstream_xchacha20poly1305_HEADERBYTES;
// The generichash default length, used both for the header's hash and for the content hash that
// readBack compares.
constexpr qsizetype kHashBytes = crypto_generichash_BYTES;

// The cost callers get from defaultCost; setDefaultCost changes it for the whole process.
Cost g_defaultCost = Cost::Moderate;

// Called first by each entry point that reaches libsodium, so no libsodium function runs before
// sodium_init has succeeded.
void ready() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
}

// Bytes that hold a secret: wiped when they go.
class Secret {
public:
    // Zero-filled at the start, then written in place through data().
    explicit Secret(qsizetype size)
        : m_bytes(size, '\0') {}
    // sodium_memzero is used because the wipe must happen even though the bytes are never read
    // again.
    ~Secret() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    // Copying is deleted so that each secret lives in one buffer, wiped exactly once.
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    unsigned char* data() { return reinterpret_cast<unsigned char*>(m_bytes.data()); }
    size_t size() const { return size_t(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

const unsigned char* bytes(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

unsigned char* bytes(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

QByteArray randomBytes(qsizetype size) {
    QByteArray b(size, '\0');
    randombytes_buf(b.data(), size_t(size));
    return b;
}

// The key the passphrase gives with the key's salt and cost.
bool passphraseKey(const PracticeKey& key, const QByteArray& passphrase, Secret& out) {
    // Argon2id with the salt and limits stored in the key, so the same passphrase and key always
    // derive the same locking key; false when crypto_pwhash fails.
    return crypto_pwhash(out.data(), out.size(), passphrase.constData(), quint64(passphrase.size()),
                         bytes(key.salt), key.opsLimit, size_t(key.memLimit),
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

// Each call draws a new salt, so relocking even with the same passphrase gives a different
// lockedSecretKey.
void lock(PracticeKey& key, const unsigned char* secretKey, const QByteArray& passphrase,
          Cost cost) {
    key.salt = randomBytes(crypto_pwhash_SALTBYTES);
    // Least takes libsodium's minimum limits; any other cost takes the moderate ones.
    key.opsLimit =
        cost == Cost::Least ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_MODERATE;
    key.memLimit =
        cost == Cost::Least ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_MODERATE;
    Secret locking(crypto_secretbox_KEYBYTES);
    if (!passphraseKey(key, passphrase, locking))
        throw std::runtime_error("not enough memory for the passphrase's key");
    QByteArray locked(kLockedBytes, '\0');
    // The nonce fills the first bytes of `locked`, and the box (MAC plus ciphertext) is written
    // right after it, the layout unlock expects.
    randombytes_buf(locked.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(bytes(locked) + crypto_secretbox_NONCEBYTES, secretKey,
                          crypto_box_SECRETKEYBYTES, bytes(locked), locking.data());
    key.lockedSecretKey = locked;
}

// The secret key, when the passphrase opens it.
bool unlock(const PracticeKey& key, const QByteArray& passphrase, Secret& secretKey) {
    // The stored sizes and limits come from a file, so they are checked before derivation: a
    // malformed key returns false, just as a wrong passphrase does.
    if (key.lockedSecretKey.size() != kLockedBytes || key.salt.size() != crypto_pwhash_SALTBYTES ||
        key.opsLimit < crypto_pwhash_OPSLIMIT_MIN || key.opsLimit > crypto_pwhash_OPSLIMIT_MAX ||
        key.memLimit < crypto_pwhash_MEMLIMIT_MIN ||
        key.memLimit > crypto_pwhash_MEMLIMIT_SENSITIVE)
        return false;
    Secret locking(crypto_secretbox_KEYBYTES);
    if (!passphraseKey(key, passphrase, locking))
        return false;
    // A wrong passphrase derives another locking key, so the MAC check fails; false therefore
    // covers both a wrong passphrase and an altered locked key.
    return crypto_secretbox_open_easy(secretKey.data(),
                                      bytes(key.lockedSecretKey) + crypto_secretbox_NONCEBYTES,
                                      kLockedBytes - crypto_secretbox_NONCEBYTES,
                                      bytes(key.lockedSecretKey), locking.data()) == 0;
}

// Eight little-endian bytes, read back by qFromLittleEndian<quint64> in readHeaderFrom.
void putNumber(QByteArray& out, quint64 value) {
    char b[8];
    qToLittleEndian(value, b);
    out.append(b, 8);
}

// Unkeyed generichash of the whole buffer.
QByteArray hashOf(const QByteArray& data) {
    QByteArray hash(kHashBytes, '\0');
    crypto_generichash(bytes(hash), size_t(kHashBytes), bytes(data), quint64(data.size()), nullptr,
                       0);
    return hash;
}

// A header as read from a file, plus the parts that only decryption needs.
struct ReadHeader {
    Header header;
    QByteArray sealedFileKey;
    QByteArray streamHeader;
    QByteArray raw; // every byte of the header, the additional data of the first chunk
};

// Reads and checks the header at the start of `file`.
ReadHeader readHeaderFrom(QFile& file, const QString& path) {
    // For example, a file holding just the first ten bytes of the magic is Truncated, while an
    // empty file or any differing byte is NotACopy.
    const QByteArray magic = file.read(kMagic.size());
    if (magic != kMagic)
        throw CopyError(!magic.isEmpty() && magic.size() < kMagic.size() && kMagic.startsWith(magic)
                            ? Fault::Truncated
                            : Fault::NotACopy,
                        path);
    const QByteArray version = file.read(2);
    if (version.size() < 2)
        throw CopyError(Fault::Truncated, path);
    // The version is checked before the fields are read, so a layout with other field sizes is
    // reported as UnknownVersion rather than as damage.
    if (qFromLittleEndian<quint16>(version.constData()) != kVersion)
        throw CopyError(Fault::UnknownVersion, path);
    const QByteArray fields = file.read(kFieldBytes);
    const QByteArray hash = file.read(kHashBytes);
    // Both parts must be read whole before the hash can be checked.
    if (fields.size() < kFieldBytes || hash.size() < kHashBytes)
        throw CopyError(Fault::Truncated, path);
    ReadHeader r;
    // The hash covers the magic, the version and the fields, so it is computed before the hash
    // itself is appended.
    r.raw = magic + version + fields;
    if (hashOf(r.raw) != hash)
        throw CopyError(Fault::HeaderDamaged, path);
    // The hash is appended afterwards because encrypt authenticates the first chunk with
    // headerBytes' result, which ends with the hash.
    r.raw += hash;
    qsizetype at = 0;
    // Slices `fields` in order; the sizes taken add up to kFieldBytes, so every part comes out
    // full length.
    const auto take = [&fields, &at](qsizetype size) {
        const QByteArray part = fields.mid(at, size);
        at += size;
        return part;
    };
    r.header.version = kVersion;
    PracticeKey& key = r.header.key;
    key.practiceId = take(kIdBytes);
    key.publicKey = take(crypto_box_PUBLICKEYBYTES);
    key.salt = take(crypto_pwhash_SALTBYTES);
    // The limits are taken as stored; unlock rejects those out of range.
    key.opsLimit = qFromLittleEndian<quint64>(take(8).constData());
    key.memLimit = qFromLittleEndian<quint64>(take(8).constData());
    key.lockedSecretKey = take(kLockedBytes);
    r.sealedFileKey = take(kSealedBytes);
    r.streamHeader = take(crypto_secretstream_xchacha20poly1305_HEADERBYTES);
    return r;
}

// Lays the fields out in the same order readHeaderFrom takes them, then appends the hash of
// everything before it.
QByteArray headerBytes(const PracticeKey& key, const QByteArray& sealedFileKey,
                       const QByteArray& streamHeader) {
    QByteArray raw = kMagic;
    char version[2];
    qToLittleEndian(kVersion, version);
    raw.append(version, 2);
    raw += key.practiceId + key.publicKey + key.salt;
    putNumber(raw, key.opsLimit);
    putNumber(raw, key.memLimit);
    raw += key.lockedSecretKey + sealedFileKey + streamHeader;
    return raw + hashOf(raw);
}

// Walks the chunks after the header, decrypting each when a state is given; `write` takes each
// plain chunk.
template <class Write>
void walkChunks(QFile& file, const QString& path,
                crypto_secretstream_xchacha20poly1305_state* state, const QByteArray& headerRaw,
                Write write) {
    bool first = true;
    // One buffer is enough for every chunk, since a chunk's length is capped at kChunk plus the
    // tag bytes.
    QByteArray plain(kChunk, '\0');
    for (;;) {
        const QByteArray length = file.read(4);
        if (length.size() < 4)
            throw CopyError(Fault::Truncated, path);
        // The smallest valid length is the tag alone: an empty plain file is encrypted as a single
        // empty FINAL chunk of exactly that size.
        const quint32 size = qFromLittleEndian<quint32>(length.constData());
        if (size < crypto_secretstream_xchacha20poly1305_ABYTES ||
            size > kChunk + crypto_secretstream_xchacha20poly1305_ABYTES)
            throw CopyError(Fault::Damaged, path);
        const QByteArray cipher = file.read(size);
        if (cipher.size() < qsizetype(size))
            throw CopyError(Fault::Truncated, path);
        unsigned char tag = 0;
        if (state) {
            unsigned long long plainSize = 0;
            // Only the first chunk carries the raw header as additional data, so a header taken
            // from another copy makes that chunk fail as Damaged.
            if (crypto_secretstream_xchacha20poly1305_pull(
                    state, bytes(plain), &plainSize, &tag, bytes(cipher), size,
                    first ? bytes(headerRaw) : nullptr, first ? quint64(headerRaw.size()) : 0) != 0)
                throw CopyError(Fault::Damaged, path);
            write(plain.constData(), qsizetype(plainSize));
        }
        first = false;
        // With a state, bytes left after the FINAL chunk count as damage. Without one, the tag
        // stays 0 and the walk ends only where the file ends.
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            if (!file.atEnd())
                throw CopyError(Fault::Damaged, path);
            return;
        }
        // Without the key the final chunk is not known: the file's end must fall after a chunk.
        if (!state && file.atEnd())
            return;
    }
}

// An owner-only output file made for a result: removed again unless the result is written whole.
class NewOutput {
public:
    // m_made stays false when the path already exists or is a symlink, even a dangling one. Such a
    // path is then neither created here nor removed later.
    explicit NewOutput(const QString& path)
        : m_path(path)
        , m_made(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        if (m_made && !owneronly::createFile(path))
            throw CopyError(Fault::CannotWrite, path);
    }
    // Runs during unwinding from any throw before keep(), removing the file this object created.
    ~NewOutput() {
        if (m_made && !m_kept)
            QFile::remove(m_path);
    }
    NewOutput(const NewOutput&) = delete;
    NewOutput& operator=(const NewOutput&) = delete;
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_made;
    bool m_kept = false;
};

// Whether the copy just written decrypts, with the file key it was made with, to the bytes that
// were encrypted.
bool readBack(const QString& copyPath, Secret& fileKey, crypto_generichash_state& written) {
    // Finalizes the hash of the plain bytes that encrypt fed in. The committed file is then
    // reopened and decrypted with the file key directly, with no passphrase derivation.
    QByteArray expected(kHashBytes, '\0');
    crypto_generichash_final(&written, bytes(expected), size_t(kHashBytes));
    QFile back(copyPath);
    if (!back.open(QIODevice::ReadOnly))
        return false;
    try {
        const ReadHeader r = readHeaderFrom(back, copyPath);
        crypto_secretstream_xchacha20poly1305_state state;
        if (crypto_secretstream_xchacha20poly1305_init_pull(&state, bytes(r.streamHeader),
                                                            fileKey.data()) != 0)
            return false;
        crypto_generichash_state read;
        crypto_generichash_init(&read, nullptr, 0, kHashBytes);
        walkChunks(back, copyPath, &state, r.raw, [&read](const char* data, qsizetype size) {
            crypto_generichash_update(&read, reinterpret_cast<const unsigned char*>(data),
                                      quint64(size));
        });
        QByteArray found(kHashBytes, '\0');
        crypto_generichash_final(&read, bytes(found), size_t(kHashBytes));
        return found == expected;
    } catch (const CopyError&) {
        return false;
    }
}

// A file that cannot be opened is reported as NotACopy.
void openOrFail(QFile& file, const QString& path) {
    if (!file.open(QIODevice::ReadOnly))
        throw CopyError(Fault::NotACopy, path);
}

// Opens the copy's stream with the passphrase: the header checked, the practice compared, the
// secret key unlocked and the file key unsealed.
ReadHeader openStream(QFile& file, const QString& path, const QByteArray& passphrase,
                      const std::optional<QByteArray>& practiceId,
                      crypto_secretstream_xchacha20poly1305_state& state) {
    // The practice is compared before the costly derivation, so a copy of another practice is
    // reported as OtherPractice whatever the passphrase.
    ready();
    ReadHeader r = readHeaderFrom(file, path);
    if (practiceId && *practiceId != r.header.key.practiceId)
        throw CopyError(Fault::OtherPractice, path);
    Secret secretKey(crypto_box_SECRETKEYBYTES);
    if (!unlock(r.header.key, passphrase, secretKey))
        throw CopyError(Fault::WrongPassphrase, path);
    Secret fileKey(crypto_secretstream_xchacha20poly1305_KEYBYTES);
    // The passphrase has already opened the secret key at this point, so a seal that does not open
    // means the header's parts do not belong together.
    if (crypto_box_seal_open(fileKey.data(), bytes(r.sealedFileKey), kSealedBytes,
                             bytes(r.header.key.publicKey), secretKey.data()) != 0 ||
        crypto_secretstream_xchacha20poly1305_init_pull(&state, bytes(r.streamHeader),
                                                        fileKey.data()) != 0)
        throw CopyError(Fault::HeaderDamaged, path);
    return r;
}

} // namespace

CopyError::CopyError(Fault fault, const QString& path)
    : std::runtime_error("copy cannot be opened")
    , m_fault(fault)
    , m_path(path) {}

// Builds the user-facing text for the fault, showing the path with the platform's separators.
QString CopyError::message() const {
    const QString file = QDir::toNativeSeparators(m_path);
    switch (m_fault) {
    case Fault::NotACopy:
        return QStringLiteral("Il file %1 non è una copia di sicurezza cifrata di Corvella.")
            .arg(file);
    case Fault::UnknownVersion:
        return QStringLiteral("La copia %1 è stata fatta da una versione di Corvella più recente "
                              "di questa: aggiornare il programma per ripristinarla.")
            .arg(file);
    case Fault::Truncated:
        return QStringLiteral("La copia %1 è incompleta: il file finisce prima della fine della "
                              "copia (forse non è stata copiata per intero).")
            .arg(file);
    case Fault::HeaderDamaged:
        return QStringLiteral("L'intestazione della copia %1 è danneggiata: la copia non può "
                              "essere aperta.")
            .arg(file);
    case Fault::OtherPractice:
        return QStringLiteral("La copia %1 è di un altro studio: non può essere ripristinata in "
                              "questo.")
            .arg(file);
    case Fault::WrongPassphrase:
        return QStringLiteral("La frase di accesso non apre la copia %1. Se la frase è stata "
                              "cambiata, la copia si apre con quella in uso quando è stata fatta.")
            .arg(file);
    case Fault::Damaged:
        return QStringLiteral("La copia %1 è danneggiata: il suo contenuto è stato alterato.")
            .arg(file);
    case Fault::CannotWrite:
        return QStringLiteral("Impossibile scrivere il file %1.").arg(file);
    }
    // Reached only for a value outside the enum.
    return {};
}

Cost defaultCost() {
    return g_defaultCost;
}

void setDefaultCost(Cost cost) {
    g_defaultCost = cost;
}

// A new random practice id and key pair. The secret key leaves its wiped buffer only in the locked
// form that lock stores.
PracticeKey makeKey(const QByteArray& passphrase, Cost cost) {
    ready();
    PracticeKey key;
    key.practiceId = randomBytes(kIdBytes);
    key.publicKey = QByteArray(crypto_box_PUBLICKEYBYTES, '\0');
    Secret secretKey(crypto_box_SECRETKEYBYTES);
    crypto_box_keypair(bytes(key.publicKey), secretKey.data());
    lock(key, secretKey.data(), passphrase, cost);
    return key;
}

// Keeps practiceId and publicKey, so new copies still match the practice. Copies already written
// keep their own locked key in their headers, so they still open only with the passphrase in use
// when they were made.
PracticeKey relock(const PracticeKey& key, const QByteArray& oldPassphrase,
                   const QByteArray& newPassphrase, Cost cost) {
    ready();
    Secret secretKey(crypto_box_SECRETKEYBYTES);
    // No file is involved here, so the error carries an empty path.
    if (!unlock(key, oldPassphrase, secretKey))
        throw CopyError(Fault::WrongPassphrase, QString());
    PracticeKey relocked = key;
    lock(relocked, secretKey.data(), newPassphrase, cost);
    return relocked;
}

bool opens(const PracticeKey& key, const QByteArray& passphrase) {
    ready();
    Secret secretKey(crypto_box_SECRETKEYBYTES);
    return unlock(key, passphrase, secretKey);
}

// Checks only the magic; a file that cannot be opened or is shorter than the magic gives false.
bool isEncrypted(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(kMagic.size()) == kMagic;
}

void encrypt(const QString& plainPath, const QString& copyPath, const PracticeKey& key) {
    ready();
    QFile plain(plainPath);
    if (!plain.open(QIODevice::ReadOnly))
        throw CopyError(Fault::CannotWrite, plainPath);
    Secret fileKey(crypto_secretstream_xchacha20poly1305_KEYBYTES);
    // A fresh stream key for each copy, sealed so that the practice's secret key is needed to
    // recover it.
    crypto_secretstream_xchacha20poly1305_keygen(fileKey.data());
    QByteArray sealed(kSealedBytes, '\0');
    crypto_box_seal(bytes(sealed), fileKey.data(), fileKey.size(), bytes(key.publicKey));
    crypto_secretstream_xchacha20poly1305_state state;
    QByteArray streamHeader(crypto_secretstream_xchacha20poly1305_HEADERBYTES, '\0');
    crypto_secretstream_xchacha20poly1305_init_push(&state, bytes(streamHeader), fileKey.data());
    const QByteArray header = headerBytes(key, sealed, streamHeader);

    // The copy is made owner-only before anything is written into it.
    NewOutput made(copyPath);
    // QSaveFile writes to a temporary file and replaces copyPath only at commit, so a throw before
    // commit leaves no partial content under that name.
    QSaveFile out(copyPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(header) != header.size())
        throw CopyError(Fault::CannotWrite, copyPath);
    QByteArray cipher(kChunk + crypto_secretstream_xchacha20poly1305_ABYTES, '\0');
    // What was encrypted, to compare with what the written copy decrypts to.
    crypto_generichash_state written;
    crypto_generichash_init(&written, nullptr, 0, kHashBytes);
    bool first = true;
    for (;;) {
        // An empty read with an error is a read failure; an empty read without one is an empty
        // plain file.
        const QByteArray chunk = plain.read(kChunk);
        if (chunk.isEmpty() && plain.error() != QFileDevice::NoError)
            throw CopyError(Fault::CannotWrite, plainPath);
        // The chunk is FINAL when the plain file is exhausted after it. For example, 512 KiB gives
        // two chunks with the second marked FINAL, with no empty chunk after them.
        const bool last = plain.atEnd();
        crypto_generichash_update(&written, bytes(chunk), quint64(chunk.size()));
        unsigned long long size = 0;
        // The first chunk takes the complete header as additional data, matching what walkChunks
        // passes when pulling.
        crypto_secretstream_xchacha20poly1305_push(
            &state, bytes(cipher), &size, bytes(chunk), quint64(chunk.size()),
            first ? bytes(header) : nullptr, first ? quint64(header.size()) : 0,
            last ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
        first = false;
        char length[4];
        qToLittleEndian(quint32(size), length);
        if (out.write(length, 4) != 4 ||
            out.write(cipher.constData(), qint64(size)) != qint64(size))
            throw CopyError(Fault::CannotWrite, copyPath);
        if (last)
            break;
    }
    if (!out.commit())
        throw CopyError(Fault::CannotWrite, copyPath);
    // Decrypts the committed copy and compares its content hash; on a mismatch the throw lets
    // NewOutput remove the copy it made.
    if (!readBack(copyPath, fileKey, written))
        throw CopyError(Fault::CannotWrite, copyPath);
    made.keep();
}

// Checks only the magic, version and header hash; no passphrase is needed and no chunk is read.
Header readHeader(const QString& copyPath) {
    ready();
    QFile file(copyPath);
    openOrFail(file, copyPath);
    return readHeaderFrom(file, copyPath).header;
}

// The header, practice and passphrase are checked in openStream before NewOutput runs, so those
// failures never create the plain file.
void decrypt(const QString& copyPath, const QString& plainPath, const QByteArray& passphrase,
             const std::optional<QByteArray>& practiceId) {
    QFile file(copyPath);
    openOrFail(file, copyPath);
    crypto_secretstream_xchacha20poly1305_state state;
    const ReadHeader r = openStream(file, copyPath, passphrase, practiceId, state);
    NewOutput made(plainPath);
    QSaveFile out(plainPath);
    if (!out.open(QIODevice::WriteOnly))
        throw CopyError(Fault::CannotWrite, plainPath);
    // A chunk that fails mid-way throws before commit, so plainPath never holds part of the
    // content.
    walkChunks(file, copyPath, &state, r.raw, [&out, &plainPath](const char* data, qsizetype size) {
        if (out.write(data, size) != size)
            throw CopyError(Fault::CannotWrite, plainPath);
    });
    if (!out.commit())
        throw CopyError(Fault::CannotWrite, plainPath);
    made.keep();
}

// Without a passphrase only the header's hash and the chunk framing are checked. With one, every
// chunk is authenticated and decrypted but discarded, and the practice is not compared.
void verify(const QString& copyPath, const std::optional<QByteArray>& passphrase) {
    QFile file(copyPath);
    openOrFail(file, copyPath);
    if (!passphrase) {
        ready();
        const ReadHeader r = readHeaderFrom(file, copyPath);
        walkChunks(file, copyPath, nullptr, r.raw, [](const char*, qsizetype) {});
        return;
    }
    crypto_secretstream_xchacha20poly1305_state state;
    const ReadHeader r = openStream(file, copyPath, *passphrase, std::nullopt, state);
    walkChunks(file, copyPath, &state, r.raw, [](const char*, qsizetype) {});
}

} // namespace copycipher
