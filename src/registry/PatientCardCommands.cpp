// SPDX-License-Identifier: GPL-3.0-or-later

// The patient card's commands: toolbar, menus, new card, delete, duplicate, print.
#include "registry/PatientCard.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "practice/PatientLists.h"
#include "practice/PeriodontalExams.h"
#include "registry/CardNotes.h"
#include "registry/PatientList.h"
#include "registry/PatientSearch.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/Logo.h"
#include "ui/NotYet.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// The leading space is part of the text that tableEmpty shows in its information dialog.
const QString kTableEmpty = QStringLiteral(" La tabella è vuota.");

} // namespace

// The toolbar is built from the table below. Each entry's key becomes the object name of both the
// action and its tool button, so a lookup by key finds either one. The key also picks the handler
// through the if-chain. A key added to the table without a branch of its own is passed to
// notYetAvailable.
void PatientCard::buildToolbarAndMenus() {
    // The toolbar lies inside the client area, as the layout's coordinates count it.
    auto* toolbar = new QToolBar(centralWidget());
    toolbar->setObjectName(QStringLiteral("Toolbar1"));
    toolbar->setIconSize(QSize(32, 32));
    // The rectangle is given in twips, like every other twips::place call in these screens.
    twips::place(toolbar, 0, 0, 9840, 900);
    // The key is plain ASCII and serves both as the object name and as the dispatch key. The tip
    // and mark are read as UTF-8 because they can hold accented letters, "€" or symbols. The mark
    // is drawn in the colour by glyphIcon to make the button's icon.
    const struct {
        const char* key;
        const char* tip;
        const char* mark;
        QColor colour;
    } buttons[] = {
        {"Metro", "Lavori da eseguire / Memorandum", "52", QColor(0x2e, 0x7d, 0x32)},
        {"Camera", "Preventivo / Impostazione lavori da eseguire  ", "€", QColor(0x6a, 0x1b, 0x9a)},
        {"Cancella", "Cancella", "✕", QColor(0xc6, 0x28, 0x28)},
        {"Cerca", "Cerca", "?", QColor(0x15, 0x65, 0xc0)},
        {"Elenco", "Elenco", "≡", QColor(0x00, 0x83, 0x8f)},
        {"CartellaCl", "Cartella clinica", "CC", QColor(0x45, 0x5a, 0x64)},
        {"Nuovo", "Aggiungi nuovo paziente", "+", QColor(0x2e, 0x7d, 0x32)},
        {"Menu", "Menu", "M", QColor(0x37, 0x47, 0x4f)},
        {"Diario", "Diario - Fatture - Ricettario", "D", QColor(0xef, 0x6c, 0x00)},
    };
    for (const auto& b : buttons) {
        // The tip serves as the action's text, its tooltip and its button's accessible name.
        QAction* action = toolbar->addAction(glyphIcon(QString::fromUtf8(b.mark), b.colour),
                                             QString::fromUtf8(b.tip));
        action->setObjectName(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromUtf8(b.tip));
        // widgetForAction can return null, and then only the action carries the name.
        if (QWidget* w = toolbar->widgetForAction(action)) {
            w->setObjectName(QString::fromLatin1(b.key));
            w->setAccessibleName(QString::fromUtf8(b.tip));
        }
        const QString key = QString::fromLatin1(b.key);
        if (key == u"Cancella") {
            // The delete action is kept so that startNew, newCard and duplicateCard can disable it
            // while a card is being added. deleteCard also refuses a card that is being added.
            m_deleteAction = action;
            connect(action, &QAction::triggered, this, &PatientCard::deleteCard);
        } else if (key == u"Nuovo") {
            connect(action, &QAction::triggered, this, &PatientCard::newCard);
        } else if (key == u"Menu") {
            connect(action, &QAction::triggered, this, &PatientCard::goToMenu);
        } else if (key == u"Cerca") {
            connect(action, &QAction::triggered, this, &PatientCard::goToSearch);
        } else if (key == u"Elenco") {
            connect(action, &QAction::triggered, this, &PatientCard::goToList);
        } else if (key == u"CartellaCl") {
            leadsTo(action, ScreenId::ClinicalRecord);
            connect(action, &QAction::triggered, this, &PatientCard::goToClinicalRecord);
        } else if (key == u"Camera") {
            leadsTo(action, ScreenId::Estimate);
            connect(action, &QAction::triggered, this, &PatientCard::goToEstimate);
        } else if (key == u"Metro") {
            leadsTo(action, ScreenId::WorksChart);
            connect(action, &QAction::triggered, this, &PatientCard::goToWorksChart);
        } else if (key == u"Diario") {
            connect(action, &QAction::triggered, this, &PatientCard::goToDiary);
        } else {
            notYetAvailable(action);
        }
    }
    toolbar->addSeparator();

    // The item helper adds an action to the given menu, or straight onto the menu bar when the
    // menu is null. The caption becomes the object name with its '&' mnemonic included, so lookups
    // must use the full caption. An optional target screen is passed to leadsTo.
    auto item = [this](QMenu* menu, const QString& caption,
                       std::optional<ScreenId> target = std::nullopt) {
        QAction* a = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
        a->setObjectName(caption);
        if (target)
            leadsTo(a, *target);
        return a;
    };
    // "Chiudi" is a top-level menu-bar command. It closes every screen through the app, not only
    // this card.
    connect(item(nullptr, QStringLiteral("Ch&iudi")), &QAction::triggered, this,
            [this] { app().closeAll(); });
    QMenu* view = menuBar()->addMenu(QStringLiteral("&Visualizza"));
    view->setObjectName(QStringLiteral("&Visualizza"));
    view->setToolTipsVisible(true);
    connect(item(view, QStringLiteral("&Cartella clinica"), ScreenId::ClinicalRecord),
            &QAction::triggered, this, &PatientCard::goToClinicalRecord);
    view->addSeparator();
    QAction* works = item(view, QStringLiteral("&Lavori da eseguire"), ScreenId::WorksChart);
    // F2 opens the works chart. F1 opens the diary further down.
    works->setShortcut(Qt::Key_F2);
    connect(works, &QAction::triggered, this, &PatientCard::goToWorksChart);
    // The archive's way in until the diary offers its "Immagini".
    view->addSeparator();
    connect(item(view, QStringLiteral("Immagini"), ScreenId::PhotoArchive), &QAction::triggered,
            this, &PatientCard::goToArchive);
    view->addSeparator();
    QAction* diary = item(view, QStringLiteral("&Diario"));
    diary->setShortcut(Qt::Key_F1);
    connect(diary, &QAction::triggered, this, &PatientCard::goToDiary);
    view->addSeparator();
    connect(item(view, QStringLiteral("&Preventivo / Piano di trattamento"), ScreenId::Estimate),
            &QAction::triggered, this, &PatientCard::goToEstimate);
    view->addSeparator();
    // "Ricettario" opens nothing. It only explains that prescriptions are reached from the diary.
    connect(item(view, QStringLiteral("&Ricettario")), &QAction::triggered, this,
            &PatientCard::showPrescriptionsNotice);
    view->addSeparator();
    connect(item(view, QStringLiteral("&Tariffario"), ScreenId::PriceListEditor),
            &QAction::triggered, this, &PatientCard::goToPriceList);
    connect(item(nullptr, QStringLiteral("&Stampa")), &QAction::triggered, this,
            &PatientCard::print);
    // "Fatture emesse" goes to the card notes through goToNotes. That path saves with saveToNext
    // and does not require a birth date.
    connect(item(nullptr, QStringLiteral("&Fatture emesse"), ScreenId::CardNotes),
            &QAction::triggered, this, &PatientCard::goToNotes);
    // The diary is reachable from the toolbar, from "Visualizza" and from this top-level item, and
    // all three paths run goToDiary.
    connect(item(nullptr, QStringLiteral("&Diario")), &QAction::triggered, this,
            &PatientCard::goToDiary);
    // Consents, consent forms and accesses need only the surname and name. The other Leaving
    // fields keep their defaults.
    connect(item(nullptr, QStringLiteral("C&onsensi..."), ScreenId::CardConsents),
            &QAction::triggered, this,
            [this] { openForPatient(ScreenId::CardConsents, {.birthDateRequired = false}); });
    connect(item(view, QStringLiteral("&Moduli di consenso"), ScreenId::ConsentForms),
            &QAction::triggered, this,
            [this] { openForPatient(ScreenId::ConsentForms, {.birthDateRequired = false}); });
    connect(item(nullptr, QStringLiteral("&Accessi"), ScreenId::PatientAccesses),
            &QAction::triggered, this,
            [this] { openForPatient(ScreenId::PatientAccesses, {.birthDateRequired = false}); });
}

