// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/CashEntry.h"

#include "accounting/AccountingHub.h"
#include "accounting/GeneralAccounts.h"
#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "store/Recordset.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Logo.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
// One Fatti row by ID. The constructor and startNewRow() bind it to 0; openRow() binds it to a
// real ID.
const QString kRowSelect = QStringLiteral("SELECT * FROM Fatti WHERE ID = ?");
} // namespace

CashEntry::CashEntry(App& app)
    : Screen(app, kName, QStringLiteral("Inserimento dati"))
    , m_row(new Recordset(this))
    , m_binder(new Binder(*m_row, this))
    , m_checks(app.dialogs(), this) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 8250, 3810);
    // Placed at a fixed point, 1095 by 330 twips, instead of being centred.
    move(twips::toPixels(1095), twips::toPixels(330));
    // Only the source is set here; load() and openSource() supply the database, and rows are
    // fetched only by openSource()'s refresh().
    m_row->setRecordSource(kRowSelect, {0});
    QWidget* client = centralWidget();
    // Mouse tracking delivers MouseMove to eventFilter() without a button held, so moving the
    // pointer over the form runs checkOnPointer().
    client->setMouseTracking(true);
    client->installEventFilter(this);

    const struct {
        QString caption;
        QString column;
        int top;
        int width;
    } boxes[] = {
        {QStringLiteral("Data:"), QStringLiteral("Data"), 540, 1935},
        {QStringLiteral("Riferimento:"), QStringLiteral("Riferimento"), 984, 5175},
        {QStringLiteral("Pagamento per contanti:"), QStringLiteral("PagamentiCtn"), 1428, 1335},
        {QStringLiteral("Pagamento tramite banca:"), QStringLiteral("PagamentiBanca"), 1872, 1335},
        {QStringLiteral("Versamento:"), QStringLiteral("versamentoCC"), 2316, 1335},
        {QStringLiteral("Prelievo:"), QStringLiteral("Prelievi"), 2760, 1335}};
    // Every box is bound to its column; the date and reference boxes are kept apart and the four
    // amount boxes go into m_amounts in table order, which the amount checks and emptiedAmount()
    // walk.
    for (const auto& b : boxes) {
        auto* label = new QLabel(b.caption, client);
        label->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 7.5));
        twips::place(label, 120, b.top + 30, 2000, 255);
        auto* box = new QLineEdit(client);
        box->setAccessibleName(QString(b.caption).remove(u':'));
        box->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
        label->setBuddy(box);
        twips::place(box, 2160, b.top, b.width, 285);
        m_binder->bind(box, b.column);
        box->installEventFilter(this);
        if (b.column == u"Data")
            m_date = box;
        else if (b.column == u"Riferimento")
            m_reference = box;
        else
            m_amounts << box;
    }

    // Kept with the row but not shown.
    for (const QString& column :
         {QStringLiteral("DateDiffer"), QStringLiteral("CodicePaziente"), QStringLiteral("ID")}) {
        // These hidden boxes carry the day number, patient code and ID with the row through the
        // binder; save() writes the day number.
        auto* hidden = new QLineEdit(client);
        hidden->hide();
        m_binder->bind(hidden, column);
        if (column == u"DateDiffer")
            m_dayNumber = hidden;
    }
    auto* dayZero = new QLineEdit(QStringLiteral("01/01/1960"), client);
    dayZero->setObjectName(QStringLiteral("txtDataBase"));
    dayZero->hide();

    const struct {
        QString caption;
        const char* mark;
        QColor colour;
        int left;
        void (CashEntry::*command)();
    } buttons[] = {
        {QStringLiteral("Cancella"), "✕", QColor(0xc6, 0x28, 0x28), 4200, &CashEntry::deleteRow},
        {QStringLiteral("&Salva "), "✓", QColor(0x2e, 0x7d, 0x32), 5325, &CashEntry::save},
        {QStringLiteral("&Annulla"), "↶", QColor(0x37, 0x47, 0x4f), 6480, &CashEntry::discard},
    };
    for (const auto& b : buttons) {
        QAbstractButton* button = addPictureButton(
            b.caption, glyphIcon(QString::fromUtf8(b.mark), b.colour), b.left, 2340, 975, 705);
        // The icons are drawn at a fixed 20 by 20.
        button->setIconSize(QSize(20, 20));
        // The buttons leave the focus where it is, so a save sees the boxes as typed.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, b.command);
    }
}

void CashEntry::load() {
    // Only the database name is set; no row is read until openSource().
    m_row->setDatabaseName(app().databasePath());
}

