// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/EuroConverter.h"

#include "app/App.h"
#include "tools/EuroConversion.h"
#include "ui/Fonts.h"
#include "ui/LengthLimit.h"
#include "ui/Logo.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

namespace {

// Readings past fourteen digits would overflow the exact arithmetic; no amount comes close.
constexpr int kInputLimit = 14;

} // namespace

EuroConverter::EuroConverter(App& app)
    : Screen(app, kName, QStringLiteral("Euroconvertitore")) {
    // A fixed-size window with a title, a close box and a minimise button but no maximise button,
    // so the twips layout below always fits it.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(glyphIcon(QStringLiteral("€"), QColor(0x00, 0x00, 0xC0)));
    // The action's object name is its caption, "&" included.
    QAction* leaveAction = menuBar()->addAction(QStringLiteral("&Esci"));
    leaveAction->setObjectName(QStringLiteral("&Esci"));
    connect(leaveAction, &QAction::triggered, this, &EuroConverter::leave);
    // The rounded panel reaches past the layout's 6600 twips: the window grows to show it whole,
    // with the margin it has on the right.
    constexpr int kClientHeight = 413 + 5775 + 300;
    // The width of 9675 − 90 = 9585 twips leaves 300 twips to the right of the panel, whose right
    // edge is 390 + 8895 = 9285. The height is 413 + 5775 = 6188 twips to the panel's bottom plus
    // the same 300-twip margin. The menu bar's own height is added because it takes space above
    // the client area.
    setFixedSize(twips::toPixels(9675 - 90),
                 twips::toPixels(kClientHeight) + menuBar()->sizeHint().height());

    QWidget* client = centralWidget();
    client->setObjectName(QStringLiteral("FormEuroconv_client"));
    client->setStyleSheet(QStringLiteral("#FormEuroconv_client { background: #EFEFEF; }"));
    // The panel is made before the group box, so Qt draws the group box, a later sibling, on top
    // of it.
    auto* shape = new QFrame(client);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setStyleSheet(QStringLiteral("#Shape1 { background: #0000C0; border-radius: 24px; }"));
    twips::place(shape, 390, 413, 8895, 5775);

    auto* frame = new QGroupBox(QStringLiteral("Euroconvertitore"), client);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFont(layoutFont(QStringLiteral("MS Sans Serif"), 12));
    frame->setStyleSheet(QStringLiteral(
        "#Frame1 { background: #0000C0; color: white; border: 1px solid white; "
        "margin-top: 12px; } #Frame1::title { subcontrol-origin: margin; left: 8px; } "
        "QLabel { color: white; }"));
    // The group box sits inside the panel, from 1320 to 8415 twips across and from 840 to 5655
    // twips down.
    twips::place(frame, 1320, 840, 7095, 4815);

    const QFont fieldFont = layoutFont(QStringLiteral("MS Sans Serif"), 13.5);
    const QFont captionFont = layoutFont(QStringLiteral("MS Sans Serif"), 9.75, true);
    // Makes one labelled box: the caption sits 330 twips above the edit, and the label is the
    // edit's buddy, so the caption belongs to the box.
    auto box = [&](const QString& name, const QString& caption, const QString& row, int left,
                   int top) {
        auto* label = new QLabel(caption, frame);
        label->setFont(captionFont);
        twips::place(label, left, top - 330, 1935, 285);
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(name);
        edit->setFont(fieldFont);
        // Each row has a box for lire and one for euro: the row tells them apart.
        edit->setAccessibleName(row + QStringLiteral(": ") + caption);
        label->setBuddy(edit);
        twips::place(edit, left, top, 1935, 495);
        return edit;
    };
    const QString upper = QStringLiteral("Da lire a euro");
    const QString lower = QStringLiteral("Da euro a lire");
    // The lire input sits on the left of the upper row, while the euro input sits on the left of
    // the lower row, at 1320 and 3240 twips down.
    m_lireInput = box(QStringLiteral("Text1"), QStringLiteral("Lire"), upper, 720, 1320);
    m_euroResult = box(QStringLiteral("Text2"), QStringLiteral("Euro"), upper, 3060, 1320);
    m_euroInput = box(QStringLiteral("Text3"), QStringLiteral("Euro"), lower, 720, 3240);
    m_lireResult = box(QStringLiteral("Text4"), QStringLiteral("Lire"), lower, 3060, 3240);
    // Only the typed boxes are limited to kInputLimit characters; the results are filled by code
    // and are read-only.
    for (QLineEdit* input : {m_lireInput, m_euroInput})
        lengthlimit::hold(input, kInputLimit);
    for (QLineEdit* result : {m_euroResult, m_lireResult})
        result->setReadOnly(true);

    // textChanged also fires when code changes the text, such as the Cancella button's clear(), so
    // each result always matches its input.
    connect(m_lireInput, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_euroResult->setText(euroconv::lireToEuro(text)); });
    connect(m_euroInput, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_lireResult->setText(euroconv::euroToLire(text)); });

    // One Cancella button per input, placed 120 twips above its row's boxes (1200 against 1320,
    // 3120 against 3240).
    const struct {
        QLineEdit* input;
        int top;
    } rows[] = {{m_lireInput, 1200}, {m_euroInput, 3120}};
    for (const auto& row : rows) {
        QAbstractButton* clear =
            addButton(QStringLiteral("Cancella"), 5400, row.top, 1335, 615, frame);
        clear->setAccessibleDescription(row.input->accessibleDescription());
        // Emptying the input empties the result of its row too.
        connect(clear, &QAbstractButton::clicked, row.input, &QLineEdit::clear);
    }
}

// The converter closes first and then the patient diary is shown; both the menu's "&Esci" and the
// close box end here.
void EuroConverter::leave() {
    app().closeScreen(*this);
    app().show(ScreenId::PatientDiary);
}

// The close box takes the same path as "&Esci", so closing the window also returns to the diary.
void EuroConverter::closeBoxClicked() {
    leave();
}