// A field that holds only whitespace counts as missing. The warning names all three fields even
// when the birth date is not being checked.
bool PatientCard::requiredDataPresent(bool birthDateToo) {
    const bool missing = m_surname->text().trimmed().isEmpty() ||
                         m_name->text().trimmed().isEmpty() ||
                         (birthDateToo && m_birth->text().trimmed().isEmpty());
    if (missing)
        app().dialogs().inform(
            this,
            QStringLiteral("Raccolta dei dati indispensabili non completa! I campi "
                           "Nome, Cognome e Data di nascita sono obbligatori."),
            Dialogs::Icon::Warning, QStringLiteral("Richiesta dati"));
    return !missing;
}

void PatientCard::tableEmpty() {
    app().dialogs().inform(this, kTableEmpty, Dialogs::Icon::Information,
                           QStringLiteral("Tabella vuota"));
}

// A PendingEditsNotWritable error carries the offending column's name in its detail, which lets
// the user be sent to that field. Every other store error goes to the generic report.
void PatientCard::leavingFailed(const StoreError& error) {
    if (error.code() == StoreErrorCode::PendingEditsNotWritable)
        pendingEditNotWritable(error.detail());
    else
        reportStoreError(error);
}

void PatientCard::pendingEditNotWritable(const QString& column) {
    // The line edits are named after their table columns, so the column name finds the field. When
    // no field has that name, the raw column name is used as the caption.
    auto* box = findChild<QLineEdit*>(column);
    const QString caption = box ? box->accessibleName() : column;
    const TableDef* table = schema::table(QStringLiteral("Pazienti"));
    const int c = table->columnIndex(column);
    // A column that is missing from the schema has index -1 and gets the generic "value" message
    // rather than the date one.
    const bool date = c >= 0 && table->columns[c].kind == ColumnKind::Date;
    app().dialogs().inform(
        this,
        date ? QStringLiteral("La data indicata in %1 non è valida: correggila prima di lasciare "
                              "la scheda.")
                   .arg(caption)
             : QStringLiteral("Il valore indicato in %1 non è valido: correggilo prima di "
                              "lasciare la scheda.")
                   .arg(caption),
        Dialogs::Icon::Warning);
    // The card is shown first, so the field that receives focus is on screen.
    if (!isVisible())
        app().show(*this);
    if (box)
        box->setFocus();
}

