// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

// The commands run from a terminal without a window (`corvella --copy-database ...`), and what
// they share: reading their values, their usage lines, the server's password typed at the
// terminal, and their exit statuses.
namespace terminal {

enum Exit : int {
    Done = 0,
    Failed = 1,   // nothing, or not everything, was done; the reason is printed
    WrongUse = 2, // the usage line is printed
    Listed = 3,   // what stops the command is listed and nothing was done
};

// Whether any argument is one of the names.
bool asksFor(int argc, char* argv[], std::initializer_list<const char*> names);
// The values that follow a command's option on the command line (`--copy-database FROM TO`), at
// most `count`; fewer when the line ends first. Nothing when the option is not there.
std::optional<QStringList> valuesOf(int argc, char* argv[], const char* option, int count);
// Prints the usage lines to the error stream; gives WrongUse.
int wrongUse(const char* usage);
// Prints what was not done and why to the error stream; gives Failed.
int failed(const char* what, const QString& reason);
// A secret typed at the terminal after the prompt, unseen; never stored. Empty when the input
// is not a terminal.
QString secretFromTerminal(const QString& prompt);
// The passphrase of an encrypted copy: the first line of the file `--passphrase-file FILE`
// names, else typed at the terminal after the prompt (nothing when empty). A file that cannot be
// read sets `unreadable`.
std::optional<QByteArray> passphraseOf(int argc, char* argv[], const QString& prompt,
                                       bool* unreadable);
// A server's password typed at the terminal, unseen; never stored.
QString passwordFromTerminal(const QString& location);
// A command that takes the practice's data out of it, on a practice with users, needs an owner:
// the name from `--owner NAME` or asked at the terminal, the password from the first line of
// `--password-file FILE` or typed unseen. The command is logged as `event` under that owner.
// Gives the exit status of a refusal (printed with `notDone`), nothing when the command may go on.
std::optional<int> refusedWithoutOwner(int argc, char* argv[], const QString& location,
                                       const char* notDone, const QString& event);

// The commands, each run when its option is on the line: its exit status, else nothing.
std::optional<int> copyDatabase(int argc, char* argv[]);
std::optional<int> exportHealthExpenses(int argc, char* argv[]);
std::optional<int> exportProgramFiles(int argc, char* argv[]);
std::optional<int> verifyCopy(int argc, char* argv[]);
std::optional<int> importPatients(int argc, char* argv[]);
std::optional<int> exportForAccountant(int argc, char* argv[]);
std::optional<int> verifyLog(int argc, char* argv[]);
std::optional<int> restoreCopy(int argc, char* argv[]);

// Runs the command the line names, the password asked at the terminal: its exit status, or
// nothing when the line names none (the program then opens its windows).
std::optional<int> run(int argc, char* argv[]);

} // namespace terminal
