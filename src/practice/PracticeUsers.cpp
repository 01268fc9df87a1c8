// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/PracticeUsers.h"

#include "store/Database.h"
#include "store/Schema.h"

#include <sodium.h>

#include <algorithm>
#include <mutex>

namespace users {

namespace {

// Table name passed to the bulk-write lock, to the schema lookup for new IDs and to each change
// record.
const QString kUsers = QStringLiteral("Utenti");
// Prefix of every string crypto_pwhash_str writes; activeOwners and passwordMatches accept only
// stored passwords that start with it.
const QString kHashPrefix = QStringLiteral("$argon2id$");

// std::call_once retries when the lambda throws, so a failed sodium_init raises StoreError again
// on the next call instead of leaving libsodium unready.
void ensureSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw StoreError(StoreErrorCode::SetupFailed,
                             QStringLiteral("La libreria crittografica non può essere avviata."));
    });
}

// Takes an already trimmed name; size counts UTF-16 units, and any control character such as a tab
// or a line feed refuses it.
std::optional<QString> nameProblem(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("Indicare il nome dell'utente.");
    if (name.size() > kMaxNameLength)
        return QStringLiteral("Il nome dell'utente può avere al massimo %1 caratteri.")
            .arg(kMaxNameLength);
    if (std::any_of(name.cbegin(), name.cend(),
                    [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("Il nome dell'utente contiene caratteri non ammessi.");
    return std::nullopt;
}

// Active owners whose password can be checked: a practice with users needs at least one.
qint64 activeOwners(Database& db) {
    // The SUBSTR length comes from the prefix's size, so an owner whose Password is empty or of
    // another kind does not count; accessOf and setActive both rely on this.
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Utenti WHERE Attivo <> 0 AND Ruolo = ? AND "
                               "SUBSTR(Password, 1, %1) = ?")
                    .arg(kHashPrefix.size()),
                {roleName(Role::Owner), kHashPrefix})
        .toLongLong();
}

// Expects columns ID, Nome, Ruolo, Attivo in that order; a row whose Ruolo is no known role name
// gives nothing, so list and authenticate skip it rather than guess a role.
std::optional<User> userFrom(Statement& row) {
    const std::optional<Role> role = roleNamed(row.text(2));
    if (!role)
        return std::nullopt;
    return User{row.int64(0), row.text(1), *role, row.int64(3) != 0};
}

} // namespace

// These names are the values stored in Ruolo; the final return is reached only for a value outside
// the enum.
QString roleName(Role role) {
    switch (role) {
    case Role::Owner:
        return QStringLiteral("Titolare");
    case Role::Dentist:
        return QStringLiteral("Odontoiatra");
    case Role::Hygienist:
        return QStringLiteral("Igienista");
    case Role::Reception:
        return QStringLiteral("Segreteria");
    }
    return {};
}

// Exact, case-sensitive match against roleName, so "titolare" gives nothing.
std::optional<Role> roleNamed(const QString& name) {
    for (Role role : allRoles())
        if (roleName(role) == name)
            return role;
    return std::nullopt;
}

QList<Role> allRoles() {
    return {Role::Owner, Role::Dentist, Role::Hygienist, Role::Reception};
}

// Lengths are checked before the confirmation, so a short password that also differs from its
// confirmation reports only the length.
std::optional<QString> passwordProblem(const QString& password, const QString& confirmation) {
    if (password.size() < kMinPasswordLength)
        return QStringLiteral("La password deve avere almeno %1 caratteri.")
            .arg(kMinPasswordLength);
    if (password.size() > kMaxPasswordLength)
        return QStringLiteral("La password può avere al massimo %1 caratteri.")
            .arg(kMaxPasswordLength);
    if (password != confirmation)
        return QStringLiteral("La password e la sua conferma non coincidono.");
    return std::nullopt;
}

// Hashes the UTF-8 bytes into a NUL-terminated string that fits crypto_pwhash_STRBYTES; a failure,
// such as too little memory for the interactive limit, becomes StoreError.
QString hashPassword(const QString& password) {
    ensureSodium();
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw StoreError(StoreErrorCode::SetupFailed,
                         QStringLiteral("Memoria insufficiente per calcolare la password."));
    return QString::fromLatin1(hash);
}

