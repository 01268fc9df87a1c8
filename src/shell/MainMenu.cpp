// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/MainMenu.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "shell/DatabaseLocation.h"
#include "shell/ManualViewer.h"
#include "shell/PracticeRegisters.h"
#include "shell/PracticeSettings.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Logo.h"
#include "ui/NotYet.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>

// m_setup reads the Setup table and m_binder ties the notes panel to that record. Both are created
// before the widgets that use them.
MainMenu::MainMenu(App& app)
    : Screen(app, kName, QStringLiteral("Corvella"))
    , m_setup(new Recordset(this))
    , m_binder(new Binder(*m_setup, this)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 10080, 5340);
    twips::centreOnScreen(this);
    m_setup->setRecordSource(QStringLiteral("Setup"));
    centralWidget()->setStyleSheet(
        QStringLiteral("#frmInizio_client { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 #dfe9f5, stop:1 #9fb8d6); }"));

    auto* frame = new QFrame(centralWidget());
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    twips::place(frame, 120, 60, 7335, 4455);

    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAccessibleName(QStringLiteral("Logo"));
    picture->setScaledContents(true);
    picture->setPixmap(logoPixmap(twips::toPixels(3255), twips::toPixels(3015)));
    twips::place(picture, 360, 720, 3255, 3015);

    // The six buttons are stacked in the frame 690 twips apart: top = 240 + i × 690, so "Chiudi"
    // (i = 5) sits at 3690.
    const QStringList captions = {"Cerca Paziente", "Nuovo Paziente", "Elenco Pazienti",
                                  "Query",          "Agenda",         "Chiudi"};
    const QFont font = layoutFont(QStringLiteral("Comic Sans MS"), 14.25, true);
    for (int i = 0; i < captions.size(); ++i) {
        QAbstractButton* button = addButton(captions[i], 4080, 240 + i * 690, 2625, 480, frame);
        button->setFont(font);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: #2a5f9e; border: 1px solid #163a66; "
            "border-radius: 4px; } QPushButton:disabled { color: #c8d3e0; background: #7f95b0; }"));
        // Each caption is matched to its handler by text, so renaming an entry in the list above
        // also needs the matching branch changed.
        if (captions[i] == u"Chiudi")
            connect(button, &QAbstractButton::clicked, this, &MainMenu::quit);
        else if (captions[i] == u"Nuovo Paziente")
            connect(button, &QAbstractButton::clicked, this, &MainMenu::newPatient);
        else if (captions[i] == u"Cerca Paziente")
            connect(button, &QAbstractButton::clicked, this, &MainMenu::showSearch);
        else if (captions[i] == u"Elenco Pazienti")
            connect(button, &QAbstractButton::clicked, this, &MainMenu::showList);
        else if (captions[i] == u"Query") {
            leadsTo(button, ScreenId::AccountingHub);
            connect(button, &QAbstractButton::clicked, this, &MainMenu::showAccounts);
        } else if (captions[i] == u"Agenda")
            connect(button, &QAbstractButton::clicked, this, &MainMenu::showAgenda);
        else
            notYetAvailable(button);
    }

    auto* header = new QLabel(QStringLiteral("Appunti"), centralWidget());
    header->setObjectName(QStringLiteral("lblAppunti"));
    header->setFont(layoutFont(QStringLiteral("Segoe Print"), 14.25));
    header->setAlignment(Qt::AlignCenter);
    header->setFrameStyle(QFrame::Box | QFrame::Plain);
    header->setStyleSheet(QStringLiteral("background: #d3d3d3;"));
    twips::place(header, 7560, 60, 2415, 495);
    auto* notes = new QTextEdit(centralWidget());
    notes->setAccessibleName(QStringLiteral("Appunti"));
    header->setBuddy(notes);
    twips::place(notes, 7560, 555, 2415, 3960);
    // The notes are field memo1 of the Setup record; deactivated saves that row when the menu is
    // left.
    m_binder->bind(notes, QStringLiteral("memo1"));

    buildMenus();
}

