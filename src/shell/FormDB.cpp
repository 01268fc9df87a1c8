/*
 * Lets the user pick the database file the program works on, then hands over to the splash screen.
 * Each activation reads the Locdb quoted-line file into the path field. When the path names an
 * existing file and frmInput's remember-position flag is set, it confirms without waiting for the
 * user. Confirming opens the database, or creates it if the user agrees. It then closes a loaded
 * frmInput that reads another database, saves the flag if the button asked for it, and writes the
 * path back to Locdb. m_rememberRequested is the only state carried from the "Memorizza" button to
 * the next confirm.
 */
#include "shell/FormDB.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/QuotedLineFile.h"
#include "shell/frmInput.h"
#include "shell/frmSplash.h"
#include "store/Database.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

// The window has a fixed size and keeps only its title and close buttons; the three buttons are
// wired to rememberPosition, browse and confirm.
FormDB::FormDB(App& app)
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

    // The field's text is the only copy of the path; databasePath and every later step read it
    // from here.
    m_path = new QLineEdit(client);
    m_path->setObjectName(QStringLiteral("txtPercorso"));
    m_path->setAccessibleName(QStringLiteral("Percorso del database"));
    m_path->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    twips::place(m_path, 345, 960, 6255, 495);

    connect(addButton(QStringLiteral("Memorizza posizione DataBase"), 360, 1800, 2625, 480),
            &QAbstractButton::clicked, this, &FormDB::rememberPosition);
    connect(addButton(QStringLiteral("Sfoglia"), 3090, 1740, 1695, 615), &QAbstractButton::clicked,
            this, &FormDB::browse);
    connect(addButton(QStringLiteral("OK"), 4905, 1740, 1695, 615), &QAbstractButton::clicked, this,
            &FormDB::confirm);
}

// Returns the text as typed: surrounding spaces are kept, and confirm trims only to test for
// emptiness.
QString FormDB::databasePath() const {
    return m_path->text();
}

void FormDB::activated() {
    readLocation();
}

// If Locdb cannot be read, the default path is written to it and offered. Otherwise each item in
// turn replaces the field's text, so ["a", "b"] leaves "b".
void FormDB::readLocation() {
    const QString locdb = app().folder().locdbPath();
    const std::optional<QStringList> items = quotedfile::read(locdb);
    if (!items) {
        const QString defaultPath = app().folder().defaultDatabasePath();
        // Written whenever the read fails, so a later read finds the default if this write
        // succeeds.
        quotedfile::write(locdb, {defaultPath});
        // Text already in the field, such as a path typed before this activation, is kept instead
        // of the default.
        if (m_path->text().isEmpty())
            m_path->setText(defaultPath);
        return;
    }
    // Every item read replaces the path: the last one wins.
    for (const QString& item : *items)
        m_path->setText(item);
    // An automatic confirm can move straight on to the splash, so this window may never wait for
    // input.
    if (rememberFlagSet())
        confirm();
}

// A missing path or a folder gives false before frmInput's flag is read, so nothing is created on
// start.
bool FormDB::rememberFlagSet() {
    // A path that names no database reads as "not set" and creates nothing.
    if (!QFileInfo(databasePath()).isFile())
        return false;
    return app().screen<frmInput>().rememberPosition();
}

// Only marks the request; it is saved at the next confirm that gets past opening the database.
void FormDB::rememberPosition() {
    m_rememberRequested = true;
}

// The file dialog opens in the folder of the current path; cancelling leaves the field unchanged.
void FormDB::browse() {
    const std::optional<QString> chosen =
        app().dialogs().openFile(this, QStringLiteral("Scegli immagine"),
                                 QStringLiteral("File di DataBase (*.mdb);; Tutti i file(*.*) (*)"),
                                 QFileInfo(databasePath()).absolutePath());
    if (chosen)
        m_path->setText(*chosen);
}

void FormDB::confirm() {
    const QString path = databasePath();
    Dialogs& dialogs = app().dialogs();
    // A path of only spaces, such as "   ", counts as empty and stops here.
    if (path.trimmed().isEmpty()) {
        dialogs.inform(this, QStringLiteral("Indicare la posizione del database."));
        return;
    }
    try {
        // For a path that does not exist, declining the question leaves everything as it was.
        // Agreeing creates the database stamped with the clock's current date.
        if (!QFileInfo::exists(path)) {
            if (!dialogs.askYesNo(this, QStringLiteral("Il database indicato non esiste. Crearne "
                                                       "uno nuovo?")))
                return;
            Database::create(path, app().clock().today());
        } else {
            Database::open(path);
        }
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    // The settings window edits the database in use: one read on another path is closed (its
    // pending edits written there) and opens again on this one.
    if (frmInput* settings = app().loaded<frmInput>(); settings && settings->databaseName() != path)
        app().closeScreen(*settings);
    // The flag is cleared after saving, so a later confirm does not save it again.
    if (m_rememberRequested) {
        frmInput& settings = app().screen<frmInput>();
        settings.setRememberPosition(true);
        settings.save();
        m_rememberRequested = false;
    }
    // A failed write only warns; the program still goes on to the splash with this path.
    if (!quotedfile::write(app().folder().locdbPath(), {path}))
        dialogs.inform(this,
                       QStringLiteral("Impossibile scrivere il file Locdb nella cartella del "
                                      "programma."),
                       Dialogs::Icon::Warning);
    // The splash is shown before this window is hidden.
    app().show(app().screen<frmSplash>());
    app().hide(*this);
}

// Closing this window ends the whole program.
void FormDB::closeBoxClicked() {
    app().closeAll();
}