// A stored string of STRBYTES bytes or more cannot be the NUL-terminated string libsodium expects;
// an over-long password is refused before any hashing cost.
bool passwordMatches(const QString& hash, const QString& password) {
    ensureSodium();
    // Only hashes of the kind written here are checked; anything else in the column never matches.
    const QByteArray stored = hash.toLatin1();
    if (!hash.startsWith(kHashPrefix) || stored.size() >= crypto_pwhash_STRBYTES ||
        password.size() > kMaxPasswordLength)
        return false;
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

// MAX over an empty Setup is NULL, read as 0. Open needs both no flag and no user rows; for
// example, flag set but the table emptied gives Damaged. A read failure also gives Damaged, so the
// caller never opens on an error.
Access accessOf(Database& db) {
    try {
        const bool flagged =
            db.scalar(QStringLiteral("SELECT MAX(AccessoProtetto) FROM Setup")).toLongLong() != 0;
        const qint64 count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Utenti")).toLongLong();
        if (!flagged && count == 0)
            return {};
        if (activeOwners(db) == 0)
            return {Access::State::Damaged,
                    QStringLiteral("la tabella degli utenti non contiene alcun titolare attivo "
                                   "con una password valida")};
        return {Access::State::Protected, {}};
    } catch (const StoreError& error) {
        return {Access::State::Damaged,
                QStringLiteral("la tabella degli utenti non può essere letta (%1)")
                    .arg(error.detail())};
    }
}

// Ordered by name ignoring case, as schema writes it; rows with an unknown role are left out.
QList<User> list(Database& db) {
    Statement rows(db, QStringLiteral("SELECT ID, Nome, Ruolo, Attivo FROM Utenti ORDER BY ") +
                           schema::orderIgnoringCase(QStringLiteral("Nome")));
    QList<User> all;
    while (rows.step())
        if (std::optional<User> user = userFrom(rows))
            all << *user;
    return all;
}

// The name is trimmed before checking and storing. Validation and the slow hash run before the
// transaction opens, so the table is not held locked meanwhile.
std::optional<QString> add(Database& db, const QString& typedName, Role role,
                           const QString& password, const QString& confirmation) {
    const QString name = typedName.trimmed();
    if (std::optional<QString> problem = nameProblem(name))
        return problem;
    if (std::optional<QString> problem = passwordProblem(password, confirmation))
        return problem;
    const QString hash = hashPassword(password);
    Transaction tx(db);
    // Locking before the count and name checks keeps another workstation from adding a user
    // between the checks and the insert.
    db.lockForBulkWrite({kUsers});
    const bool first = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Utenti")).toLongLong() == 0;
    // Returns before commit, so nothing is written.
    if (first && role != Role::Owner)
        return QStringLiteral("Il primo utente deve essere il titolare.");
    // Compares ignoring case and includes disabled users, so "rossi" blocks "Rossi" even when
    // inactive.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Utenti WHERE ") +
                      schema::equalsIgnoringCase(QStringLiteral("Nome")),
                  {name})
            .toLongLong() > 0)
        return QStringLiteral("Esiste già un utente di nome %1.").arg(name);
    const qint64 id = db.reserveId(*schema::table(kUsers));
    db.exec(QStringLiteral("INSERT INTO Utenti (ID, Nome, Ruolo, Password, Attivo) "
                           "VALUES (?, ?, ?, ?, 1)"),
            {id, name, roleName(role), hash});
    // Sets the flag on every Setup row; from here accessOf no longer answers Open.
    db.exec(QStringLiteral("UPDATE Setup SET AccessoProtetto = 1"));
    // Only name and role are recorded; the hash stays out of the log.
    db.recordChange(
        {RowChange::Kind::Added,
         kUsers,
         id,
         std::nullopt,
         {{QStringLiteral("Nome"), {}, name}, {QStringLiteral("Ruolo"), {}, roleName(role)}}});
    tx.commit();
    return std::nullopt;
}

// The change is made first and the owner count taken after it, in the same transaction: disabling
// the only active owner leaves 0 and the call returns before commit. When no active owner with a
// valid hash exists already, every call here is refused.
std::optional<QString> setActive(Database& db, qint64 id, bool active) {
    Transaction tx(db);
    db.lockForBulkWrite({kUsers});
    const QVariant before =
        db.scalar(QStringLiteral("SELECT Attivo FROM Utenti WHERE ID = ?"), {id});
    db.exec(QStringLiteral("UPDATE Utenti SET Attivo = ? WHERE ID = ?"), {active ? 1 : 0, id});
    // No row changed means the ID is gone.
    if (db.changes() == 0)
        return QStringLiteral("L'utente non esiste più.");
    if (activeOwners(db) == 0)
        return QStringLiteral("L'ultimo titolare attivo non può essere disattivato.");
    db.recordChange({RowChange::Kind::Changed,
                     kUsers,
                     id,
                     std::nullopt,
                     {{QStringLiteral("Attivo"), before, active ? 1 : 0}}});
    tx.commit();
    return std::nullopt;
}

