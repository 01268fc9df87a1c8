// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// The practice's users: who may log in, with which role. A practice has none until the owner
// turns them on; from then on every start asks for a user and a password. Passwords are kept only
// as Argon2id hashes (libsodium's crypto_pwhash_str) and never logged or shown.
namespace users {

enum class Role { Owner, Dentist, Hygienist, Reception };

// The role's name as the practice reads it ("Titolare", "Odontoiatra", "Igienista",
// "Segreteria"), and back; nothing for a name that is no role.
QString roleName(Role role);
std::optional<Role> roleNamed(const QString& name);
QList<Role> allRoles();

struct User {
    qint64 id = 0;
    QString name;
    Role role = Role::Owner;
    bool active = true;
};

inline constexpr int kMinPasswordLength = 10;
// Longer passwords are refused rather than hashed: a megabyte pasted into the box is a mistake.
inline constexpr int kMaxPasswordLength = 1024;
inline constexpr int kMaxNameLength = 64;

// What is wrong with a new password, in Italian; nothing when it may be used.
std::optional<QString> passwordProblem(const QString& password, const QString& confirmation);

// The Argon2id hash of a password as libsodium writes it ("$argon2id$..."), at the cost for
// interactive logins; and whether a password matches one (false for a hash that cannot be read).
QString hashPassword(const QString& password);
bool passwordMatches(const QString& hash, const QString& password);

// Whether the practice asks for users: not yet, yes, or it should and its users cannot be read (a
// damaged or emptied table), in which case it must not be opened at all.
struct Access {
    enum class State { Open, Protected, Damaged } state = State::Open;
    // The fault, in Italian, when damaged.
    QString fault;
};
Access accessOf(Database& db);

// The users, by name.
QList<User> list(Database& db);

// Each change is one transaction and gives the reason it was refused, in Italian, or nothing.
// The first user of a practice must be an owner ("Titolare"); adding it turns users on.
std::optional<QString> add(Database& db, const QString& name, Role role, const QString& password,
                           const QString& confirmation);
// The last active owner is never disabled.
std::optional<QString> setActive(Database& db, qint64 id, bool active);
std::optional<QString> setPassword(Database& db, qint64 id, const QString& password,
                                   const QString& confirmation);

// The idle minutes after which a workstation locks itself (0: never; 10 until the owner sets
// them), and setting them (at most a day).
inline constexpr int kDefaultIdleMinutes = 10;
int idleMinutes(Database& db);
void setIdleMinutes(Database& db, int minutes);

// On a server, whether this workstation connects as a role that could lift the server's guard of
// the access log (the tables' owner, or a superuser): a practice set up with a single role, told
// how to move to an owner and a workstation role. Always false on a file.
bool logUnguardedOnServer(Database& db);

// The active user with this name and password; nothing for a wrong name, a wrong password or a
// disabled user alike (the caller never tells which).
std::optional<User> authenticate(Database& db, const QString& name, const QString& password);

// The growing wait after failed logins at one workstation: none before the first failure, then
// 1, 2, 4, ... seconds, at most 30, counted from the last failure on the program's clock.
class LoginThrottle {
public:
    static int waitAfter(int failures);
    // Seconds still to wait before another attempt; 0 when one may be made now.
    int secondsLeft(const QDateTime& now) const;
    void failed(const QDateTime& now);
    void succeeded() { m_failures = 0; }
    int failures() const { return m_failures; }

private:
    int m_failures = 0;
    QDateTime m_lastFailure;
};

} // namespace users
