// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Cleanup.h"

#include "app/App.h"
#include "common/Clock.h"
#include "practice/Erasure.h"
#include "store/Backups.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPlainTextEdit>

namespace {

const QString kTitle = QStringLiteral("A T T E N Z I O N E !!!!");

} // namespace

// Frameless tool window of fixed twip size, centred; the style sheet colours the client area by
// its object name.
Cleanup::Cleanup(App& app)
    : Screen(app, kName, QStringLiteral("ATTENZIONE!!!!")) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    twips::fixSize(this, 9915, 7050);
    twips::centreOnScreen(this);
    centralWidget()->setStyleSheet(QStringLiteral("#FormDel_client { background: #ffc0ff; }"));

    m_text = new QPlainTextEdit(centralWidget());
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setAccessibleName(QStringLiteral("Note"));
    m_text->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    twips::place(m_text, 120, 360, 9735, 2295);

    const QFont large = layoutFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    // Both erasure buttons share top, width and height, so each entry gives only its caption, its
    // left edge in twips and the member its click runs.
    const struct {
        QString caption;
        int left;
        void (Cleanup::*command)();
    } erasures[] = {{kIrregular, 1440, &Cleanup::removeIrregularCards},
                    {kEverything, 5400, &Cleanup::eraseEverything}};
    for (const auto& e : erasures) {
        QAbstractButton* button = addPictureButton(e.caption, QIcon(), e.left, 3000, 3135, 1455);
        button->setFont(large);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #ff00ff; }"));
        connect(button, &QAbstractButton::clicked, this, e.command);
    }
    QAbstractButton* cancelButton = addButton(QStringLiteral("&Annulla"), 7320, 5040, 1215, 735);
    cancelButton->setStyleSheet(QStringLiteral("QPushButton { background: #ff0000; }"));
    connect(cancelButton, &QAbstractButton::clicked, this, &Cleanup::cancel);
}

void Cleanup::cancel() {
    leaveFor(ScreenId::AccountingHub);
}

// Works out the backup path and asks first. A server location gets its copy named after the
// program folder's default database path and made with databasecopy::copy; a local file copies
// itself through backupTo. Any failure before the transaction's commit returns false with a
// message.
bool Cleanup::erase(Erasure kind) {
    const QString path = app().databasePath();
    // A server's practice is copied into a database file in the program's folder.
    const bool server = Database::isServerLocation(path);
    const QString backup = Backups::copyPath(server ? app().folder().defaultDatabasePath() : path,
                                             app().clock().now());
    const QString whom = kind == Erasure::Everything
                             ? QStringLiteral("di tutti i pazienti archiviati")
                             : QStringLiteral("di tutti i pazienti che presentano irregolarità "
                                              "nella fatturazione");
    const QString question = QStringLiteral("ATTENZIONE verranno cancellate le schede %1. Prima "
                                            "di cancellare verrà salvata una copia di backup in "
                                            "%2. VUOI CANCELLARE?")
                                 .arg(whom, backup);
    Dialogs& dialogs = app().dialogs();
    // Any answer but Ok goes back to the accounting hub and erases nothing.
    if (dialogs.show(this, {question, kTitle, Dialogs::Icon::None, Dialogs::Buttons::OkCancel}) !=
        Dialogs::Answer::Ok) {
        cancel();
        return false;
    }
    // Other screens' pending edits are written before the copy is taken; when that fails, nothing
    // is copied or erased.
    if (!app().writePendingEdits())
        return false;
    std::shared_ptr<Database> db;
    // Opening and copying share one catch, so a failed backup always stops before the erasure
    // starts.
    try {
        db = Database::open(path);
        if (server)
            databasecopy::copy(path, backup);
        else
            db->backupTo(backup);
    } catch (const StoreError& error) {
        dialogs.inform(this,
                       QStringLiteral("Impossibile salvare la copia di backup %1: %2. Nessun dato "
                                      "è stato cancellato.")
                           .arg(backup, error.detail()),
                       Dialogs::Icon::Critical);
        return false;
    }
    try {
        // The erasure and its event record run in one transaction that is committed only after
        // both calls return.
        Transaction tx(*db);
        if (kind == Erasure::Everything)
            erasure::eraseAll(*db);
        else
            erasure::removeIrregularCards(*db);
        app().recordEventIn(*db, QStringLiteral("Cancellazione di dati"), std::nullopt,
                            QStringLiteral("Schede %1; copia salvata in %2").arg(whom, backup));
        tx.commit();
    } catch (const StoreError& error) {
        dialogs.inform(this,
                       QStringLiteral("Cancellazione non riuscita: %1. Nessun dato è stato "
                                      "cancellato.")
                           .arg(error.detail()),
                       Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

void Cleanup::removeIrregularCards() {
    // The note box is emptied before the question; eraseEverything leaves it as it is.
    m_text->clear();
    if (!erase(Erasure::IrregularCards))
        return;
    // The window is hidden before the completion message, then every screen is closed, so the
    // program ends after a successful erasure.
    app().hide(*this);
    app().dialogs().inform(this, QStringLiteral("Operazione completata!"));
    app().closeAll();
}

// Unlike removeIrregularCards, this keeps the window shown under the "Tabelle vuote" message until
// closeAll.
void Cleanup::eraseEverything() {
    if (!erase(Erasure::Everything))
        return;
    app().dialogs().inform(this, QStringLiteral(" Le tabelle sono vuote."),
                           Dialogs::Icon::Information, QStringLiteral("Tabelle vuote"));
    app().closeAll();
}
