// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/RecordNavigator.h"

#include "store/Recordset.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

// Four tool buttons around a caption that takes all the spare width. Each button's name serves as
// its object name, accessible name and tooltip, and a click emits the matching signal. First and
// last show text glyphs because they have no arrow type.
RecordNavigator::RecordNavigator(const QString& caption, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto button = [this](const QString& name, Qt::ArrowType arrow, const char* text,
                         void (RecordNavigator::*signal)()) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setAccessibleName(name);
        b->setToolTip(name);
        if (arrow != Qt::NoArrow)
            b->setArrowType(arrow);
        else
            b->setText(QString::fromUtf8(text));
        b->setAutoRaise(false);
        connect(b, &QToolButton::clicked, this, signal);
        return b;
    };
    layout->addWidget(button(QStringLiteral("Primo"), Qt::NoArrow, "|◀", &RecordNavigator::first));
    layout->addWidget(
        button(QStringLiteral("Precedente"), Qt::LeftArrow, "", &RecordNavigator::previous));
    m_caption = new QLabel(caption, this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(m_caption, 1);
    layout->addWidget(
        button(QStringLiteral("Successivo"), Qt::RightArrow, "", &RecordNavigator::next));
    layout->addWidget(button(QStringLiteral("Ultimo"), Qt::NoArrow, "▶|", &RecordNavigator::last));
}

// All four signals reach one callback, each with its Step. act is copied into every connection,
// and the connections end when context is destroyed.
void RecordNavigator::onStep(QObject* context, const std::function<void(Step)>& act) {
    connect(this, &RecordNavigator::first, context, [act] { act(Step::First); });
    connect(this, &RecordNavigator::previous, context, [act] { act(Step::Previous); });
    connect(this, &RecordNavigator::next, context, [act] { act(Step::Next); });
    connect(this, &RecordNavigator::last, context, [act] { act(Step::Last); });
}

// Moves source one step.
void RecordNavigator::move(Recordset& source, Step step) {
    switch (step) {
    case Step::First:
        source.moveFirst();
        break;
    case Step::Previous:
        source.movePrevious();
        break;
    case Step::Next:
        source.moveNext();
        break;
    case Step::Last:
        source.moveLast();
        break;
    }
    // Stepping past either end comes back to the last or first record, so Next on the last record
    // stays there. An empty recordset is left wherever the move put it.
    if (source.eof() && source.recordCount() > 0)
        source.moveLast();
    else if (source.bof() && source.recordCount() > 0)
        source.moveFirst();
}
