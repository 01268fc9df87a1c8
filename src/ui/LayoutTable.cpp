// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/LayoutTable.h"

#include "ui/Binder.h"
#include "ui/Fonts.h"
#include "ui/LengthLimit.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace form {

namespace {

QString accessibleCaption(QString caption) {
    caption = caption.simplified();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

// A size builds the whole font through layoutFont, with pixels from points and the substitute
// family, and carries bold with it. Bold alone only thickens the widget's current font. An invalid
// colour leaves its palette roles untouched, and a background also turns on autoFillBackground so
// the widget paints it.
void applyStyle(QWidget* widget, const Style& style) {
    if (style.points > 0) {
        widget->setFont(layoutFont(style.family.isEmpty() ? fonts::kDialogFamily : style.family,
                                   style.points, style.bold));
    } else if (style.bold) {
        QFont font = widget->font();
        font.setBold(true);
        widget->setFont(font);
    }
    if (style.background.isValid() || style.foreground.isValid()) {
        QPalette palette = widget->palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) {
            if (style.background.isValid())
                palette.setColor(role, style.background);
        }
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            if (style.foreground.isValid())
                palette.setColor(role, style.foreground);
        widget->setPalette(palette);
        widget->setAutoFillBackground(style.background.isValid());
    }
}

// Binds an input to its column when the form is bound.
template <class Input> Input* bound(Input* input, const Item& item, Binder* binder) {
    // Without a binder the input still gets its column as objectName, so callers can find it by
    // name.
    if (binder)
        binder->bind(input, item.name);
    else
        input->setObjectName(item.name);
    return input;
}

// A text box over several lines, plain or formatted.
template <class Box> Box* textBox(QWidget* parent, const Item& item, Binder* binder) {
    auto* box = new Box(parent);
    box->setReadOnly(item.style.readOnly);
    if (item.style.borderless)
        box->setFrameShape(QFrame::NoFrame);
    return bound(box, item, binder);
}

} // namespace

QList<QWidget*> build(QWidget* parent, const QList<Item>& items, Binder* binder,
                      QHash<QString, QWidget*> containers) {
    QList<QWidget*> made;
    made.reserve(items.size());
    QLabel* pendingLabel = nullptr;
    // Labels that name their input through `buddy`, keyed by that input's name. They are matched
    // after every row exists, because the input may stand before or after the label.
    QHash<QString, QLabel*> named; // labels by the input they name
    for (const Item& item : items) {
        // An empty `in` means `parent` itself.
        QWidget* in = item.in.isEmpty() ? parent : containers.value(item.in);
        Q_ASSERT_X(in, "form::build", qPrintable(item.in));
        QWidget* widget = nullptr;
        const QString name = item.name.isEmpty() ? item.caption : item.name;
        switch (item.kind) {
        case Kind::Label: {
            auto* label = new QLabel(item.caption, in);
            if (item.style.centred)
                label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(item.style.wrapped);
            label->setObjectName(item.name);
            // A label with a buddy is never pending, so it cannot claim the row after it. A label
            // without one waits for the next row.
            pendingLabel = item.buddy.isEmpty() ? label : nullptr;
            if (!item.buddy.isEmpty())
                named.insert(item.buddy, label);
            widget = label;
            break;
        }
        case Kind::Value:
            widget = bound(new QLabel(in), item, binder);
            break;
        case Kind::Frame: {
            auto* frame = new QGroupBox(item.caption, in);
            frame->setObjectName(name);
            containers.insert(name, frame);
            widget = frame;
            break;
        }
        case Kind::Panel: {
            auto* panel = new QFrame(in);
            panel->setObjectName(name);
            panel->setFrameShape(QFrame::Box);
            containers.insert(name, panel);
            widget = panel;
            break;
        }
        case Kind::Check: {
            auto* box = new QCheckBox(item.caption, in);
            if (item.style.captionLeft)
                box->setLayoutDirection(Qt::RightToLeft);
            widget = bound(box, item, binder);
            break;
        }
        case Kind::Line: {
            auto* edit = new QLineEdit(in);
            edit->setReadOnly(item.style.readOnly);
            edit->setFrame(!item.style.borderless);
            if (item.style.centred)
                edit->setAlignment(Qt::AlignCenter);
            bound(edit, item, binder);
            // A positive limit installs a validator that refuses over-long text and warns the
            // user.
            if (item.limit > 0)
                lengthlimit::hold(edit, item.limit);
            widget = edit;
            break;
        }
        case Kind::Plain:
            widget = textBox<QPlainTextEdit>(in, item, binder);
            break;
        case Kind::Rich:
            widget = textBox<QTextEdit>(in, item, binder);
            break;
        case Kind::Combo: {
            auto* box = new QComboBox(in);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(item.style.items);
            widget = bound(box, item, binder);
            break;
        }
        }
        const bool input = item.kind != Kind::Label && item.kind != Kind::Value &&
                           item.kind != Kind::Frame && item.kind != Kind::Panel;
        if (input) {
            // Naming order is heardAs, then the row's caption, then the label right before. A
            // buddy label matched after the loop names the input only if all three left it
            // unnamed.
            if (!item.heardAs.isEmpty())
                widget->setAccessibleName(item.heardAs);
            else if (!item.caption.isEmpty())
                widget->setAccessibleName(accessibleCaption(item.caption));
            else if (pendingLabel)
                widget->setAccessibleName(accessibleCaption(pendingLabel->text()));
            if (pendingLabel)
                pendingLabel->setBuddy(widget);
        } else if (item.kind == Kind::Value) {
            // A value is heard with its caption: the row's own, or the label before it.
            if (!item.caption.isEmpty())
                widget->setAccessibleName(accessibleCaption(item.caption));
            else if (pendingLabel)
                widget->setAccessibleName(accessibleCaption(pendingLabel->text()));
        }
        if (item.kind != Kind::Label)
            pendingLabel = nullptr;
        applyStyle(widget, item.style);
        twips::place(widget, item.left, item.top, item.width, item.height);
        widget->show();
        made << widget;
    }
    // Each buddy label goes to the last made widget whose objectName equals its buddy, skipping
    // the label itself. A label named "Dx" with buddy "Dx" therefore still finds its input. With
    // no match, debug builds stop and other builds skip the label.
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        QWidget* input = nullptr;
        for (QWidget* w : std::as_const(made))
            if (w->objectName() == it.key() && w != it.value())
                input = w;
        Q_ASSERT_X(input, "form::build", qPrintable(it.key()));
        if (!input)
            continue;
        it.value()->setBuddy(input);
        // A name already set during the loop, from heardAs, the caption or the preceding label, is
        // kept.
        if (input->accessibleName().isEmpty())
            input->setAccessibleName(accessibleCaption(it.value()->text()));
    }
    return made;
}

} // namespace form
