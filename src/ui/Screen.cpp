// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Screen.h"

#include "common/PrintSurface.h"
#include "practice/PatientInHand.h"
#include "practice/PatientRecord.h"
#include "practice/PriceList.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/PictureButton.h"
#include "ui/StoreMessages.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QPushButton>

// Holds what every window of the program shares: a main window tied to Navigation, which it asks
// for the database path, the dialogs, the patient record, permissions and which window to show or
// hide. Store calls made here catch StoreError, show it through reportStoreError and return false.
// The leave helpers hide this window only after the target has opened, so a failure keeps the user
// where they were. Closing from the toolkit is sent to Navigation, and widgets are placed in twips
// on the central client area that printWindow grabs.
Screen::Screen(Navigation& navigation, const QString& name, const QString& caption)
    : m_navigation(navigation) {
    setObjectName(name);
    setWindowTitle(caption);
    // The toolkit never deletes the window when it closes; closeEvent hands closing to Navigation.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The layouts are measured for the classic 8-point dialog font.
    setFont(layoutFont(QStringLiteral("MS Sans Serif"), 8.25));
    // The client area is the default parent of the buttons added here and is the part printWindow
    // grabs.
    auto* central = new QWidget(this);
    central->setObjectName(name + QStringLiteral("_client"));
    setCentralWidget(central);
}

bool Screen::printWindow() {
    // The image is taken once, before printing starts, and the lambda reads it by reference.
    const QImage image = centralWidget()->grab().toImage();
    return m_navigation.print(
        this, [&](PrintSurface& surface) { surface.printWindow(image, objectName()); });
}