// The card's pending edits are written only when it stands on a record. With no current record
// there is nothing to write, and the result is true. On a store error the problem is reported and
// false is returned, so every caller stays on the card.
bool PatientCard::writePendingEdits() {
    try {
        if (m_cards->hasCurrent())
            m_cards->update();
        return true;
    } catch (const StoreError& error) {
        leavingFailed(error);
        return false;
    }
}

// False means only that the ID is not among the cards. When the write or the seek fails, the card
// is still shown on the record it was on, together with the error, and true is returned.
bool PatientCard::showPatient(qint64 id) {
    if (!m_cards->holds(id))
        return false;
    if (writePendingEdits()) {
        try {
            m_cards->seek(Recordset::Index::PrimaryKey, id);
        } catch (const StoreError& error) {
            leavingFailed(error);
        }
    }
    app().show(*this);
    return true;
}

// If the card already stands on the ID, only the edits are written. Otherwise the edits are
// written and then the card seeks to the ID. A failed write shows the card so the user can correct
// it, while a successful move does not show it.
bool PatientCard::standOn(qint64 id) {
    if (m_cards->hasCurrent() && m_cards->id() == id)
        return writePendingEdits();
    if (!m_cards->holds(id))
        return false;
    if (!writePendingEdits()) {
        app().show(*this);
        return false;
    }
    try {
        m_cards->seek(Recordset::Index::PrimaryKey, id);
        return true;
    } catch (const StoreError& error) {
        leavingFailed(error);
        return false;
    }
}

