// SPDX-License-Identifier: GPL-3.0-or-later

#include "clinical/PhotoArchive.h"

#include "app/App.h"
#include "practice/PatientInHand.h"
#include "store/Recordset.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/PictureBox.h"
#include "ui/TabSet.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>

namespace {

// Any case of each extension.
QString anyCase(const QString& extension) {
    // Each letter becomes a bracket of its two cases, so "jpg" gives "*.[jJ][pP][gG]" and the
    // dialog matches "FOTO.JPG" as well as "foto.jpg".
    QString pattern = QStringLiteral("*.");
    for (const QChar c : extension)
        pattern += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
    return pattern;
}

// The filter reads "File di Immagine (*.[jJ][pP][gG] *.[jJ][pP][eE][gG] ...)", the patterns joined
// by spaces inside the parentheses, as Qt file dialogs expect.
QString pictureFilter() {
    QStringList patterns;
    for (const char* extension : {"jpg", "jpeg", "gif", "bmp", "tif", "tiff", "png"})
        patterns << anyCase(QString::fromLatin1(extension));
    return QStringLiteral("File di Immagine (%1)").arg(patterns.join(u' '));
}

} // namespace

// The rows are the patient record's own, so the pictures are read and saved with the same row the
// card works on, through the binder made for that record.
PhotoArchive::PhotoArchive(App& app)
    : Screen(app, kName, QStringLiteral("Archivio"))
    , m_rows(&patientRecord().rows())
    , m_binder(bindToPatientRecord()) {
    // The archive takes the patient card's icon instead of having one of its own.
    setWindowIcon(app.screen(ScreenId::PatientCard).windowIcon());
    resize(twips::toPixels(17295), twips::toPixels(9240));

    // Sizes and positions are given in twips and turned into pixels, so the tab set and every
    // widget on it keep their proportions.
    m_tabs = new TabSet(13965, 8775, 5, centralWidget());
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    twips::place(m_tabs, 0, 0, 13965, 8775);
    // Tabs are numbered from 1, and m_pictures gets one picture per tab in the same order as the
    // captions, which is what lets shownPicture map the current caption to its picture.
    for (int tab = 1; tab <= 5; ++tab) {
        QWidget* page = m_tabs->addPage(QStringLiteral("Immagine %1").arg(tab));
        // The first three show the picture at its own size; the last two stretch it.
        const bool ownSize = tab <= 3;
        auto* picture =
            new PictureBox(ownSize ? PictureBox::Fit::OwnSize : PictureBox::Fit::Stretch, page);
        if (!ownSize)
            picture->setFrameStyle(QFrame::Box | QFrame::Plain);
        twips::place(picture, 120, 600, 12495, 7815);
        m_binder->bind(picture, QStringLiteral("Foto%1").arg(tab + 1));
        picture->setAccessibleName(QStringLiteral("Immagine %1").arg(tab));
        m_pictures << picture;
        // Every tab gets its own pair of buttons, but all of them call the same two slots, which
        // act on whichever tab is shown and not on the page the button sits on.
        connect(addButton(QStringLiteral("Load"), 12960, 600, 735, 735, page),
                &QAbstractButton::clicked, this, &PhotoArchive::loadPicture);
        connect(addButton(QStringLiteral("Cancella"), 12960, 1560, 735, 735, page),
                &QAbstractButton::clicked, this, &PhotoArchive::clearPicture);
        // Only the first tab carries the note under its picture.
        if (tab == 1) {
            auto* note = new QLabel(
                QStringLiteral("Questo spazio è riservato all'inserimento di un file immagine di "
                               "una schermata riassuntiva tratta da un precedente database.(800 "
                               "pixel di larghezza massima)"),
                page);
            note->setWordWrap(true);
            twips::place(note, 120, 8400, 12495, 375);
        }
    }
    // The caption must match one given to addPage above, "Immagine 1", for the first tab to open
    // shown.
    m_tabs->setCurrent(QStringLiteral("Immagine 1"));

    connect(addMenuItem(nullptr, QStringLiteral("&Esci")), &QAction::triggered, this,
            &PhotoArchive::leave);
    setWindowState(Qt::WindowMaximized);
}

// Showing the screen opens the patient record; the row itself is chosen by takePatient.
void PhotoArchive::load() {
    openPatientRecord();
}

void PhotoArchive::closing() {
    // A picture loaded stays pending in the patient record, written with its row.
    m_binder->writeChanged();
}

// The current caption's position among the captions is the picture's index; a caption not found
// gives -1, and QList::value returns nullptr for any index out of range, so callers must check for
// null.
PictureBox* PhotoArchive::shownPicture() const {
    const int index = int(m_tabs->captions().indexOf(m_tabs->current()));
    return m_pictures.value(index);
}

void PhotoArchive::loadPicture() {
    PictureBox* picture = shownPicture();
    if (!picture)
        return;
    // A cancelled dialog gives no path, and the slot returns with nothing changed.
    const std::optional<QString> chosen = app().dialogs().openFile(
        this, QStringLiteral("Carica immagine"), pictureFilter(), QString());
    if (!chosen)
        return;
    // The size is checked before reading, so a file over kMaxBytes is never loaded into memory; a
    // missing file has size 0 and passes here, then fails below as unreadable.
    if (QFileInfo(*chosen).size() > kMaxBytes) {
        app().dialogs().inform(this, kTooLarge, Dialogs::Icon::Warning);
        return;
    }
    QFile file(*chosen);
    QByteArray bytes;
    // A file that cannot be opened leaves the bytes empty, and it is reported as not a picture,
    // the same as bytes QImage cannot decode.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        app().dialogs().inform(this, kNotAPicture, Dialogs::Icon::Warning);
        return;
    }
    // The file's own bytes are stored, not a re-encoded image; decoding above only proves they can
    // be shown.
    m_binder->setPicture(picture, bytes);
}

void PhotoArchive::clearPicture() {
    PictureBox* picture = shownPicture();
    // Nothing is cleared unless the user answers yes; the empty byte array stands for no picture.
    if (!picture || !app().dialogs().askYesNo(this, QStringLiteral("Cancellare l'immagine?")))
        return;
    m_binder->setPicture(picture, QByteArray());
}

void PhotoArchive::leave() {
    // If the row cannot be saved the screen stays open, so the user does not lose the pictures
    // loaded.
    if (!saveRow(*m_rows))
        return;
    returnTo(m_openedFrom);
}

void PhotoArchive::closeBoxClicked() {
    leave();
}

// The opener is recorded before the row is looked up, so "&Esci" goes back to it even when the
// patient's row is not found; the result is whether the row was shown.
bool PhotoArchive::takePatient(const PatientInHand& patient, Screen& from) {
    setOpenedFrom(from);
    return showPatientRow(*m_rows, patient.id);
}
