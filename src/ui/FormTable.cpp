/*
 * Builds widgets from rows declared as data. form::build turns Items into labels, values, frames,
 * panels and bound inputs, and formtable::build turns simpler Rows into labels and line edits. In
 * form::build the rows are read in order, and frames and panels join the container map as they are
 * made, so only later rows can lie in them. A label is held until the next row: if that row is an
 * input, the label becomes its buddy and names it for screen readers when the row has no caption
 * of its own. Every widget is styled, placed in twips and shown, then returned keyed by its
 * column, or by its caption when it has none.
 */
#include "ui/FormTable.h"

#include "ui/Binder.h"
#include "ui/Fonts.h"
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

// Collapses runs of whitespace and drops one closing colon, so "  Data di\n nascita: " is heard as
// "Data di nascita".
QString accessibleCaption(QString caption) {
    caption = caption.simplified();
    if (caption.endsWith(u':'))
        caption.chop(1);
    return caption;
}

// Only the parts of the style that are set are applied, and an invalid colour leaves its palette
// roles as they are. The background fills both Window and Base so plain widgets and text boxes
// show it. autoFillBackground is on only with a background, so the widget paints that colour
// itself.
void applyStyle(QWidget* widget, const Style& style) {
    if (style.points > 0 || style.bold) {
        QFont font = widget->font();
        if (style.points > 0)
            font.setPointSizeF(style.points);
        font.setBold(style.bold);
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

// A text box over several lines, plain or formatted.
template <class Box> Box* textBox(QWidget* parent, const Item& item, Binder& binder) {
    auto* box = new Box(parent);
    box->setReadOnly(item.style.readOnly);
    if (item.style.borderless)
        box->setFrameShape(QFrame::NoFrame);
    binder.bind(box, item.column);
    return box;
}

} // namespace

QHash<QString, QWidget*> build(const QList<Item>& items, QHash<QString, QWidget*> containers,
                               Binder& binder) {
    QHash<QString, QWidget*> built;
    // The last label made, waiting for the row right after it. Any row that is not a label clears
    // it, so a label only ever names its next row, and a second label in a row replaces the first.
    QLabel* pendingLabel = nullptr;
    for (const Item& item : items) {
        QWidget* parent = containers.value(item.in);
        // An `in` that names neither a given container nor one made by an earlier row stops debug
        // builds here, naming the missing container.
        Q_ASSERT_X(parent, "form::build", qPrintable(item.in));
        QWidget* widget = nullptr;
        // Rows without a column are keyed by their caption, which is how a frame is later found by
        // its title through `in`.
        const QString name = item.column.isEmpty() ? item.caption : item.column;
        switch (item.kind) {
        case Kind::Label: {
            auto* label = new QLabel(item.caption, parent);
            // A label taller than 300 twips (20 pixels at 15 twips a pixel) is taken as spanning
            // several lines and wraps.
            label->setWordWrap(item.height > 300);
            if (item.style.centred)
                label->setAlignment(Qt::AlignCenter);
            if (!item.column.isEmpty())
                label->setObjectName(item.column);
            pendingLabel = label;
            widget = label;
            break;
        }
        case Kind::Value: {
            auto* label = new QLabel(parent);
            binder.bind(label, item.column);
            widget = label;
            break;
        }
        case Kind::Frame: {
            auto* frame = new QGroupBox(item.caption, parent);
            frame->setObjectName(name);
            // Goes into the local copy of the map, taken by value, so later rows can lie in this
            // frame while the caller's map is left unchanged.
            containers.insert(name, frame);
            widget = frame;
            break;
        }
        case Kind::Panel: {
            auto* panel = new QFrame(parent);
            panel->setObjectName(name);
            panel->setFrameShape(QFrame::Box);
            containers.insert(name, panel);
            widget = panel;
            break;
        }
        case Kind::Check: {
            auto* box = new QCheckBox(item.caption, parent);
            box->setAccessibleName(accessibleCaption(item.caption));
            // Right-to-left direction puts the box after its caption.
            if (item.style.captionLeft)
                box->setLayoutDirection(Qt::RightToLeft);
            binder.bind(box, item.column);
            widget = box;
            break;
        }
        case Kind::Line: {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(item.style.readOnly);
            edit->setFrame(!item.style.borderless);
            if (item.style.centred)
                edit->setAlignment(Qt::AlignCenter);
            binder.bind(edit, item.column);
            widget = edit;
            break;
        }
        case Kind::Plain:
            widget = textBox<QPlainTextEdit>(parent, item, binder);
            break;
        case Kind::Rich:
            widget = textBox<QTextEdit>(parent, item, binder);
            break;
        case Kind::Combo: {
            auto* box = new QComboBox(parent);
            // Editable so typed text is kept, and NoInsert so typing never adds an entry to the
            // list.
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(item.style.items);
            binder.bind(box, item.column);
            widget = box;
            break;
        }
        }
        // Labels, values, frames and panels are not inputs: they neither take a name from the
        // pending label nor become its buddy.
        const bool input = item.kind != Kind::Label && item.kind != Kind::Value &&
                           item.kind != Kind::Frame && item.kind != Kind::Panel;
        if (input) {
            // The row's own caption wins over the label before it. The pending label becomes the
            // buddy either way, so its mnemonic moves the focus to this input.
            if (!item.caption.isEmpty())
                widget->setAccessibleName(accessibleCaption(item.caption));
            else if (pendingLabel)
                widget->setAccessibleName(accessibleCaption(pendingLabel->text()));
            if (pendingLabel)
                pendingLabel->setBuddy(widget);
        }
        // A label row stays pending for the next row; any other row ends it.
        if (item.kind != Kind::Label)
            pendingLabel = nullptr;
        applyStyle(widget, item.style);
        twips::place(widget, item.left, item.top, item.width, item.height);
        widget->show();
        // A later row with the same column or caption replaces the earlier entry in the result.
        built.insert(name, widget);
    }
    return built;
}

} // namespace form

namespace formtable {

// Unlike form::build, nothing here is bound, shown or made a buddy. Each line edit's caption
// becomes its accessible name exactly as given, closing colon included.
QList<QWidget*> build(QWidget* parent, const QList<Row>& rows) {
    QList<QWidget*> made;
    made.reserve(rows.size());
    for (const Row& row : rows) {
        QWidget* widget = nullptr;
        switch (row.kind) {
        case Kind::Label:
            widget = new QLabel(row.caption, parent);
            break;
        case Kind::Line: {
            auto* edit = new QLineEdit(parent);
            edit->setAccessibleName(row.caption);
            // A limit of 0 or below leaves the line edit's default maximum length.
            if (row.limit > 0)
                edit->setMaxLength(row.limit);
            widget = edit;
            break;
        }
        }
        widget->setObjectName(row.name);
        twips::place(widget, row.left, row.top, row.width, row.height);
        made << widget;
    }
    return made;
}

} // namespace formtable
