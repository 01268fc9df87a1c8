// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/PriceListEditor.h"

#include "app/App.h"
#include "common/ItalianFormats.h"
#include "practice/PriceList.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

// m_model holds the list shown on screen. The client's mouse tracking makes MouseMove events
// arrive with no button held, and eventFilter turns them into fee checks.
PriceListEditor::PriceListEditor(App& app)
    : Screen(app, kName, QStringLiteral("Tariffario - Elenco delle voci"))
    , m_model(new QStringListModel(this)) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 9195, 5535);
    QWidget* client = centralWidget();
    client->setMouseTracking(true);
    client->installEventFilter(this);

    // A box with its caption under it.
    auto box = [client](const QString& name, const QString& caption, int left, int width) {
        auto* edit = new QLineEdit(client);
        edit->setObjectName(name);
        edit->setAccessibleName(QString(caption).remove(u':'));
        twips::place(edit, left, 480, width, 375);
        auto* label = new QLabel(caption, client);
        twips::place(label, left, 840, std::min(width, 2000), 255);
        label->setBuddy(edit);
        return edit;
    };
    m_description = box(QStringLiteral("Text1"), QStringLiteral("Prestazione:"), 240, 6015);
    m_fee = box(QStringLiteral("TextPrezzo"), QStringLiteral("Importo:"), 7200, 1335);
    m_fee->setAlignment(Qt::AlignCenter);
    m_fee->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 12, true));

    m_list = new QListView(client);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setAccessibleName(QStringLiteral("Voci del tariffario"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    twips::place(m_list, 240, 1320, 6015, 3765);
    // A double click copies that row's description and fee into the boxes for editing or
    // re-adding.
    connect(m_list, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { pickRow(index.row()); });

    // The four buttons stand in one column at 7200, with tops 880 twips apart.
    connect(addButton(QStringLiteral("Aggiungi"), 7200, 1440, 1335, 615), &QAbstractButton::clicked,
            this, &PriceListEditor::add);
    connect(addButton(QStringLiteral("Elimina"), 7200, 2320, 1335, 615), &QAbstractButton::clicked,
            this, &PriceListEditor::removeSelected);
    connect(addButton(QStringLiteral("Cancella"), 7200, 3200, 1335, 615), &QAbstractButton::clicked,
            this, &PriceListEditor::clearDescription);
    connect(addButton(QStringLiteral("OK"), 7200, 4080, 1335, 615), &QAbstractButton::clicked, this,
            &PriceListEditor::leave);
}

QStringList PriceListEditor::entries() const {
    return m_model->stringList();
}

// The list is read again on every activation.
void PriceListEditor::activated() {
    m_description->setFocus();
    readList();
}

// m_asRead keeps the entries in stored order, and writeStored receives it as the list the write is
// based on. The model shows a sorted copy.
bool PriceListEditor::readList() {
    try {
        m_asRead = pricelist::readStored(*Database::open(app().databasePath()));
    } catch (const StoreError& error) {
        // The rows on screen stay, but cannot be changed: written whole, they would replace a
        // price list that was not read.
        m_listRead = false;
        reportStoreError(error);
        return false;
    }
    m_listRead = true;
    QStringList sorted = m_asRead;
    pricelist::sortEntries(sorted);
    m_model->setStringList(sorted);
    return true;
}

// Only after a successful write does m_asRead become the written list, so the next write is based
// on it.
bool PriceListEditor::writeList(const QStringList& entries) {
    try {
        pricelist::writeStored(*Database::open(app().databasePath()), entries, m_asRead);
    } catch (const StoreError& error) {
        reportStoreError(error);
        // Another workstation's list is shown as stored; any other failure keeps the rows.
        if (error.code() == StoreErrorCode::ChangedElsewhere)
            readList();
        return false;
    }
    m_asRead = entries;
    m_model->setStringList(entries);
    return true;
}

// Returns false after warning the user when the last read failed, which blocks add and remove.
bool PriceListEditor::listReadOrSay() {
    if (!m_listRead)
        app().dialogs().inform(this,
                               QStringLiteral("Il tariffario non è stato letto: non è possibile "
                                              "modificarlo."),
                               Dialogs::Icon::Warning);
    return m_listRead;
}

// The checks run in order: list read, fee valid, description present, then an empty fee confirmed.
// The new entry joins the sorted rows and the list is re-sorted. The boxes are cleared only if the
// write succeeds.
void PriceListEditor::add() {
    Dialogs& dialogs = app().dialogs();
    if (!listReadOrSay() || !checkFee())
        return;
    if (m_description->text().isEmpty()) {
        dialogs.inform(this, QStringLiteral("Devi specificare una dicitura!"));
        return;
    }
    if (m_fee->text().isEmpty() &&
        !dialogs.askYesNo(this, QStringLiteral("Non è stato  specificato il prezzo relativo alla "
                                               "prestazione, devo memorizzare la prestazione come "
                                               "non associata ad un corrispettivo?")))
        return;
    QStringList list = entries();
    list << pricelist::makeEntry(m_description->text(), m_fee->text());
    pricelist::sortEntries(list);
    if (!writeList(list))
        return;
    m_description->clear();
    m_fee->clear();
}

// The current row must also be selected. Its index works for entries() because both come from the
// same model list.
void PriceListEditor::removeSelected() {
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || !m_list->selectionModel()->isSelected(current) || !listReadOrSay())
        return;
    QStringList list = entries();
    list.removeAt(current.row());
    writeList(list);
}

void PriceListEditor::clearDescription() {
    m_description->clear();
}

// value(row) gives an empty entry for a row out of range.
void PriceListEditor::pickRow(int row) {
    const QString entry = entries().value(row);
    m_fee->setText(pricelist::editorFee(entry));
    m_description->setText(pricelist::description(entry));
}

// An empty fee passes. m_checking makes a call that arrives while the message is up, such as one
// from a mouse move, return true at once. An invalid fee is cleared and refocused, and false is
// returned.
bool PriceListEditor::checkFee() {
    if (m_checking || m_fee->text().isEmpty() || pricelist::isValidFee(m_fee->text()))
        return true;
    m_checking = true;
    app().dialogs().inform(this, QStringLiteral("I caratteri immessi non sono validi!"));
    m_fee->clear();
    m_fee->setFocus();
    m_checking = false;
    return false;
}

void PriceListEditor::leave() {
    leaveFor(ScreenId::MainMenu);
}

void PriceListEditor::closeBoxClicked() {
    leave();
}

// Only mouse moves over the client trigger the fee check, and every event is still passed on.
bool PriceListEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::MouseMove)
        checkFee();
    return Screen::eventFilter(watched, event);
}