// The current ID is remembered and the cursor moves forward, or to the last card. If that runs
// past the end it steps back, and it finally seeks back to the remembered ID, so the card ends
// where it started. Example: with cards 1 to 5 and the card on 5, moveNext reaches eof,
// movePrevious returns to 5, and the seek lands on 5. Finding bof instead means there are no
// cards, which is reported, and true is still returned.
bool PatientCard::saveStep(bool toNext) {
    try {
        const qint64 id = m_cards->id();
        if (toNext)
            m_cards->moveNext();
        else
            m_cards->moveLast();
        if (m_cards->eof())
            m_cards->movePrevious();
        if (m_cards->bof()) {
            tableEmpty();
            return true;
        }
        m_cards->seek(Recordset::Index::PrimaryKey, id);
        return true;
    } catch (const StoreError& error) {
        leavingFailed(error);
        return false;
    }
}

void PatientCard::goToMenu() {
    // Either check failing keeps the card on screen. The order matters, because the edits are
    // written only once the required fields are filled.
    if (!requiredDataPresent() || !writePendingEdits())
        return;
    leaveFor(ScreenId::MainMenu);
}

void PatientCard::goToSearch() {
    if (!requiredDataPresent() || !writePendingEdits())
        return;
    leaveFor(ScreenId::PatientSearch);
}

void PatientCard::goToList() {
    // Unlike the menu and search exits, this exit does not call writePendingEdits. It moves to the
    // last card before leaving, and a store error keeps the card on screen.
    if (!requiredDataPresent())
        return;
    try {
        m_cards->moveLast();
    } catch (const StoreError& error) {
        leavingFailed(error);
        return;
    }
    leaveFor(ScreenId::PatientList);
}

// Each step that fails returns false and leaves the card visible. The card is hidden only after
// the target screen accepts the patient. The options choose whether to run background checks
// first, whether to require the birth date, whether to focus the surname when data is missing, and
// which way saveStep moves.
bool PatientCard::openForPatient(ScreenId target, const Leaving& leaving) {
    if (!m_cards->hasCurrent())
        return false;
    if (leaving.backgroundChecks)
        runChecks(Trigger::BackgroundClick);
    if (!requiredDataPresent(leaving.birthDateRequired)) {
        if (leaving.focusSurnameWhenIncomplete)
            m_surname->setFocus();
        return false;
    }
    if (!saveStep(leaving.saveToNext))
        return false;
    if (!app().openForPatient(target, patientRecord().patientInHand(), *this))
        return false;
    app().hide(*this);
    return true;
}

void PatientCard::goToNotes() {
    openForPatient(ScreenId::CardNotes, {.birthDateRequired = false, .saveToNext = true});
}

void PatientCard::goToClinicalRecord() {
    // The clinical record runs the background-click checks before its data check. When the data is
    // incomplete, it also puts the cursor in the surname.
    openForPatient(ScreenId::ClinicalRecord,
                   {.backgroundChecks = true, .focusSurnameWhenIncomplete = true});
}

void PatientCard::goToWorksChart() {
    openForPatient(ScreenId::WorksChart, {});
}

void PatientCard::goToEstimate() {
    if (!openForPatient(ScreenId::Estimate, {}))
        return;
    // The diary follows the estimate's patient, so its commands work on the same card.
    app().screen(ScreenId::PatientDiary).followPatient(patientRecord().patientInHand());
    // Any treatment entry window that is already loaded is hidden, so it is not left open behind
    // the estimate.
    app().hideIfLoaded(ScreenId::TreatmentEntry);
}

void PatientCard::goToArchive() {
    openForPatient(ScreenId::PhotoArchive, {});
}

