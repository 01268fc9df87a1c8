// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

#include <QPointer>

class Binder;
class PictureBox;
class Recordset;
class TabSet;

// "Archivio": five pictures of the card's patient, one per tab, each kept in its own column as
// the bytes of the file it came from. Only this screen reads picture bytes.
class PhotoArchive : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormStorico");
    static constexpr qint64 kMaxBytes = 25LL * 1024 * 1024;
    static inline const QString kNotAPicture =
        QStringLiteral("Il file scelto non è un'immagine leggibile.");
    static inline const QString kTooLarge =
        QStringLiteral("L'immagine scelta supera i 25 MB e non può essere archiviata.");
    explicit PhotoArchive(App& app);

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    void closing() override;

    Recordset& records() const { return *m_rows; }
    TabSet& tabs() const { return *m_tabs; }
    // The picture of a tab, 1 to 5.
    PictureBox* picture(int tab) const { return m_pictures.value(tab - 1); }

    // "Load" and "Cancella" on the tab shown.
    void loadPicture();
    void clearPicture();
    void leave(); // "&Esci"
    // The window "&Esci" and the close box go back to: the one the archive is opened from.
    void setOpenedFrom(Screen& opener) { m_openedFrom = &opener; }

protected:
    void closeBoxClicked() override;

private:
    PictureBox* shownPicture() const;

    Recordset* m_rows;
    Binder* m_binder;
    TabSet* m_tabs;
    QList<PictureBox*> m_pictures;
    QPointer<Screen> m_openedFrom;
};
