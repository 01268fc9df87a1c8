// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/TerminalCommand.h"

#include "store/Database.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace terminal {

bool asksFor(int argc, char* argv[], std::initializer_list<const char*> names) {
    for (int i = 1; i < argc; ++i)
        for (const char* name : names)
            if (std::strcmp(argv[i], name) == 0)
                return true;
    return false;
}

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

QString passwordFromTerminal(const QString& location) {
    if (!isatty(STDIN_FILENO))
        return {};
    std::fprintf(stderr, "Password per il database %s: ", location.toLocal8Bit().constData());
    termios shown{};
    tcgetattr(STDIN_FILENO, &shown);
    termios hidden = shown;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSANOW, &shown);
    std::fprintf(stderr, "\n");
    return QString::fromStdString(line);
}

std::optional<int> run(int argc, char* argv[]) {
    // A terminal command asks a server's password at the terminal; the program's windows ask in
    // a dialog of their own (App sets it).
    Database::setPasswordSource(passwordFromTerminal);
    for (auto* command : {copyDatabase, exportHealthExpenses, exportProgramFiles, verifyLog})
        if (const std::optional<int> status = command(argc, argv))
            return status;
    return std::nullopt;
}

} // namespace terminal