// Unlike add and setActive this takes no bulk-write lock; a missing ID shows as no row changed.
std::optional<QString> setPassword(Database& db, qint64 id, const QString& password,
                                   const QString& confirmation) {
    if (std::optional<QString> problem = passwordProblem(password, confirmation))
        return problem;
    const QString hash = hashPassword(password);
    Transaction tx(db);
    db.exec(QStringLiteral("UPDATE Utenti SET Password = ? WHERE ID = ?"), {hash, id});
    if (db.changes() == 0)
        return QStringLiteral("L'utente non esiste più.");
    // The hash is never logged either.
    db.recordChange({RowChange::Kind::Changed,
                     kUsers,
                     id,
                     std::nullopt,
                     {{QStringLiteral("Password"), {}, QStringLiteral("(modificata)")}}});
    tx.commit();
    return std::nullopt;
}

// PostgreSQL only: true when the current role is a superuser, or holds USAGE on the role that owns
// the table registroaccessi in the current schema, matched ignoring case; COALESCE gives false
// when no such table exists.
bool logUnguardedOnServer(Database& db) {
    if (!db.isServer())
        return false;
    return db
        .scalar(
            QStringLiteral("SELECT (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) OR "
                           "COALESCE((SELECT pg_has_role(current_user, c.relowner, 'USAGE') "
                           "FROM pg_class c WHERE c.relkind = 'r' AND "
                           "c.relnamespace = current_schema()::regnamespace AND "
                           "lower(c.relname) = 'registroaccessi'), false)"))
        .toBool();
}

// Reads the first Setup row by ID. The isNull check keeps an empty column at the default rather
// than letting it read as 0 (never lock); stored 5000 gives 1440, -3 gives 0.
int idleMinutes(Database& db) {
    const QVariant stored = db.scalar(QStringLiteral("SELECT MinutiBlocco FROM Setup ORDER BY ID"));
    bool isNumber = false;
    const qint64 minutes = stored.toLongLong(&isNumber);
    return isNumber && !stored.isNull() ? int(std::clamp<qint64>(minutes, 0, 24 * 60))
                                        : kDefaultIdleMinutes;
}

// Clamps to the same 0–1440 range idleMinutes reads with. The update touches every Setup row,
// while the change record names only the smallest ID.
void setIdleMinutes(Database& db, int minutes) {
    Transaction tx(db);
    const QVariant before = db.scalar(QStringLiteral("SELECT MinutiBlocco FROM Setup ORDER BY ID"));
    const qint64 setup = db.scalar(QStringLiteral("SELECT MIN(ID) FROM Setup")).toLongLong();
    const int after = std::clamp(minutes, 0, 24 * 60);
    db.exec(QStringLiteral("UPDATE Setup SET MinutiBlocco = ?"), {after});
    db.recordChange({RowChange::Kind::Changed,
                     QStringLiteral("Setup"),
                     setup,
                     std::nullopt,
                     {{QStringLiteral("MinutiBlocco"), before, after}}});
    tx.commit();
}

// The same trimming and name rules as add refuse, without a query, any name that could never have
// been stored. Every active row matching the name ignoring case is tried, and the first with an
// unknown role is skipped; the result does not say which check failed.
std::optional<User> authenticate(Database& db, const QString& name, const QString& password) {
    const QString trimmed = name.trimmed();
    if (nameProblem(trimmed) || password.size() > kMaxPasswordLength)
        return std::nullopt;
    Statement row(db, QStringLiteral("SELECT ID, Nome, Ruolo, Attivo, Password FROM Utenti "
                                     "WHERE Attivo <> 0 AND ") +
                          schema::equalsIgnoringCase(QStringLiteral("Nome")));
    row.bind({trimmed});
    while (row.step()) {
        std::optional<User> user = userFrom(row);
        if (user && passwordMatches(row.text(4), password))
            return user;
    }
    return std::nullopt;
}

// 1, 2, 3, 4, 5 failures give 1, 2, 4, 8, 16 seconds; from 6 on it is 30. The test on 5 keeps the
// shift from overflowing at large counts.
int LoginThrottle::waitAfter(int failures) {
    if (failures <= 0)
        return 0;
    return failures > 5 ? 30 : std::min(30, 1 << (failures - 1));
}

// Example: 3 failures, the last 1 second ago, gives 4 − 1 = 3. A clock set back makes waited
// negative and the wait longer; the result is never below 0.
int LoginThrottle::secondsLeft(const QDateTime& now) const {
    if (m_failures == 0 || !m_lastFailure.isValid())
        return 0;
    const qint64 waited = m_lastFailure.secsTo(now);
    return static_cast<int>(std::max<qint64>(0, waitAfter(m_failures) - waited));
}

// Counts every failure, even one made while a wait was still running.
void LoginThrottle::failed(const QDateTime& now) {
    ++m_failures;
    m_lastFailure = now;
}

} // namespace users