// A null menu puts the action straight on the menu bar. Each action is named after its caption,
// '&' included, e.g. "&Setup".
void MainMenu::buildMenus() {
    auto action = [this](QMenu* menu, const QString& caption) {
        QAction* a = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
        a->setObjectName(caption);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("&File"));
    file->setToolTipsVisible(true);
    QAction* search = action(file, QStringLiteral("Cerca"));
    search->setShortcut(Qt::Key_F1);
    connect(search, &QAction::triggered, this, &MainMenu::showSearch);
    // All four entries open the same registers screen.
    for (const char* caption :
         {"&Scadenziario", "&Laboratorio odontotecnico", "&Magazzino", "&In Esaurimento"}) {
        QAction* registers = action(file, QString::fromUtf8(caption));
        leadsTo(registers, ScreenId::PracticeRegisters);
        connect(registers, &QAction::triggered, this, &MainMenu::showRegisters);
    }
    QAction* recallList = action(file, QStringLiteral("Richia&mi"));
    leadsTo(recallList, ScreenId::RecallList);
    connect(recallList, &QAction::triggered, this, [this] { leaveFor(ScreenId::RecallList); });
    QAction* prescriptions = action(file, QStringLiteral("&Ricettario"));
    leadsTo(prescriptions, ScreenId::Prescriptions);
    // The prescriptions screen starts a new item only if mayOpen allows that screen.
    connect(prescriptions, &QAction::triggered, this, [this] {
        if (this->app().mayOpen(ScreenId::Prescriptions))
            this->app().screen(ScreenId::Prescriptions).startNew();
    });
    connect(action(file, QStringLiteral("&Help")), &QAction::triggered, this, &MainMenu::showHelp);
    connect(action(file, QStringLiteral("&About")), &QAction::triggered, this,
            &MainMenu::showAbout);
    connect(action(file, QStringLiteral("Modifica posizione Database")), &QAction::triggered, this,
            &MainMenu::changeDatabaseLocation);
    connect(action(file, QStringLiteral("Cambia password...")), &QAction::triggered, this,
            &MainMenu::changeOwnPassword);

    // Setup, Tariffario and Cancella are top-level menu-bar actions, not entries of File.
    QAction* settings = action(nullptr, QStringLiteral("&Setup"));
    leadsTo(settings, ScreenId::PracticeSettings);
    connect(settings, &QAction::triggered, this, &MainMenu::showSettings);
    QAction* priceList = action(nullptr, QStringLiteral("&Tariffario"));
    leadsTo(priceList, ScreenId::PriceListEditor);
    connect(priceList, &QAction::triggered, this, &MainMenu::showPriceList);
    // Kept as a member so activated can hide or show it by the deletion setting.
    m_deleteMenu = action(nullptr, QStringLiteral("&Cancella"));
    leadsTo(m_deleteMenu, ScreenId::Cleanup);
    connect(m_deleteMenu, &QAction::triggered, this, &MainMenu::showCleanUp);
}

// The recall reminder runs only when the Setup record opens on the database. The copy reminder is
// shown either way.
void MainMenu::load() {
    if (openOnDatabase(*m_setup))
        remindRecall();
    if (const std::optional<QString> reminder = app().copyReminder())
        app().dialogs().inform(this, *reminder, Dialogs::Icon::Warning);
}

// Shows at most one reminder per load. For example, if the first card with a date is due later and
// the second is overdue, the first is skipped, the second is reminded, and the scan stops.
void MainMenu::remindRecall() {
    try {
        // The scan reads the card's table in its storage order; the card is loaded by it.
        app().screen(ScreenId::PatientCard);
        // A separate recordset on the app's database path, so m_setup's position is not moved;
        // ORDER BY ID gives the scan its order.
        Recordset cards;
        cards.setDatabaseName(app().databasePath());
        cards.setRecordSource(QStringLiteral("SELECT ID, Nome, cognome, \"Data richiamo\" FROM "
                                             "Pazienti ORDER BY ID"));
        cards.refresh();
        const QDate today = app().clock().today();
        const int count = cards.recordCount();
        // The count is taken once, and moveNext runs in the loop's step, so a continue still
        // advances to the next card.
        for (int i = 0; i < count; ++i, cards.moveNext()) {
            // Cards with a blank recall date are skipped.
            const QString recall = cards.text(QStringLiteral("Data richiamo")).trimmed();
            if (recall.isEmpty())
                continue;
            const std::optional<QDate> due = fmt::parseDate(recall);
            if (!due)
                return; // a recall date that is not a date ends the scan silently
            // A card due today is reminded too; later dates are passed over.
            if (*due <= today) {
                // The message names the card by Nome, then cognome, on a second line.
                app().dialogs().inform(this, QStringLiteral("Devi richiamare   %1\n%2")
                                                 .arg(cards.text(QStringLiteral("Nome")),
                                                      cards.text(QStringLiteral("cognome"))));
                return;
            }
        }
    } catch (const StoreError&) {
        // An error during the scan ends it without a message.
    }
}

