// SPDX-License-Identifier: GPL-3.0-or-later

#include "accounting/AccountantExports.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/OwnerOnly.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

using accountantexport::Kind;

// Builds a fixed-size dialog laid out in twips. Each kind is stored in the combo as int(kind) item
// data, which is what choose() looks up and what exportChosen() turns back into a Kind.
AccountantExports::AccountantExports(App& app)
    : Screen(app, kName, QStringLiteral("Esporta per il commercialista")) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 7800, 4200);
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();

    // Each caption sits at the fixed left of 240, 45 twips below its field's top so the text lines
    // up with the box, and is tied to the field as its buddy.
    const auto caption = [client](const QString& text, QWidget* buddy, int top) {
        auto* label = new QLabel(text, client);
        label->setBuddy(buddy);
        twips::place(label, 240, top + 45, 1500, 255);
    };
    m_kind = new QComboBox(client);
    m_kind->setObjectName(QStringLiteral("cmbCosa"));
    m_kind->setAccessibleName(QStringLiteral("Cosa esportare"));
    // The order of the list is the order of accountantexport::kinds(); the item text is the
    // caption and the data is the kind's int.
    for (const Kind kind : accountantexport::kinds())
        m_kind->addItem(accountantexport::captionOf(kind), int(kind));
    caption(QStringLiteral("Cosa esportare:"), m_kind, 240);
    twips::place(m_kind, 1800, 240, 5640, 345);

    m_from = new QLineEdit(client);
    m_from->setObjectName(QStringLiteral("txtDal"));
    m_from->setAccessibleName(QStringLiteral("Dal"));
    caption(QStringLiteral("Dal:"), m_from, 780);
    twips::place(m_from, 1800, 780, 1500, 315);
    m_to = new QLineEdit(client);
    m_to->setObjectName(QStringLiteral("txtAl"));
    m_to->setAccessibleName(QStringLiteral("Al"));
    // The "Al:" caption is placed by hand because it sits to the right of the "Dal" box rather
    // than at the lambda's left of 240; its top of 825 is 780 + 45, the same offset the lambda
    // uses.
    auto* toCaption = new QLabel(QStringLiteral("Al:"), client);
    toCaption->setBuddy(m_to);
    twips::place(toCaption, 3540, 825, 500, 255);
    twips::place(m_to, 4080, 780, 1500, 315);

    auto* note = new QLabel(QStringLiteral("Il file si apre con un foglio di calcolo in italiano "
                                           "(separatore punto e virgola, virgola decimale). Le "
                                           "schede sono sempre tutte, qualunque sia il periodo."),
                            client);
    note->setWordWrap(true);
    twips::place(note, 240, 1320, 7200, 720);

    // The three buttons are each 2160 twips wide at lefts 240, 2640 and 5280, leaving 240 twips
    // between them.
    connect(addButton(QStringLiteral("&Esporta"), 240, 2160, 2160, 495), &QAbstractButton::clicked,
            this, &AccountantExports::exportChosen);
    connect(addButton(QStringLiteral("&Stampa registro"), 2640, 2160, 2160, 495),
            &QAbstractButton::clicked, this, &AccountantExports::printRegister);
    connect(addButton(QStringLiteral("E&sci"), 5280, 2160, 2160, 495), &QAbstractButton::clicked,
            this, &AccountantExports::leave);

    // Shows the outcome of the last export, success or failure; it is selectable by mouse so the
    // path can be copied.
    m_outcome = new QLabel(client);
    m_outcome->setObjectName(QStringLiteral("lblEsito"));
    m_outcome->setAccessibleName(QStringLiteral("Esito"));
    m_outcome->setWordWrap(true);
    m_outcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    twips::place(m_outcome, 240, 2880, 7200, 960);
}

void AccountantExports::activated() {
    // The default is filled only when both boxes are empty, so a period typed earlier or set
    // through setPeriod() survives each later activation.
    if (m_from->text().isEmpty() && m_to->text().isEmpty()) {
        // The last month by default: what the accountant asks for most often.
        const QDate today = app().clock().today();
        // The first day of the current month moved back one month; on any day of March this gives
        // 1 February, whose month's last day, first.addMonths(1).addDays(-1), closes the period.
        // In January it crosses into December of the previous year.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        setPeriod(fmt::dateText(first), fmt::dateText(first.addMonths(1).addDays(-1)));
    }
}

