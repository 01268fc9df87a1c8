#include "app/App.h"
#include "app/GuardedApplication.h"
#include "common/Clock.h"
#include "store/ProgramFolder.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>

namespace {

// Answered before the application object exists: no display is needed and no file is touched.
bool asksForVersion(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    if (asksForVersion(argc, argv)) {
        std::printf("Corvella %s\n", CORVELLA_VERSION);
        return 0;
    }
    GuardedApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvella"));
    QApplication::setApplicationVersion(QStringLiteral(CORVELLA_VERSION));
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
    parser.addHelpOption();
    parser.addVersionOption();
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