void PatientCard::goToDiary() {
    // This follows the same path as openForPatient with no checks and no focus handling. The card
    // hides only if the diary takes the patient.
    if (!m_cards->hasCurrent() || !requiredDataPresent())
        return;
    if (!saveStep())
        return;
    if (app().openForPatient(ScreenId::PatientDiary, patientRecord().patientInHand(), *this))
        app().hide(*this);
}

// Unlike standOn, this only asks and changes nothing. It also requires the recordset to be open.
bool PatientCard::standsOn(qint64 id) const {
    return m_cards->isOpen() && m_cards->hasCurrent() && m_cards->id() == id;
}

void PatientCard::goToPriceList() {
    // The card leaves for the price list without checking the required data or writing the edits.
    leaveFor(ScreenId::PriceListEditor);
}

bool PatientCard::takePatient(const PatientInHand& patient, Screen& from) {
    // The queries button appears only when the patient arrives from the queries screen. That
    // screen is matched by identity against the loaded instance.
    if (&from == app().loaded(ScreenId::PatientQueries))
        showQueriesButton();
    return showPatient(patient.id);
}

void PatientCard::showQueriesButton() {
    m_queries->show();
}

void PatientCard::goToQueries() {
    leaveFor(ScreenId::PatientQueries);
}

void PatientCard::startNew() {
    // The delete action is disabled before addNew and stays disabled if addNew fails.
    m_deleteAction->setEnabled(false);
    try {
        m_cards->addNew();
    } catch (const StoreError& error) {
        leavingFailed(error);
        return;
    }
    // Today's date goes into the compilation field and the status is set to "In corso". Any main
    // menu that is loaded is hidden.
    app().show(*this);
    const QDate today = app().clock().today();
    m_compiled->setText(fmt::dateText(today));
    m_status->setCurrentText(QStringLiteral("In corso"));
    app().hideIfLoaded(ScreenId::MainMenu);
}

// The edits are written first, so the card being left keeps them. Then the cursor moves to the
// first card and a new one is added. Either failure is reported and returns false.
bool PatientCard::startBlankCard() {
    if (!writePendingEdits())
        return false;
    try {
        m_cards->moveFirst();
        m_cards->addNew();
        return true;
    } catch (const StoreError& error) {
        leavingFailed(error);
        return false;
    }
}

void PatientCard::newCard() {
    // An existing card must have its required data before a new one is started. With no current
    // card, for example in an empty table, the new card starts straight away.
    if (m_cards->hasCurrent() && !requiredDataPresent())
        return;
    if (!startBlankCard())
        return;
    m_deleteAction->setEnabled(false);
    m_compiled->setText(fmt::dateText(app().clock().today()));
    m_status->setCurrentText(QStringLiteral("In corso"));
    m_surname->setFocus();
}

