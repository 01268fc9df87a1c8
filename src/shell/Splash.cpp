// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/Splash.h"

#include "app/App.h"
#include "common/Version.h"
#include "shell/MainMenu.h"
#include "ui/Fonts.h"
#include "ui/Logo.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

// The timer is built here but not started; activated() starts it, so the 1500 ms delay counts from
// when the screen is activated rather than from construction.
Splash::Splash(App& app)
    : Screen(app, kName, QString()) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    twips::fixSize(this, 10005, 6150);
    twips::centreOnScreen(this);
    const QString hint = QStringLiteral("Click per continuare");

    auto* frame = new QFrame(centralWidget());
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameStyle(QFrame::Box | QFrame::Raised);
    frame->setLineWidth(2);
    frame->setToolTip(hint);
    twips::place(frame, 150, 60, 9705, 5970);

    auto* title =
        new QLabel(QStringLiteral("Corvella ") + QString::fromUtf8(programVersion()), frame);
    title->setObjectName(QStringLiteral("lblProductName"));
    title->setFont(layoutFont(QStringLiteral("Times New Roman"), 32.25, false, true));
    title->setStyleSheet(QStringLiteral("color: blue;"));
    title->setToolTip(hint);
    twips::place(title, 3600, 600, 5800, 900);

    auto* line = new QLabel(
        QStringLiteral("Software per la gestione clinica del paziente odontoiatrico."), frame);
    line->setObjectName(QStringLiteral("lblProductDescription"));
    line->setWordWrap(true);
    line->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 12));
    twips::place(line, 3600, 1800, 5800, 900);

    // Shown by the main menu's "&About" too: the program's licence.
    auto* licence = new QLabel(
        QStringLiteral("Corvella è software libero, distribuito secondo i termini della GNU "
                       "General Public License, versione 3 o successiva, senza alcuna garanzia."),
        frame);
    licence->setObjectName(QStringLiteral("lblLicence"));
    licence->setWordWrap(true);
    licence->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 8));
    licence->setToolTip(hint);
    twips::place(licence, 3600, 3000, 5800, 900);

    auto* logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setAccessibleName(QStringLiteral("Logo"));
    logo->setPixmap(logoPixmap(twips::toPixels(3015), twips::toPixels(2835)));
    logo->setScaledContents(true);
    logo->setToolTip(hint);
    // The logo label is watched by this screen, so a mouse press on the picture reaches
    // eventFilter and leaves the splash like the other triggers.
    logo->installEventFilter(this);
    twips::place(logo, 240, 600, 3015, 2835);
    // Kept so eventFilter can tell the logo's events apart from those of any other object this
    // screen watches.
    m_logo = logo;

    connect(addButton(QStringLiteral("Menu"), 7400, 4900, 1800, 600, frame),
            &QAbstractButton::clicked, this, &Splash::continueToMenu);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // Single-shot, so one timeout leads to continueToMenu; the m_done guard also covers a timeout
    // that arrives after another trigger.
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDelayMs);
    connect(m_timer, &QTimer::timeout, this, &Splash::continueToMenu);
}

void Splash::activated() {
    // Each activation starts the countdown afresh from kDelayMs.
    m_timer->start();
    // The screen takes keyboard focus so that keyPressEvent receives the first key pressed.
    setFocus();
}

void Splash::continueToMenu() {
    // Four triggers can fire (timer, "Menu", a key, a click on the logo); m_done lets only the
    // first one show the menu and close the screen, so a key pressed just as the timer expires
    // does not close it twice.
    if (m_done)
        return;
    m_done = true;
    // Stops a countdown still pending when the user left early, so no timeout arrives for a screen
    // already closed.
    m_timer->stop();
    app().show(ScreenId::MainMenu);
    app().closeScreen(*this);
}

// Every key counts, whichever it is; the event itself is not read.
void Splash::keyPressEvent(QKeyEvent*) {
    continueToMenu();
}

bool Splash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_logo && event->type() == QEvent::MouseButtonPress) {
        continueToMenu();
        // Returning true consumes the press, so the logo and its parents do not handle it as well.
        return true;
    }
    // All other events, and events of other watched objects, get the base screen's handling.
    return Screen::eventFilter(watched, event);
}