void AccountantExports::choose(Kind kind) {
    // A kind missing from the combo makes findData return -1, which leaves no item current.
    m_kind->setCurrentIndex(m_kind->findData(int(kind)));
}

void AccountantExports::setPeriod(const QString& from, const QString& to) {
    m_from->setText(from);
    m_to->setText(to);
}

// Both boxes must parse as dates and the first must not be after the second; equal dates give a
// one-day period. On failure the user is warned here, so callers just return.
std::optional<std::pair<QDate, QDate>> AccountantExports::period() {
    const std::optional<QDate> from = fmt::parseDate(m_from->text());
    const std::optional<QDate> to = fmt::parseDate(m_to->text());
    if (!from || !to || *from > *to) {
        app().dialogs().inform(this,
                               QStringLiteral("Scrivi il periodo come due date (gg/mm/aaaa), la "
                                              "prima non dopo la seconda."),
                               Dialogs::Icon::Warning);
        return std::nullopt;
    }
    return std::pair{*from, *to};
}

void AccountantExports::exportChosen() {
    const std::optional<std::pair<QDate, QDate>> dates = period();
    if (!dates)
        return;
    const Kind kind = Kind(m_kind->currentData().toInt());
    const QString folder = app().folder().file(QStringLiteral("Commercialista"));
    // The file name is the kind's name plus both dates as yyyyMMdd, so exporting the same kind and
    // period again targets the same path.
    const QString path = QStringLiteral("%1/%2_%3_%4.csv")
                             .arg(folder, accountantexport::nameOf(kind),
                                  dates->first.toString(QStringLiteral("yyyyMMdd")),
                                  dates->second.toString(QStringLiteral("yyyyMMdd")));
    try {
        QString error;
        std::optional<int> written;
        // The folder is made first; if that fails, written stays empty and the error names the
        // folder, so both failures take the same branch below.
        if (owneronly::ensureFolder(folder))
            written = accountantexport::write(*Database::open(app().databasePath()), kind,
                                              dates->first, dates->second, path, &error);
        else
            error = QStringLiteral("impossibile creare la cartella ") +
                    QDir::toNativeSeparators(folder);
        // On failure the message goes both into the outcome label and into a warning dialog, and
        // m_lastFile keeps its previous value.
        if (!written) {
            m_outcome->setText(QStringLiteral("File non scritto: ") + error);
            app().dialogs().inform(this, m_outcome->text(), Dialogs::Icon::Warning);
            return;
        }
        // The event is recorded only after the file was written. The first arg() fills %1 to %3
        // with the caption and the two dates, the next two fill %4 with the row count and %5 with
        // the path.
        app().recordEventIn(*Database::open(app().databasePath()),
                            QStringLiteral("Esportazione per il commercialista"), std::nullopt,
                            QStringLiteral("%1 dal %2 al %3: %4 righe nel file %5")
                                .arg(accountantexport::captionOf(kind), fmt::dateText(dates->first),
                                     fmt::dateText(dates->second))
                                .arg(*written)
                                .arg(QDir::toNativeSeparators(path)));
        // Only a successful write changes m_lastFile.
        m_lastFile = path;
        m_outcome->setText(QStringLiteral("%1: %2 righe scritte nel file\n%3")
                               .arg(accountantexport::captionOf(kind))
                               .arg(*written)
                               .arg(QDir::toNativeSeparators(path)));
    } catch (const StoreError& error) {
        // A store error from opening, writing or recording is reported here; if it comes from
        // recording the event, the file is already on disk but neither the label nor m_lastFile is
        // updated.
        reportStoreError(error);
    }
}

void AccountantExports::printRegister() {
    const std::optional<std::pair<QDate, QDate>> dates = period();
    if (!dates)
        return;
    try {
        // The register is always the invoices, whatever kind the combo shows. Its rows are read
        // before app().print() is called, so a store error stops the work before any printing
        // starts.
        const QList<QList<csv::Cell>> rows = accountantexport::rows(
            *Database::open(app().databasePath()), Kind::Invoices, dates->first, dates->second);
        app().print(this, [&](PrintSurface& surface) {
            accountantexport::printRegister(surface, rows, dates->first, dates->second);
        });
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

void AccountantExports::leave() {
    leaveFor(ScreenId::AccountingHub);
}

// The close box behaves like "E&sci", then closes this screen.
void AccountantExports::closeBoxClicked() {
    leave();
    app().closeScreen(*this);
}