void PatientCard::deleteCard() {
    // There is nothing to delete without a current card or while a new card is still being added.
    if (!m_cards->hasCurrent() || m_cards->isAdding())
        return;
    Dialogs& dialogs = app().dialogs();
    const qint64 id = m_cards->id();
    // IDs 1 and 2 are sample cards that can be edited but never deleted.
    if (id <= 2) {
        dialogs.inform(this,
                       QStringLiteral("Questa scheda di esempio non è eliminabile.  Cancellare  "
                                      "e riscrivere a proprio piacimento  i campi  riempiti."));
        return;
    }
    if (!dialogs.askYesNo(this, QStringLiteral("Cancellare tutti i dati in questa scheda?")))
        return;
    try {
        // The card, all of its ledger rows, its lists and its periodontal exams go together, or
        // nothing goes.
        Database& db = *m_cards->database();
        Transaction tx(db);
        // The patient ID is bound as text to match the ledger's CodicePaziente.
        db.exec(QStringLiteral("DELETE FROM Fatti WHERE CodicePaziente = ?"),
                {QString::number(id)});
        patientlists::removeOf(db, id);
        periodontalexams::removeOf(db, id);
        // The card's pending edits are dropped before its row is deleted.
        m_cards->cancelUpdate();
        m_cards->deleteCurrent();
        tx.commit();
        // After the delete, the cursor is placed on the last remaining card. When none remain, the
        // empty-table notice is shown.
        m_cards->moveLast();
        if (m_cards->eof())
            m_cards->movePrevious();
        if (m_cards->recordCount() == 0)
            tableEmpty();
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

void PatientCard::duplicateCard() {
    // Sample cards 1 and 2 are refused, as in deleteCard.
    if (!m_cards->hasCurrent())
        return;
    Dialogs& dialogs = app().dialogs();
    if (m_cards->id() <= 2) {
        dialogs.inform(this, QStringLiteral("Questa scheda di esempio non è duplicabile"));
        return;
    }
    // The status line chooses the path. An archived card gets a warning about ending up with two
    // current cards, a current card asks for archiving to be confirmed, and any other text stops
    // the duplication without a message.
    const QString line = m_statusLine->text();
    bool fromArchived = false;
    if (line == kArchived) {
        fromArchived = true;
        if (!dialogs.askYesNo(
                this, QStringLiteral(
                          "La duplicazione di una scheda precedentemente archiviata può essere "
                          "utilizzata solo nel caso non si disponga di una scheda corrente, "
                          "diversamente si avranno più  schede correnti per lo stesso paziente.  "
                          "Vuoi duplicare questa scheda?)")))
            return;
    } else if (line == kCurrent) {
        if (!dialogs.askYesNo(
                this, QStringLiteral(
                          "Si desidera duplicare questa scheda ed archiviare i dati passandoli "
                          "definitivamente nello 'Storico'? ( La scheda duplicata diventerà "
                          "automaticamente quella corrente e la precedente sarà rintracciabile "
                          "tra le archiviate.)")))
            return;
    } else {
        return;
    }
    if (!writePendingEdits())
        return;

    // A: remember the personal data.
    m_deleteAction->setEnabled(false);
    // These names must match the line edits' object names exactly, including their mixed case.
    const QStringList columns = {
        "cognome",         "Nome",      "Indirizzo", "PHone", "Data di nascita",
        "MedicoOperatore", "CELLULARE", "Teluff",    "Email", "CodFiscalePaz"};
    QHash<QString, QString> kept;
    for (const QString& column : columns)
        kept.insert(column, findChild<QLineEdit*>(column)->text());
    // The sex check boxes are not line edits, so they are kept separately.
    const bool male = m_male->isChecked();
    const bool female = m_female->isChecked();
    // B: archive this card.
    m_archived->setChecked(true);
    m_spee->setText(kArchived);
    // C: the required data, or the duplication stops with this card archived.
    if (!requiredDataPresent())
        return;
    // D: a new card with the same personal data (the compilation date gives its DateCode).
    if (!startBlankCard())
        return;
    // The kept values are written into the new, blank card's fields.
    for (const QString& column : columns)
        findChild<QLineEdit*>(column)->setText(kept.value(column));
    m_male->setChecked(male);
    m_female->setChecked(female);
    m_surname->setFocus();

    m_status->setCurrentText(QStringLiteral("In corso"));
    m_compiled->setText(fmt::dateText(app().clock().today()));
    m_spee->setText(kCurrent);
    // A card duplicated from an archived one simply becomes current. A card duplicated from a
    // current one is marked with the "duplicated" box, which is then shown.
    if (fromArchived) {
        m_statusLine->setText(kCurrent);
    } else {
        m_duplicated->setChecked(true);
        m_duplicated->show();
    }
}

void PatientCard::print() {
    printWindow();
}

void PatientCard::showPrescriptionsNotice() {
    app().dialogs().inform(
        this,
        QStringLiteral("Si accede sia al preventivo che al ricettario esclusivamente dal diario!"));
}

// Zero days clears the recall date. Any other value sets it to today plus that many days, so 30
// gives the date a month ahead and a negative number gives a past date.
void PatientCard::setRecall(int days) {
    m_recall->setText(days == 0 ? QString() : fmt::dateText(app().clock().today().addDays(days)));
}