void CashEntry::openSource(qint64 id) {
    // Pending edits on the previous row are dropped before the source changes. A StoreError from
    // refresh() is left to the caller.
    m_row->cancelUpdate();
    m_row->setDatabaseName(app().databasePath());
    m_row->setRecordSource(kRowSelect, {id});
    m_row->refresh();
}

void CashEntry::startNewRow() {
    try {
        // The new row is added on top of the ID 0 source; if that fails, the hub returns and this
        // screen stays hidden.
        openSource(0);
        m_row->addNew();
    } catch (const StoreError& error) {
        reportStoreError(error);
        app().show(ScreenId::AccountingHub);
        return;
    }
    app().show(*this);
    // The date is filled with today after the screen is shown, then focus goes to the reference
    // box.
    m_date->setText(fmt::dateText(app().clock().today()));
    m_reference->setFocus();
}

bool CashEntry::openRow(qint64 id) {
    try {
        // On a store error the screen is not shown and false tells the caller.
        openSource(id);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    app().show(*this);
    return true;
}

void CashEntry::activated() {
    // Shown with no open row or no current record, the screen goes straight back to the hub.
    if (!m_row->isOpen() || !m_row->hasCurrent()) {
        leave();
        return;
    }
    if (m_date->text().trimmed().isEmpty()) {
        m_date->setText(fmt::dateText(app().clock().today()));
        m_reference->setFocus();
    }
}

void CashEntry::closing() {
    // Pending edits are cancelled before the row closes, so closing never writes.
    m_row->cancelUpdate();
    m_row->close();
}

void CashEntry::leave() {
    app().show(ScreenId::AccountingHub);
    app().closeScreen(*this);
}

void CashEntry::checkOnFocusLoss() {
    // Skipped while the checks report busy or the screen is hidden; an invalid date empties the
    // box.
    if (!m_checks.busy() && isVisible())
        m_checks.checkDate(m_date, EntryChecks::OnFailure::Empty);
}

void CashEntry::checkOnPointer() {
    // Moving the pointer checks the date and every amount, emptying any that fail.
    if (m_checks.busy())
        return;
    m_checks.checkDate(m_date, EntryChecks::OnFailure::Empty);
    m_checks.checkAmounts(m_amounts, EntryChecks::OnFailure::Empty);
}

QLineEdit* CashEntry::emptiedAmount() const {
    // A new row has no stored amounts to lose, so only an existing row is checked. The first box
    // left blank whose column still holds a stored amount is returned.
    if (m_row->isAdding())
        return nullptr;
    for (QLineEdit* box : m_amounts)
        if (box->text().trimmed().isEmpty() && m_row->amount(box->objectName()))
            return box;
    return nullptr;
}

void CashEntry::save() {
    constexpr auto keep = EntryChecks::OnFailure::Keep;
    // Keep leaves invalid text in the box, so the user can correct it instead of retyping.
    if (!m_checks.checkDate(m_date, keep, true) || !m_checks.checkAmounts(m_amounts, keep))
        return;
    if (QLineEdit* emptied = emptiedAmount()) {
        app().dialogs().inform(this, EntryChecks::kCannotStore);
        emptied->setFocus();
        return;
    }
    // The day number is derived from the typed date before the write, so queries that filter on
    // DateDiffer see the saved row.
    m_dayNumber->setText(fmt::dayNumberText(*fmt::parseDate(m_date->text())));
    try {
        m_row->update();
    } catch (const StoreError& error) {
        // Pending edits that cannot be written get the same message as a blanked stored amount;
        // any other store error is reported in full.
        if (error.code() == StoreErrorCode::PendingEditsNotWritable)
            app().dialogs().inform(this, EntryChecks::kCannotStore);
        else
            reportStoreError(error);
        return;
    }
    // Set so the next view lists the newest rows first; the hub's activated() clears it.
    m_newestFirst = true;
    leaveFor(ScreenId::GeneralAccounts);
}

void CashEntry::deleteRow() {
    // The screen leaves only when the row was actually deleted.
    if (deleteEnteredRow(*m_row))
        leave();
}

void CashEntry::discard() {
    leave();
}

void CashEntry::closeBoxClicked() {
    leave();
}

bool CashEntry::eventFilter(QObject* watched, QEvent* event) {
    // Events are only watched, never consumed: every one still passes on to Screen::eventFilter().
    if (watched == centralWidget() && event->type() == QEvent::MouseMove)
        checkOnPointer();
    else if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit*>(watched))
        checkOnFocusLoss();
    return Screen::eventFilter(watched, event);
}
