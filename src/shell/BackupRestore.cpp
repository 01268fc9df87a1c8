// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/BackupRestore.h"

#include "app/App.h"
#include "common/ItalianFormats.h"
#include "shell/PracticeSettings.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// The date comes from fmt::dateText and the time is appended after a space as hours and minutes,
// for example " 09:05".
QString madeText(const QDateTime& made) {
    return fmt::dateText(made.date()) + made.toString(QStringLiteral(" HH:mm"));
}

// Sizes are rounded up to whole KB by adding 1023 before dividing: 1 byte and 1024 bytes show as 1
// KB, 1025 bytes as 2 KB, and 0 as 0 KB.
QString sizeText(qint64 bytes) {
    return fmt::groupedNumber((bytes + 1023) / 1024, 0) + QStringLiteral(" KB");
}

} // namespace

BackupRestore::BackupRestore(App& app)
    : Screen(app, kName, QStringLiteral("Ripristina copia di sicurezza"))
    , m_model(new QStandardItemModel(this)) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 6900, 5700);
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();

    m_heading = new QLabel(client);
    m_heading->setWordWrap(true);
    twips::place(m_heading, 240, 120, 6330, 480);

    m_table = new QTableView(client);
    m_table->setObjectName(QStringLiteral("copie"));
    m_table->setAccessibleName(QStringLiteral("Copie di sicurezza"));
    m_heading->setBuddy(m_table);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    twips::place(m_table, 240, 660, 6330, 3540);
    // A double-click on a row runs the same path as "&Ripristina", question included.
    connect(m_table, &QAbstractItemView::doubleClicked, this, &BackupRestore::restoreSelected);

    m_restore = addButton(QStringLiteral("&Ripristina"), 2790, 4380, 1800, 495);
    connect(m_restore, &QAbstractButton::clicked, this, &BackupRestore::restoreSelected);
    connect(addButton(QStringLiteral("&Esci"), 4770, 4380, 1800, 495), &QAbstractButton::clicked,
            this, &BackupRestore::leave);
}

void BackupRestore::activated() {
    fill();
}

// clear() also removes the header labels, so they are set again on every fill. m_copies keeps the
// same order as the model's rows, which lets restoreSelected map a row number straight to a copy.
void BackupRestore::fill() {
    m_copies = Backups(app().folder()).list();
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Dimensione")});
    for (const Backups::Copy& copy : m_copies) {
        // An encrypted copy says so: restoring it asks for its passphrase.
        auto* made =
            new QStandardItem(copy.encrypted ? madeText(copy.made) + QStringLiteral(" (cifrata)")
                                             : madeText(copy.made));
        made->setToolTip(copy.path);
        auto* size = new QStandardItem(sizeText(copy.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_model->appendRow({made, size});
    }
    // The first column's width is set again after clear(), at 3900 twips converted to pixels.
    m_table->setColumnWidth(0, twips::toPixels(3900));
    m_heading->setText(m_copies.isEmpty()
                           ? QStringLiteral("Non ci sono copie di sicurezza.")
                           : QStringLiteral("Scegli la copia da ripristinare (le più recenti "
                                            "sono in alto):"));
    // With copies present the newest one, row 0, is preselected; with none, the restore button is
    // disabled and the heading says there are none.
    if (!m_copies.isEmpty())
        m_table->selectRow(0);
    m_restore->setEnabled(!m_copies.isEmpty());
}

void BackupRestore::restoreSelected() {
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    // value() returns a default Copy if the row number is out of range, instead of indexing past
    // the end of the list.
    const Backups::Copy copy = m_copies.value(rows.first().row());
    Dialogs& dialogs = app().dialogs();
    if (!dialogs.askYesNoDefaultNo(this, QStringLiteral("Ripristinare la copia di sicurezza del "
                                                        "%1?\nI dati attuali saranno sostituiti "
                                                        "da quelli della copia; prima verranno "
                                                        "salvati in una nuova copia di sicurezza.")
                                             .arg(madeText(copy.made))))
        return;
    // The success message appears only when restoreCopy returns true. fill() runs either way, so
    // the list shows the folder as it is after the attempt.
    if (app().restoreCopy(*this, copy.path))
        dialogs.inform(this,
                       QStringLiteral("La copia di sicurezza del %1 è stata ripristinata.")
                           .arg(madeText(copy.made)),
                       Dialogs::Icon::Information);
    fill();
}

void BackupRestore::leave() {
    leaveFor(ScreenId::PracticeSettings);
}

// leave() switches back to the settings first, and only then is this screen closed.
void BackupRestore::closeBoxClicked() {
    leave();
    app().closeScreen(*this);
}
