// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/App.h"
#include "app/GuardedApplication.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/Version.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/HealthExpenseExport.h"
#include "store/ProgramFiles.h"
#include "store/ProgramFolder.h"
#include "ui/QtDialogs.h"
#include "ui/StoreMessages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Whether any argument is one of the names. --version and --help are answered before the
// application object exists: no display is needed and no file is touched.
bool asksFor(int argc, char* argv[], std::initializer_list<const char*> names) {
    for (int i = 1; i < argc; ++i)
        for (const char* name : names)
            if (std::strcmp(argv[i], name) == 0)
                return true;
    return false;
}

// The values that follow a command's option on the command line (`--copy-database FROM TO`), at
// most `count`; fewer when the line ends first. Nothing when the option is not there.
std::optional<QStringList> commandValues(int argc, char* argv[], const char* option, int count) {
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

// The options and the program folder, as the manual page corvella(1) describes them.
constexpr const char* kHelp =
    "Uso: corvella [--folder CARTELLA]\n"
    "     corvella --copy-database ORIGINE DESTINAZIONE\n"
    "     corvella --export-730 STUDIO DAL AL FILE [--skip-invalid]\n"
    "     corvella --export-files STUDIO CARTELLA\n"
    "Gestione dello studio dentistico.\n"
    "\n"
    "Opzioni:\n"
    "  --folder CARTELLA   usa CARTELLA come cartella del programma invece di quella\n"
    "                      predefinita\n"
    "  --copy-database ORIGINE DESTINAZIONE\n"
    "                      copia uno studio intero da un file di database o da un database\n"
    "                      su server (postgresql://server[:porta]/database?user=utente) in un\n"
    "                      file che non esiste ancora o in un database vuoto del server, poi\n"
    "                      esce; la password del server viene chiesta se ~/.pgpass o\n"
    "                      PGPASSWORD non la danno\n"
    "  --export-730 STUDIO DAL AL FILE\n"
    "                      scrive in FILE (.zip) le spese sanitarie delle fatture emesse dal\n"
    "                      giorno DAL al giorno AL (gg/mm/aaaa) per il Sistema Tessera\n"
    "                      Sanitaria, poi esce; STUDIO è il file del database o l'indirizzo\n"
    "                      del server. Le fatture che non si possono inviare vengono elencate\n"
    "                      e non si scrive nulla (uscita 3), a meno di --skip-invalid, che\n"
    "                      scrive le altre. Uscita 1: esportazione non riuscita; 2: uso errato\n"
    "  --export-files STUDIO CARTELLA\n"
    "                      scrive in CARTELLA l'agenda (Agd/), gli elenchi dei pazienti (Prv/)\n"
    "                      e il tariffario (Tariffario) dello studio nei file del formato\n"
    "                      di sempre, poi esce; STUDIO è il file del database o l'indirizzo\n"
    "                      del server. Uscita 1: qualcosa non è stato scritto (elencato);\n"
    "                      2: uso errato\n"
    "  --screenshot PNG    salva l'immagine della prima finestra dopo due secondi ed esce\n"
    "  -h, --help          mostra questo aiuto ed esce\n"
    "  -v, --version       mostra la versione ed esce\n"
    "\n"
    "Cartella del programma: ~/.local/share/Corvella ($XDG_DATA_HOME/Corvella), o quella data\n"
    "con --folder. Contiene il database predefinito Corvella.mdb (tutti i dati dello studio,\n"
    "agenda, elenchi dei pazienti e tariffario compresi), Locdb (la posizione del database in\n"
    "uso) e Backup/ (le copie di sicurezza). Tariffario, Prv/ e Agd/ delle versioni precedenti,\n"
    "se ci sono, vengono importati nel database una volta, alla prima apertura.\n"
    "\n"
    "Manuale: man corvella; /usr/share/doc/corvella/manual.md\n";

// A server's password typed at the terminal, unseen; never stored.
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

// `corvella --copy-database FROM TO`: moves a practice between a file and a server database.
std::optional<int> copyDatabase(int argc, char* argv[]) {
    const std::optional<QStringList> values = commandValues(argc, argv, "--copy-database", 2);
    if (!values)
        return std::nullopt;
    if (values->size() < 2) {
        std::fprintf(stderr, "Uso: corvella --copy-database ORIGINE DESTINAZIONE\n"
                             "ORIGINE e DESTINAZIONE sono un file di database o un indirizzo "
                             "postgresql://server/database?user=utente\n");
        return 2;
    }
    try {
        for (const databasecopy::TableCount& count :
             databasecopy::copy(values->at(0), values->at(1)))
            std::printf("%s: %lld righe\n", count.table.toUtf8().constData(),
                        static_cast<long long>(count.rows));
        std::printf("Copia completata: righe e totali verificati.\n");
        return 0;
    } catch (const StoreError& error) {
        std::fprintf(stderr, "Copia non eseguita: la destinazione non è stata modificata.\n%s\n",
                     storeErrorMessage(error).toUtf8().constData());
        return 1;
    }
}

// `corvella --export-730 PRACTICE FROM TO FILE [--skip-invalid]`: the health-expense file of a
// period. 0: written; 1: not written (settings, certificate, database, file); 2: wrong use;
// 3: invoices that cannot be sent, listed, and nothing written.
std::optional<int> exportHealthExpenses(int argc, char* argv[]) {
    const std::optional<QStringList> values = commandValues(argc, argv, "--export-730", 4);
    if (!values)
        return std::nullopt;
    const std::optional<QDate> from =
        values->size() > 1 ? fmt::parseDate(values->at(1)) : std::nullopt;
    const std::optional<QDate> to =
        values->size() > 2 ? fmt::parseDate(values->at(2)) : std::nullopt;
    if (values->size() < 4 || !from || !to || *from > *to) {
        std::fprintf(stderr, "Uso: corvella --export-730 STUDIO DAL AL FILE [--skip-invalid]\n"
                             "DAL e AL sono date (gg/mm/aaaa), DAL non dopo AL\n");
        return 2;
    }
    const bool skipInvalid = asksFor(argc, argv, {"--skip-invalid"});
    const QString location = values->at(0);
    const QString file = values->at(3);
    try {
        const std::shared_ptr<Database> db = Database::open(location);
        const healthexpense::Plan plan = healthexpense::prepare(*db, *from, *to);
        if (!plan.blocking.isEmpty())
            throw healthexpense::ExportError{plan.blocking.join(u'\n')};
        const QStringList excluded = healthexpense::describe(plan.excluded);
        if (!excluded.isEmpty()) {
            std::fprintf(stderr, "Fatture che non si possono inviare così come sono:\n");
            for (const QString& line : excluded)
                std::fprintf(stderr, "  %s\n", line.toUtf8().constData());
            if (!skipInvalid) {
                std::fprintf(stderr, "Nessun file scritto (--skip-invalid scrive le altre).\n");
                return 3;
            }
        }
        const int written = healthexpense::exportTo(plan, file);
        std::printf("%s: %d documenti di spesa scritti.\n", file.toUtf8().constData(), written);
        return 0;
    } catch (const healthexpense::ExportError& error) {
        std::fprintf(stderr, "Esportazione non eseguita.\n%s\n",
                     error.message.toUtf8().constData());
    } catch (const StoreError& error) {
        std::fprintf(stderr, "Esportazione non eseguita.\n%s\n",
                     storeErrorMessage(error).toUtf8().constData());
    }
    return 1;
}

// `corvella --export-files PRACTICE DIR`: the appointment book, the patients' lists and the price
// list as the program folder's files of old. 0: all written; 1: something not written (each
// named); 2: wrong use.
std::optional<int> exportProgramFiles(int argc, char* argv[]) {
    const std::optional<QStringList> values = commandValues(argc, argv, "--export-files", 2);
    if (!values)
        return std::nullopt;
    if (values->size() < 2) {
        std::fprintf(stderr, "Uso: corvella --export-files STUDIO CARTELLA\n"
                             "STUDIO è un file di database o un indirizzo "
                             "postgresql://server/database?user=utente\n");
        return 2;
    }
    const ProgramFolder folder(values->at(1));
    const QByteArray where = QDir::toNativeSeparators(folder.path()).toUtf8();
    try {
        const std::shared_ptr<Database> db = Database::open(values->at(0));
        if (!folder.ensureExists() || !QFileInfo(folder.path()).isDir()) {
            std::fprintf(stderr, "Esportazione non eseguita: impossibile creare la cartella %s.\n",
                         where.constData());
            return 1;
        }
        const programfiles::ExportReport report = programfiles::exportTo(*db, folder);
        std::printf("%s: scritti %d giorni dell'agenda (Agd), %d elenchi dei pazienti (Prv), "
                    "%d righe del tariffario (Tariffario).\n",
                    where.constData(), report.days, report.lists, report.priceLines);
        if (report.problems.isEmpty())
            return 0;
        std::fprintf(stderr, "Non scritti:\n");
        for (const programfiles::Problem& problem : report.problems)
            std::fprintf(stderr, "  %s: %s\n",
                         QDir::toNativeSeparators(problem.file).toUtf8().constData(),
                         problem.reason.toUtf8().constData());
    } catch (const StoreError& error) {
        std::fprintf(stderr, "Esportazione non eseguita.\n%s\n",
                     storeErrorMessage(error).toUtf8().constData());
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (asksFor(argc, argv, {"--version", "-v"})) {
        std::printf("Corvella %s\n", programVersion());
        return 0;
    }
    if (asksFor(argc, argv, {"--help", "-h", "-?"})) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    // A terminal command asks a server's password at the terminal; the program's windows ask in
    // a dialog of their own (App sets it).
    Database::setPasswordSource(passwordFromTerminal);
    if (const std::optional<int> copied = copyDatabase(argc, argv))
        return *copied;
    if (const std::optional<int> exported = exportHealthExpenses(argc, argv))
        return *exported;
    if (const std::optional<int> exported = exportProgramFiles(argc, argv))
        return *exported;
    GuardedApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvella"));
    QApplication::setApplicationVersion(QString::fromUtf8(programVersion()));
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVELLA_APP_ID));
    QApplication::setQuitOnLastWindowClosed(false);

    QTranslator qtItalian;
    if (qtItalian.load(QStringLiteral("qtbase_it"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtItalian);

    QCommandLineParser parser;
    const QCommandLineOption folderOption(
        QStringLiteral("folder"), QStringLiteral("Cartella del programma."), QStringLiteral("DIR"));
    const QCommandLineOption shotOption(QStringLiteral("screenshot"),
                                        QStringLiteral("Salva l'immagine della prima finestra "
                                                       "dopo due secondi ed esce."),
                                        QStringLiteral("PNG"));
    parser.addOption(folderOption);
    parser.addOption(shotOption);
    parser.process(qapp);

    const QString folder =
        parser.isSet(folderOption) ? parser.value(folderOption) : ProgramFolder::defaultPath();
    Clock clock;
    QtDialogs dialogs;
    App app{ProgramFolder(folder), clock, dialogs};
    QObject::connect(&app, &App::finished, &qapp, &QApplication::quit, Qt::QueuedConnection);
    // Ending the desktop session quits without "Chiudi": pending edits are written all the same.
    QObject::connect(&qapp, &QApplication::aboutToQuit, &app, &App::closeAll);

    if (parser.isSet(shotOption)) {
        const QString shot = parser.value(shotOption);
        QTimer::singleShot(2000, &app, [&app, shot] {
            if (Screen* screen = app.activeScreen())
                screen->grab().save(shot, "PNG");
            app.closeAll();
        });
    }
    app.start();
    return qapp.exec();
}