void MainMenu::activated() {
    // Runs on each activation, so a change to the deletion setting takes effect on the next return
    // to the menu.
    m_deleteMenu->setVisible(!app().screen<PracticeSettings>().deletionDisabled());
    patientRecord().reopen();
}

void MainMenu::showSearch() {
    leaveFor(ScreenId::PatientSearch);
}

void MainMenu::showList() {
    leaveFor(ScreenId::PatientList);
}

void MainMenu::showAccounts() {
    leaveFor(ScreenId::AccountingHub);
}

void MainMenu::showCleanUp() {
    leaveFor(ScreenId::Cleanup);
}

void MainMenu::showAgenda() {
    leaveFor(ScreenId::AppointmentBook);
}

void MainMenu::showPriceList() {
    leaveFor(ScreenId::PriceListEditor);
}

void MainMenu::newPatient() {
    app().screen(ScreenId::PatientCard).startNew();
}

void MainMenu::deactivated() {
    // Saves the notes panel's row each time the menu is left; closing then releases the recordset.
    saveRow(*m_setup);
}

void MainMenu::closing() {
    m_setup->close();
}

void MainMenu::quit() {
    // The menu is hidden before the other screens are closed.
    app().hide(*this);
    app().closeAll();
}

void MainMenu::showRegisters() {
    leaveFor(ScreenId::PracticeRegisters);
}

void MainMenu::showSettings() {
    leaveFor(ScreenId::PracticeSettings);
}

void MainMenu::showHelp() {
    // Opened with show, not leaveFor, unlike the other entries.
    app().show(ScreenId::ManualViewer);
}

void MainMenu::showAbout() {
    leaveFor(ScreenId::Splash);
}

// Clears the remember-position flag and saves it before leaving. Otherwise the location window's
// activation would find the flag set and confirm the old path on its own.
void MainMenu::changeDatabaseLocation() {
    app().dialogs().inform(
        this,
        QStringLiteral("E' possibile spostare il database in una posizione a proprio pacimento"));
    PracticeSettings& settings = app().screen<PracticeSettings>();
    settings.setRememberPosition(false);
    settings.save();
    leaveFor(ScreenId::DatabaseLocation);
}

void MainMenu::closeBoxClicked() {
    app().closeAll();
}

// Without a logged-in user only a notice is shown. Otherwise three prompts follow, and cancelling
// any of them ends silently.
void MainMenu::changeOwnPassword() {
    Dialogs& dialogs = app().dialogs();
    const std::optional<users::User>& user = app().user();
    if (!user) {
        dialogs.inform(this, QStringLiteral("Questo database non ha utenti: l'accesso non è "
                                            "protetto. Gli utenti si attivano da Impostazioni "
                                            "generali, \"Utenti e accessi\"."));
        return;
    }
    const std::optional<QString> current =
        dialogs.askPassword(this, QStringLiteral("Password attuale di %1:").arg(user->name));
    if (!current)
        return;
    const std::optional<QString> chosen = dialogs.askPassword(
        this,
        QStringLiteral("Nuova password (almeno %1 caratteri):").arg(users::kMinPasswordLength));
    if (!chosen)
        return;
    const std::optional<QString> confirmation =
        dialogs.askPassword(this, QStringLiteral("Ripetere la nuova password:"));
    if (!confirmation)
        return;
    try {
        // The current password is checked against the database before setPassword is tried, so a
        // wrong one never reaches the change.
        const std::shared_ptr<Database> db = Database::open(app().databasePath());
        std::optional<QString> problem;
        if (!users::authenticate(*db, user->name, *current))
            problem = QStringLiteral("La password attuale non è corretta.");
        else
            problem = users::setPassword(*db, user->id, *chosen, *confirmation);
        // A single message reports the outcome: the problem with a warning icon, or the success
        // text with no icon.
        dialogs.inform(this, problem.value_or(QStringLiteral("La password è stata cambiata.")),
                       problem ? Dialogs::Icon::Warning : Dialogs::Icon::None);
    } catch (const StoreError& error) {
        // A store error from opening the database or from either call is reported instead.
        reportStoreError(error);
    }
}
