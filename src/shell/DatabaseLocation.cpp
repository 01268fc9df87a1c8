// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/DatabaseLocation.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/Cp1252.h"
#include "common/QuotedLineFile.h"
#include "shell/PracticeSettings.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

DatabaseLocation::DatabaseLocation(App& app)
    : Screen(app, kName, QStringLiteral("Localizza DataBase")) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 6945, 3105);
    QWidget* client = centralWidget();

    auto* intro = new QLabel(
        QStringLiteral("Sarà utilizzato il Database  nella posizione appresso indicata.     Per "
                       "utilizzare un'altra origine dei dati cliccare sul pulsante Sfoglia."),
        client);
    intro->setWordWrap(true);
    twips::place(intro, 345, 120, 5895, 735);

    m_path = new QLineEdit(client);
    m_path->setObjectName(QStringLiteral("txtPercorso"));
    m_path->setAccessibleName(QStringLiteral("Percorso del database"));
    m_path->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    twips::place(m_path, 345, 960, 6255, 495);

    connect(addButton(QStringLiteral("Memorizza posizione DataBase"), 360, 1800, 2625, 480),
            &QAbstractButton::clicked, this, &DatabaseLocation::rememberPosition);
    connect(addButton(QStringLiteral("Sfoglia"), 3090, 1740, 1695, 615), &QAbstractButton::clicked,
            this, &DatabaseLocation::browse);
    connect(addButton(QStringLiteral("OK"), 4905, 1740, 1695, 615), &QAbstractButton::clicked, this,
            &DatabaseLocation::confirm);
}

QString DatabaseLocation::databasePath() const {
    return m_path->text();
}

void DatabaseLocation::activated() {
    readLocation();
}

void DatabaseLocation::readLocation() {
    const QString locdb = app().folder().locdbPath();
    const std::optional<QStringList> items = quotedfile::read(locdb);
    if (!items) {
        const QString defaultPath = app().folder().defaultDatabasePath();
        if (m_path->text().isEmpty())
            m_path->setText(defaultPath);
        // A Locdb that exists but cannot be read still holds the practice's path: it is left
        // as it is, and the user is told.
        if (QFileInfo::exists(locdb))
            app().dialogs().inform(
                this,
                QStringLiteral("Impossibile leggere il file %1: controllare la posizione del "
                               "database prima di confermarla.")
                    .arg(QDir::toNativeSeparators(locdb)),
                Dialogs::Icon::Warning);
        else
            quotedfile::write(locdb, {defaultPath});
        return;
    }
    // Every item read replaces the path: the last one wins.
    for (const QString& item : *items)
        m_path->setText(item);
    if (rememberFlagSet())
        confirm();
}

bool DatabaseLocation::rememberFlagSet() {
    // A path that names no database (no file, an empty server database) reads as "not set" and
    // creates nothing.
    const bool server = Database::isServerLocation(databasePath());
    if (!server && !QFileInfo(databasePath()).isFile())
        return false;
    // A remembered file that cannot be used is said at once, and the user chooses another.
    try {
        if (server && Database::isEmptyServerDatabase(databasePath()))
            return false;
        Database::open(databasePath());
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    return app().screen<PracticeSettings>().rememberPosition();
}

void DatabaseLocation::rememberPosition() {
    m_rememberRequested = true;
}

void DatabaseLocation::browse() {
    const std::optional<QString> chosen =
        app().dialogs().openFile(this, QStringLiteral("Scegli immagine"),
                                 QStringLiteral("File di DataBase (*.mdb);; Tutti i file(*.*) (*)"),
                                 QFileInfo(databasePath()).absolutePath());
    if (chosen)
        m_path->setText(*chosen);
}

void DatabaseLocation::confirm() {
    const QString path = databasePath();
    Dialogs& dialogs = app().dialogs();
    if (path.trimmed().isEmpty()) {
        dialogs.inform(this, QStringLiteral("Indicare la posizione del database."));
        return;
    }
    QString location = path;
    try {
        if (!openOrCreate(location))
            return;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    // A password typed in a server's address is used for this run only, never remembered.
    if (Database::isServerLocation(location)) {
        location = Database::open(location)->path();
        m_path->setText(location);
    }
    if (!app().useDatabase(location))
        return;
    if (m_rememberRequested) {
        PracticeSettings& settings = app().screen<PracticeSettings>();
        settings.setRememberPosition(true);
        settings.save();
        m_rememberRequested = false;
    }
    // Locdb is single-byte: a path it cannot carry would come back mangled and name no file.
    if (cp1252::decode(cp1252::encode(location)) != location)
        dialogs.inform(this,
                       QStringLiteral("Il percorso %1 contiene caratteri che non possono essere "
                                      "memorizzati: il database sarà usato solo fino alla "
                                      "chiusura del programma.")
                           .arg(QDir::toNativeSeparators(location)),
                       Dialogs::Icon::Warning);
    else if (!quotedfile::write(app().folder().locdbPath(), {location}))
        dialogs.inform(this,
                       QStringLiteral("Impossibile scrivere il file Locdb nella cartella del "
                                      "programma."),
                       Dialogs::Icon::Warning);
    leaveFor(app().accessRequired() && !app().user() ? ScreenId::Login : ScreenId::Splash);
}

bool DatabaseLocation::openOrCreate(const QString& location) {
    const bool server = Database::isServerLocation(location);
    const bool missing =
        server ? Database::isEmptyServerDatabase(location) : !QFileInfo::exists(location);
    if (!missing) {
        Database::open(location);
        return true;
    }
    // No is the default: a disk that is not mounted, or a wrong server address, must not
    // quietly become a new, empty practice.
    if (!app().dialogs().askYesNoDefaultNo(
            this, QStringLiteral("Il database %1 non esiste. Crearne uno nuovo?")
                      .arg(server ? location : QDir::toNativeSeparators(location))))
        return false;
    Database::create(location, app().clock().today());
    return true;
}

void DatabaseLocation::closeBoxClicked() {
    app().closeAll();
}
