// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/App.h"
#include "app/GuardedApplication.h"
#include "commands/TerminalCommand.h"
#include "common/Clock.h"
#include "common/Version.h"
#include "store/ProgramFolder.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <optional>

namespace {

// The options and the program folder, as the manual page corvella(1) describes them.
constexpr const char* kHelp =
    "Uso: corvella [--folder CARTELLA]\n"
    "     corvella --copy-database ORIGINE DESTINAZIONE [--encrypt]\n"
    "     corvella --restore COPIA STUDIO [--passphrase-file FILE]\n"
    "     corvella --export-730 STUDIO DAL AL FILE [--skip-invalid]\n"
    "     corvella --export-files STUDIO CARTELLA\n"
    "     corvella --verify-copy COPIA [--passphrase-file FILE]\n"
    "     corvella --import-patients STUDIO FILE [--dry-run]\n"
    "     corvella --export-csv STUDIO COSA DAL AL FILE\n"
    "     corvella --verify-log STUDIO\n"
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
    "                      PGPASSWORD non la danno; con --encrypt DESTINAZIONE è un file\n"
    "                      cifrato con la chiave delle copie di sicurezza di ORIGINE\n"
    "  --restore COPIA STUDIO\n"
    "                      mette i dati della copia di sicurezza COPIA al posto di quelli\n"
    "                      del file dello studio, poi esce; la frase di accesso di una copia\n"
    "                      cifrata si chiede al terminale o si legge con --passphrase-file.\n"
    "                      Lo studio com'era resta accanto al suo file. Uscita 1: non\n"
    "                      ripristinata, lo studio è com'era; 2: uso errato\n"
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
    "  --verify-copy COPIA controlla una copia di sicurezza senza ripristinarla, poi esce; una\n"
    "                      copia cifrata si controlla per intero con la sua frase di accesso\n"
    "                      (chiesta al terminale o letta dalla prima riga del file dato con\n"
    "                      --passphrase-file), senza solo nella struttura. Uscita 1: copia\n"
    "                      danneggiata o non aperta; 2: uso errato\n"
    "  --import-patients STUDIO FILE\n"
    "                      porta nello studio i pazienti di un foglio di calcolo salvato\n"
    "                      come CSV da un altro programma: ogni colonna va nella casella\n"
    "                      della scheda che il suo titolo nomina; ogni riga viene elencata\n"
    "                      come nuova, già presente o scartata (e perché), poi esce. Con\n"
    "                      --dry-run non memorizza nulla. Uscita 1: file illeggibile o nulla\n"
    "                      memorizzato; 2: uso errato\n"
    "  --export-csv STUDIO COSA DAL AL FILE\n"
    "                      scrive in FILE, per il commercialista, i dati dal giorno DAL al\n"
    "                      giorno AL (gg/mm/aaaa) come foglio di calcolo CSV in italiano\n"
    "                      (punto e virgola, virgola decimale, UTF-8 con BOM), poi esce;\n"
    "                      COSA è fatture (registro delle fatture emesse), diario, cassa,\n"
    "                      totali o schede (tutte, qualunque sia il periodo). Uscita 1: file\n"
    "                      non scritto; 2: uso errato\n"
    "  --owner NOME, --password-file FILE\n"
    "                      per uno studio con utenti, --copy-database, --restore,\n"
    "                      --export-730 e --export-files chiedono nome e password di un\n"
    "                      titolare: il nome da --owner, la password dalla prima riga di\n"
    "                      FILE; senza, li chiedono al terminale\n"
    "  --verify-log STUDIO verifica la catena delle impronte del registro degli accessi e\n"
    "                      stampa il numero delle righe e la prima riga alterata, poi esce.\n"
    "                      Uscita 0: registro integro; 1: registro alterato; 2: uso errato\n"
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

} // namespace

// Startup has three stages: version and help answered from the raw arguments, then the terminal
// commands, and only then the windowed program, which needs a display.
int main(int argc, char* argv[]) {
    // --version and --help are answered before the application object exists: no display is
    // needed and no file is touched.
    if (terminal::asksFor(argc, argv, {"--version", "-v"})) {
        std::printf("Corvella %s\n", programVersion());
        return 0;
    }
    // "-?" is accepted as well as the two spellings listed in the help text.
    if (terminal::asksFor(argc, argv, {"--help", "-h", "-?"})) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    // When terminal::run gives back a status, the process ends with it before any QApplication
    // exists; an empty optional lets the windowed program start.
    if (const std::optional<int> status = terminal::run(argc, argv))
        return *status;
    // Created before any widget, so every event of the windows passes through its exception guard;
    // its constructor also applies the layout fonts and the accessibility support.
    GuardedApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvella"));
    QApplication::setApplicationVersion(QString::fromUtf8(programVersion()));
    QGuiApplication::setDesktopFileName(QStringLiteral(CORVELLA_APP_ID));
    // Closing the last window does not end the program; the quit comes from App::finished, or from
    // the session, both connected below.
    QApplication::setQuitOnLastWindowClosed(false);

    // A local of main, so it stays installed for the whole of exec; if the Italian catalogue of Qt
    // is not found, the program runs with Qt's own untranslated strings.
    QTranslator qtItalian;
    if (qtItalian.load(QStringLiteral("qtbase_it"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtItalian);

    // Only --folder and --screenshot are declared here, since help, version and the terminal
    // commands were handled above; process() stops the program with a message on an option it does
    // not know.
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

    // Without --folder, the default path from ProgramFolder is used.
    const QString folder =
        parser.isSet(folderOption) ? parser.value(folderOption) : ProgramFolder::defaultPath();
    // Locals of main, destroyed in reverse order after exec returns: app first, then dialogs,
    // clock and finally qapp.
    Clock clock;
    QtDialogs dialogs;
    App app{ProgramFolder(folder), clock, dialogs};
    // Queued, so quit runs from the event loop after the emitting slot has returned; a finished
    // emitted during app.start(), before exec, is delivered once the loop begins.
    QObject::connect(&app, &App::finished, &qapp, &QApplication::quit, Qt::QueuedConnection);
    // Ending the desktop session quits without "Chiudi": pending edits are written all the same.
    QObject::connect(&qapp, &QApplication::aboutToQuit, &app, &App::closeAll);

    // The timer is tied to app as context, and the lambda captures app by reference, which main
    // keeps alive until exec returns.
    if (parser.isSet(shotOption)) {
        const QString shot = parser.value(shotOption);
        QTimer::singleShot(2000, &app, [&app, shot] {
            // With no active screen nothing is saved, but the windows are closed all the same; a
            // failed save is not reported.
            if (Screen* screen = app.activeScreen())
                screen->grab().save(shot, "PNG");
            app.closeAll();
        });
    }
    // The first windows are opened before exec, which then delivers their events; exec's result is
    // the process exit status.
    app.start();
    return qapp.exec();
}
