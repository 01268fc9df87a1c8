/*
 * Builds the program's main window: a gradient background, a sunken frame holding the logo, and a
 * column of six buttons. Only "Chiudi" is connected; the other five are disabled and carry a "not
 * yet available" tooltip. "Chiudi" hides this screen and then closes all screens, while the
 * window's close box closes all screens without hiding it first.
 */
#include "shell/frmInizio.h"

#include "app/App.h"
#include "ui/Fonts.h"
#include "ui/Logo.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>

namespace {
const QString kNotYet = QStringLiteral("Non ancora disponibile");
}

frmInizio::frmInizio(App& app) : Screen(app, kName, QStringLiteral("Corvella")) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 10080, 5340);
    twips::centreOnScreen(this);
    // The style sheet's selector applies only to a widget whose object name is frmInizio_client.
    centralWidget()->setStyleSheet(
        QStringLiteral("#frmInizio_client { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                       "stop:0 #dfe9f5, stop:1 #9fb8d6); }"));

    auto* frame = new QFrame(centralWidget());
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    twips::place(frame, 240, 120, 7335, 4455);

    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAccessibleName(QStringLiteral("Logo"));
    picture->setScaledContents(true);
    picture->setPixmap(QPixmap::fromImage(corvellaLogo(twips::toPixels(3255), twips::toPixels(3015))));
    twips::place(picture, 360, 600, 3255, 3015);

    const QStringList captions = {"Cerca Paziente", "Nuovo Paziente", "Elenco Pazienti",
                                  "Query",          "Agenda",         "Chiudi"};
    // One bold font is shared by all six buttons.
    const QFont font = layoutFont(QStringLiteral("Comic Sans MS"), 14.25, true);
    for (int i = 0; i < captions.size(); ++i) {
        // Buttons are stacked 660 apart from a top of 300, so the sixth one (i = 5) sits at 300 +
        // 5 * 660 = 3600.
        QAbstractButton* button = addButton(captions[i], 4080, 300 + i * 660, 2625, 480, frame);
        button->setFont(font);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: #2a5f9e; border: 1px solid #163a66; "
            "border-radius: 4px; } QPushButton:disabled { color: #c8d3e0; background: #7f95b0; }"));
        // The one live button is found by its caption text, so a changed caption would leave it
        // disabled like the rest.
        if (captions[i] == u"Chiudi") {
            connect(button, &QAbstractButton::clicked, this, &frmInizio::quit);
        } else {
            button->setEnabled(false);
            button->setToolTip(kNotYet);
        }
    }
}

void frmInizio::quit() {
    // This screen is hidden first, then every screen is closed.
    app().hide(*this);
    app().closeAll();
}

// The close box goes straight to closing every screen.
void frmInizio::closeBoxClicked() {
    app().closeAll();
}