bool Screen::openOnDatabase(Recordset& source) {
    try {
        // The database name is set before refresh so the source opens on the program's database.
        source.setDatabaseName(m_navigation.databasePath());
        source.refresh();
        return true;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
}

bool Screen::saveRow(Recordset& source) {
    try {
        // A source with no current row has nothing to write and still counts as saved.
        if (source.hasCurrent())
            source.update();
        return true;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
}

void Screen::leaveFor(ScreenId target) {
    // A refused target leaves both windows as they are.
    if (!m_navigation.mayOpen(target))
        return;
    m_navigation.hide(*this);
    m_navigation.show(m_navigation.screen(target));
}

bool Screen::leaveForPatientScreen(ScreenId target, Recordset& rows) {
    // The row is written first. If that fails, the other screen is not opened, and this one is
    // hidden only when both steps succeed.
    if (!saveRow(rows) ||
        !m_navigation.openForPatient(target, patientRecord().patientInHand(), *this))
        return false;
    m_navigation.hide(*this);
    return true;
}

void Screen::returnTo(Screen* openedFrom) {
    m_navigation.hide(*this);
    // A null openedFrom falls back to the patient card.
    m_navigation.show(openedFrom ? *openedFrom : m_navigation.screen(ScreenId::PatientCard));
}

void Screen::leadsTo(QObject* command, ScreenId target) {
    // The target is kept as an int under kLeadsTo for the code that enables or disables the
    // command.
    command->setProperty(kLeadsTo, static_cast<int>(target));
}

bool Screen::leaveForCard(qint64 id) {
    // Only the patient's id is set in the patient passed on.
    if (!m_navigation.openForPatient(ScreenId::PatientCard, {.id = id}, *this))
        return false;
    m_navigation.hide(*this);
    return true;
}

PatientRecord& Screen::patientRecord() const {
    return m_navigation.patientRecord();
}

Binder* Screen::bindToPatientRecord(Filled filled) {
    // The binder is a child of this window, so it is deleted with it and found by findChildren in
    // openPatientRecord and reportStoreError.
    auto* binder = new Binder(patientRecord().rows(), this);
    if (filled == Filled::WhileShown)
        binder->fillWhenShown(this);
    // When the record's columns change, the binder fills them again.
    connect(&patientRecord(), &PatientRecord::columnsChanged, binder, &Binder::fillColumns);
    return binder;
}

bool Screen::openPatientRecord() {
    try {
        patientRecord().open();
        // What building the window set in its boxes is no edit: it must never be handed over.
        for (Binder* binder : findChildren<Binder*>())
            if (&binder->source() == &patientRecord().rows())
                binder->fillNow();
        return true;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
}

bool Screen::deleteEnteredRow(Recordset& row) {
    // When the user answers no, the store is not touched and false is returned.
    if (!m_navigation.dialogs().askYesNo(this, QStringLiteral("Cancellare tutti i dati inseriti?")))
        return false;
    try {
        // A row being added is dropped, and a stored current row is deleted. With neither, nothing
        // happens and true is returned.
        if (row.isAdding())
            row.cancelUpdate();
        else if (row.hasCurrent())
            row.deleteCurrent();
        return true;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
}

bool Screen::writePendingEdits() {
    // Only open sources that write a table are saved. The first failure stops the loop, so later
    // sources stay unwritten, and saveRow has already reported it.
    for (Recordset* source : findChildren<Recordset*>())
        if (source->isOpen() && source->writtenTable() && !saveRow(*source))
            return false;
    return true;
}

void Screen::reportStoreError(const StoreError& error) {
    // Edits refused by the store are named by their boxes' captions: this window's, else those
    // of another view of the patient record, where the edit may have been typed.
    const auto captionOf = [this](const QString& column) {
        // This window is moved to the front of the list so its own captions win, and it is removed
        // first so it is not searched twice.
        QList<Screen*> windows = m_navigation.loadedScreens();
        windows.removeAll(this);
        windows.prepend(this);
        for (const Screen* window : std::as_const(windows))
            for (const Binder* binder : window->findChildren<Binder*>())
                if (const QString caption = binder->captionOf(column); !caption.isEmpty())
                    return caption;
        // When no binder names the column, the raw column name is shown.
        return column;
    };
    m_navigation.dialogs().inform(this, storeErrorMessage(error, captionOf),
                                  Dialogs::Icon::Critical);
}

std::optional<QStringList> Screen::priceListToPick() {
    try {
        // The price list is read from a database opened just for this call, then sorted.
        QStringList entries = pricelist::readStored(*Database::open(m_navigation.databasePath()));
        pricelist::sortEntries(entries);
        return entries;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return std::nullopt;
    }
}

void Screen::closeBoxClicked() {
    m_navigation.closeScreen(*this);
}

void Screen::closeEvent(QCloseEvent* event) {
    // App decides what closing means; the toolkit never destroys a screen behind its back.
    event->ignore();
    // closeBoxClicked is virtual, so a screen can handle the close box its own way.
    closeBoxClicked();
}

void Screen::changeEvent(QEvent* event) {
    // Only gaining activation while visible is reported; losing it, which is also an
    // ActivationChange, is not. The base handler always runs afterwards.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        m_navigation.screenActivatedByUser(*this);
    QMainWindow::changeEvent(event);
}

QAction* Screen::addMenuItem(QMenu* menu, const QString& caption) {
    // The objectName keeps the '&' of the access key.
    QAction* action = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    action->setObjectName(caption);
    return action;
}

void Screen::fixClientSize(int width, int height) {
    // setFixedSize covers the whole window, so the menu bar's height is added to the client height
    // converted from twips.
    setFixedSize(twips::toPixels(width), twips::toPixels(height) + menuBar()->sizeHint().height());
}

QAbstractButton* Screen::addButton(const QString& caption, int left, int top, int width, int height,
                                   QWidget* parent) {
    auto* button = new QPushButton(caption, parent ? parent : centralWidget());
    button->setObjectName(caption);
    // Screen readers get the caption without the access-key marker, so "&Print" becomes "Print".
    button->setAccessibleName(QString(caption).remove(u'&'));
    twips::place(button, left, top, width, height);
    return button;
}

void Screen::leavingFailedClosing(const StoreError& error) {
    // Other failures are only reported, and the screen stays open.
    if (error.code() != StoreErrorCode::PendingEditsNotWritable)
        return reportStoreError(error);
    m_navigation.dialogs().inform(this, QStringLiteral("Corvella ha intercettato un errore!"),
                                  Dialogs::Icon::Critical);
    m_navigation.closeScreen(*this);
}

QAbstractButton* Screen::addPictureButton(const QString& caption, const QIcon& picture, int left,
                                          int top, int width, int height, QWidget* parent) {
    auto* button = new PictureButton(caption, picture, parent ? parent : centralWidget());
    button->setObjectName(caption);
    button->setAccessibleName(QString(caption).remove(u'&'));
    twips::place(button, left, top, width, height);
    return button;
}

// Screens that take no patient refuse by default.
bool Screen::takePatient(const PatientInHand&, Screen&) {
    return false;
}

bool Screen::showPatientRow(Recordset& source, qint64 id) {
    try {
        // The row is looked up by primary key, and the window is shown only when it is found.
        if (source.seek(Recordset::Index::PrimaryKey, id)) {
            m_navigation.show(*this);
            return true;
        }
        m_navigation.dialogs().inform(
            this,
            QStringLiteral("Questa scheda non è più nel database: è stata "
                           "cancellata da un'altra postazione."),
            Dialogs::Icon::Warning);
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    // Both a missing row and a store failure end here with false.
    return false;
}
