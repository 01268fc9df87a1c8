// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/TerminalCommand.h"

#include "practice/AccessLog.h"
#include "practice/PracticeUsers.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/StoreMessages.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace terminal {

// Starts at 1, so the program's own name in argv[0] never matches.
bool asksFor(int argc, char* argv[], std::initializer_list<const char*> names) {
    for (int i = 1; i < argc; ++i)
        for (const char* name : names)
            if (std::strcmp(argv[i], name) == 0)
                return true;
    return false;
}

// Only the first occurrence counts, and the arguments after it are taken whatever they are. The
// option last on the line gives an empty list, which commands answer with wrongUse; an absent
// option gives nothing, so run() tries the next command.
std::optional<QStringList> valuesOf(int argc, char* argv[], const char* option, int count) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) != 0)
            continue;
        QStringList values;
        for (int v = i + 1; v < argc && values.size() < count; ++v)
            values << QString::fromLocal8Bit(argv[v]);
        return values;
    }
    return std::nullopt;
}

int wrongUse(const char* usage) {
    std::fputs(usage, stderr);
    return WrongUse;
}

int failed(const char* what, const QString& reason) {
    std::fprintf(stderr, "%s\n%s\n", what, reason.toUtf8().constData());
    return Failed;
}

namespace {

// A line typed at the terminal, unseen or not; nothing when there is no terminal.
QString typedLine(const QString& prompt, bool unseen) {
    // Without a terminal nothing is prompted and the terminal modes are untouched; the caller gets
    // an empty string.
    if (!isatty(STDIN_FILENO))
        return {};
    std::fprintf(stderr, "%s", prompt.toLocal8Bit().constData());
    termios shown{};
    tcgetattr(STDIN_FILENO, &shown);
    // Only the echo flag differs from the saved settings, so restoring `shown` afterwards puts the
    // terminal back as it was.
    termios hidden = shown;
    if (unseen)
        hidden.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSANOW, &shown);
    // The user's Enter was not echoed, so the newline is written here.
    if (unseen)
        std::fprintf(stderr, "\n");
    return QString::fromStdString(line);
}

} // namespace

std::optional<int> refusedWithoutOwner(int argc, char* argv[], const QString& location,
                                       const char* notDone, const QString& event) {
    std::shared_ptr<Database> db;
    users::Access access;
    try {
        db = Database::open(location);
        access = users::accessOf(*db);
    } catch (const StoreError& error) {
        return failed(notDone, storeErrorMessage(error));
    }
    // An Open practice needs no owner and the command goes on unlogged; a Damaged one is refused
    // with its fault.
    if (access.state == users::Access::State::Open)
        return std::nullopt;
    if (access.state == users::Access::State::Damaged)
        return failed(notDone, QStringLiteral("Lo studio non viene aperto: %1.").arg(access.fault));
    const std::optional<QStringList> owner = valuesOf(argc, argv, "--owner", 1);
    const QString name = owner && !owner->isEmpty()
                             ? owner->first()
                             : typedLine(QStringLiteral("Titolare: "), false);
    QString password;
    if (const std::optional<QStringList> file = valuesOf(argc, argv, "--password-file", 1);
        file && !file->isEmpty()) {
        QFile source(file->first());
        if (!source.open(QIODevice::ReadOnly))
            return failed(notDone,
                          QStringLiteral("Impossibile leggere il file %1.").arg(file->first()));
        // The read is bounded to room for kMaxPasswordLength characters of up to four UTF-8 bytes
        // each plus a CR LF; only the first line is read and its line-end characters are dropped.
        password = QString::fromUtf8(source.readLine(users::kMaxPasswordLength * 4 + 2))
                       .remove(u'\n')
                       .remove(u'\r');
    } else {
        password = typedLine(QStringLiteral("Password di %1: ").arg(name), true);
    }
    try {
        const std::optional<users::User> user = users::authenticate(*db, name, password);
        // A known user who is not an owner gets the same refusal as a wrong name or password.
        if (!user || user->role != users::Role::Owner)
            return failed(notDone, QStringLiteral("Lo studio ha utenti: servono il nome e la "
                                                  "password di un titolare (--owner NOME, "
                                                  "--password-file FILE)."));
        // Logged only once an owner is authenticated, with the time in UTC and the machine's host
        // name.
        accesslog::append(*db, {QDateTime::currentDateTimeUtc(),
                                user->name,
                                QSysInfo::machineHostName(),
                                std::nullopt,
                                event,
                                {}});
    } catch (const StoreError& error) {
        return failed(notDone, storeErrorMessage(error));
    }
    return std::nullopt;
}

QString passwordFromTerminal(const QString& location) {
    return typedLine(QStringLiteral("Password per il database %1: ").arg(location), true);
}

QString secretFromTerminal(const QString& prompt) {
    return typedLine(prompt, true);
}

std::optional<QByteArray> passphraseOf(int argc, char* argv[], const QString& prompt,
                                       bool* unreadable) {
    if (const std::optional<QStringList> file = valuesOf(argc, argv, "--passphrase-file", 1)) {
        // value(0) gives an empty path when the option has no value, so building the QFile first
        // does no harm and that case is reported as unreadable.
        QFile f(file->value(0));
        if (file->isEmpty() || !f.open(QIODevice::ReadOnly)) {
            *unreadable = true;
            return std::nullopt;
        }
        // Only the first line counts; every trailing CR and LF is cut and the bytes are kept as
        // read, not decoded.
        QByteArray line = f.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return line;
    }
    const QString typed = secretFromTerminal(prompt);
    // An empty line, or no terminal, gives no passphrase; verifyCopy then checks only the copy's
    // structure.
    if (typed.isEmpty())
        return std::nullopt;
    return typed.toUtf8();
}

std::optional<int> run(int argc, char* argv[]) {
    // A terminal command asks a server's password at the terminal; the program's windows ask in
    // a dialog of their own (App sets it).
    Database::setPasswordSource(passwordFromTerminal);
    // The first command whose option is on the line ends the loop with its status, so a line
    // naming two commands runs only the earlier one in this list.
    for (auto* command : {copyDatabase, exportHealthExpenses, exportProgramFiles, verifyCopy,
                          importPatients, exportForAccountant, verifyLog, restoreCopy})
        if (const std::optional<int> status = command(argc, argv))
            return status;
    return std::nullopt;
}

} // namespace terminal
