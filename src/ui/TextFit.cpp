// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TextFit.h"

#include "ui/PictureButton.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

namespace textfit {

namespace {

// Name of the dynamic property that holds a control's reserved text, written by reserveRoomFor and
// read by reservedText.
const char* const kReserved = "textfit_widest";

// Room to spare past a text, so that the last letter never touches a control's edge.
constexpr int kSpare = 1;
// The most of the room between two controls side by side that is kept when the first grows.
constexpr int kKeptGap = 6;

// Adds only the shortfall: size 100x20, need 130 against room 110 and need 15 against room 18 give
// 120x20.
QSize grown(const QWidget* control, int needWidth, int haveWidth, int needHeight, int haveHeight) {
    return control->size() +
           QSize(std::max(0, needWidth - haveWidth), std::max(0, needHeight - haveHeight));
}

// The texts the control shows or may show.
QStringList textsOf(const QWidget* control, const QString& shown) {
    QStringList texts;
    // Both the shown text and the reserved one are measured and the larger need wins; empty texts
    // are dropped, so a label that shows nothing and reserves nothing keeps its size.
    for (const QString& text : {shown, reservedText(control)})
        if (!text.isEmpty())
            texts << text;
    return texts;
}

QSize labelNeeds(const QLabel* label) {
    const QStringList texts = textsOf(label, label->text());
    // Markdown text is not measured: the label keeps its size.
    if (texts.isEmpty() || label->textFormat() == Qt::MarkdownText)
        return label->size();
    // The room for the text is the contents rectangle less the label's margin on each of its four
    // sides.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    // A negative indent counts as none.
    const int indent = label->indent() > 0 ? label->indent() : 0;
    // With automatic format, whether the label is rich is decided from its shown text, and the
    // reserved text is then measured in the same way.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    int width = 0;
    int height = 0;
    for (const QString& text : texts) {
        QSize size;
        if (rich) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            // No document margin and the label's font, so the measured size matches the text
            // alone; with word wrap the lines break at the room's width.
            document.setDocumentMargin(0);
            document.setHtml(text);
            if (label->wordWrap())
                document.setTextWidth(room.width() - indent);
            size = QSize(int(std::ceil(document.idealWidth())),
                         int(std::ceil(document.size().height())));
        } else {
            const int flags = Qt::TextShowMnemonic | Qt::TextExpandTabs |
                              (label->wordWrap() ? Qt::TextWordWrap : 0);
            // Mnemonic markers are not counted; without word wrap the 100000-pixel box is wide
            // enough that no line breaks.
            size = label->fontMetrics()
                       .boundingRect(
                           QRect(0, 0, label->wordWrap() ? room.width() - indent : 100000, 100000),
                           flags, text)
                       .size();
        }
        // Indent and kSpare are added to the text's width before it is compared with the room.
        width = std::max(width, size.width() + indent + kSpare);
        height = std::max(height, size.height());
    }
    // Compared with the room and not with the label's size, so frames and margins keep their share
    // when the label grows.
    return grown(label, width, room.width(), height, room.height());
}

QSize pushButtonNeeds(const QPushButton* button) {
    if (button->text().isEmpty())
        return button->size();
    // A PictureButton wraps its caption inside its own caption room, so it is measured there.
    if (const auto* picture = qobject_cast<const PictureButton*>(button)) {
        const QSize room = picture->captionRoom().size();
        const QSize text =
            picture->fontMetrics()
                .boundingRect(QRect(0, 0, room.width(), 100000),
                              Qt::TextWordWrap | Qt::TextShowMnemonic, picture->text())
                .size();
        return grown(button, text.width() + kSpare, room.width(), text.height(), room.height());
    }
    // The option is filled as for painting the button, so the style reports the contents room that
    // this button would have.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat())
        option.features |= QStyleOptionButton::Flat;
    const QRect room =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull()) {
        // An icon adds its width and a 4-pixel gap, and the taller of icon and text sets the
        // height.
        text.rwidth() += button->iconSize().width() + 4;
        text.setHeight(std::max(text.height(), button->iconSize().height()));
    }
    return grown(button, text.width() + kSpare, room.width(), text.height(), room.height());
}

bool showsText(const QToolButton* button) {
    // Arrow buttons and buttons with no text show no caption to fit.
    if (button->text().isEmpty() || button->arrowType() != Qt::NoArrow)
        return false;
    Qt::ToolButtonStyle style = button->toolButtonStyle();
    // FollowStyle is resolved through the style's hint before it is tested.
    if (style == Qt::ToolButtonFollowStyle)
        style = Qt::ToolButtonStyle(
            button->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, button));
    // An icon-only button still shows its text when it has no icon.
    return style != Qt::ToolButtonIconOnly || button->icon().isNull();
}

QSize groupBoxNeeds(const QGroupBox* box) {
    if (box->title().isEmpty())
        return box->size();
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    // With the label from 8 to 87 the title needs 88 + 8 = 96 pixels of width; both needed and
    // have height are 0, so a frame never grows taller.
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The title keeps as much room after it as before it.
    return grown(box, label.right() + 1 + std::max(label.left(), 0), box->width(), 0, 0);
}

QSize lineEditNeeds(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    // The frame width is counted only for a box with a frame, so the style computes the contents
    // room the box really has.
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // The box's own text margins come out of that room too.
    room = room.marginsRemoved(edit->textMargins());
    // The box keeps two pixels clear on each side of its text.
    constexpr int kTextMargin = 2;
    int width = 0;
    for (const QString& text : textsOf(edit, edit->displayText()))
        width = std::max(width, edit->fontMetrics().horizontalAdvance(text));
    // Width is the widest of the displayed and reserved texts plus 2 pixels on each side and
    // kSpare; height is one line of the font.
    return grown(edit, width + 2 * kTextMargin + kSpare, room.width(), edit->fontMetrics().height(),
                 room.height());
}

} // namespace

QSize needed(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->pixmap().isNull() && !label->movie() ? labelNeeds(label) : control->size();
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return pushButtonNeeds(button);
    if (const auto* button = qobject_cast<const QToolButton*>(control))
        return showsText(button) ? control->size().expandedTo(button->sizeHint()) : control->size();
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control))
        return static_cast<const QAbstractButton*>(control)->text().isEmpty()
                   ? control->size()
                   : control->size().expandedTo(control->sizeHint());
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return groupBoxNeeds(box);
    // A tab bar grows in width only.
    if (const auto* bar = qobject_cast<const QTabBar*>(control))
        return QSize(std::max(control->width(), bar->sizeHint().width()), control->height());
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->isReadOnly() || !reservedText(edit).isEmpty() ? lineEditNeeds(edit)
                                                                   : control->size();
    return control->size();
}

void reserveRoomFor(QWidget* control, const QString& widestText) {
    // A dynamic property, so any widget can carry a reserved text without a separate registry.
    control->setProperty(kReserved, widestText);
}

QString reservedText(const QWidget* control) {
    return control->property(kReserved).toString();
}

bool isWhole(const QWidget* widget) {
    return qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QCalendarWidget*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QTabBar*>(widget);
}

namespace {

QList<QWidget*> placedChildren(QWidget* container) {
    QList<QWidget*> list;
    // Child windows are left out: they are not placed inside the container.
    for (QObject* o : container->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            list << w;
    return list;
}

// How far right and down the widgets reach, hidden ones too (the pages of a tab set).
QSize extentOf(const QList<QWidget*>& widgets) {
    QSize extent(0, 0);
    for (const QWidget* w : widgets)
        extent = extent.expandedTo(QSize(w->geometry().right() + 1, w->geometry().bottom() + 1));
    return extent;
}

bool sameRows(const QRect& a, const QRect& b) {
    // True when the two rectangles share at least one pixel row.
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

class Grower {
public:
    // Makes every control inside `container` fit; the container's size afterwards is what it
    // needs to hold them.
    void fitInside(QWidget* container) {
        // Nested containers are fitted first, so each one's own grown size is known before it gets
        // a minimum; the layout then gives every widget at least its minimum.
        if (container->layout()) {
            // A layout places its widgets: one too small for its text gets that size as its least.
            for (QWidget* child : placedChildren(container)) {
                if (!isWhole(child))
                    fitInside(child);
                const QSize need = needed(child);
                if (need.width() > child->width())
                    child->setMinimumWidth(need.width());
                if (need.height() > child->height())
                    child->setMinimumHeight(need.height());
            }
            return;
        }
        const QList<QWidget*> children = placedChildren(container);
        // Geometries before any change, used by holdWhatWasHeld to judge which control held which.
        QHash<const QWidget*, QRect> before;
        for (const QWidget* child : children)
            before.insert(child, child->geometry());
        // What the container leaves free to the right of and below its controls stays free.
        const QSize margin = (container->size() - extentOf(children)).expandedTo(QSize(0, 0));
        for (QWidget* child : children) {
            QSize need;
            if (isWhole(child)) {
                need = needed(child);
            } else {
                fitInside(child);
                // A container that is not drawn as one control first grows to hold what it
                // contains, then to its own text if that needs more.
                need = child->size().expandedTo(needed(child));
            }
            if (need.width() > child->width())
                widen(child, need.width() - child->width(), children);
            if (need.height() > child->height())
                child->resize(child->width(), need.height());
        }
        holdWhatWasHeld(children, before);
        // Expanded and never shrunk, so a container already wider or taller than needed keeps its
        // size.
        container->resize(container->size().expandedTo(extentOf(children) + margin));
    }

private:
    // Widens a control by `by` pixels to the right. What lies to its right on its rows moves right
    // as far as it must to keep the room it had before it (up to kKeptGap), with the whole column
    // it stands in, and so on to the right.
    void widen(QWidget* control, int by, const QList<QWidget*>& siblings) {
        const QRect before = control->geometry();
        control->resize(control->width() + by, control->height());
        // The grown control starts in the moved set, so it is never shifted by what it pushes.
        QSet<const QWidget*> moved{control};
        pushRightOf(before, control->geometry(), siblings, moved);
    }

    void pushRightOf(const QRect& was, const QRect& now, const QList<QWidget*>& siblings,
                     QSet<const QWidget*>& moved) {
        for (QWidget* other : siblings) {
            const QRect at = other->geometry();
            // Only what stood clear to its right: what already lay over it stays where it was.
            if (moved.contains(other) || at.left() <= was.right() || !sameRows(at, was))
                continue;
            // Only the first kKeptGap pixels of the old clear room are kept: old right edge 99 and
            // other left edge 110 give a gap of 10, kept as 6; a new right edge of 129 then gives
            // a shift of 130 + 6 - 110 = 26.
            const int gap = std::min(std::max(0, at.left() - was.right() - 1), kKeptGap);
            // Controls still at least the kept gap away from the new edge stay where they are.
            if (const int by = now.right() + 1 + gap - at.left(); by > 0)
                shiftColumn(at.left(), by, siblings, moved);
        }
    }

    // Moves every control whose left edge is `left` right by `by`, and then what they come to
    // crowd.
    void shiftColumn(int left, int by, const QList<QWidget*>& siblings,
                     QSet<const QWidget*>& moved) {
        QList<QWidget*> column;
        for (QWidget* other : siblings)
            if (!moved.contains(other) && other->x() == left) {
                other->move(other->x() + by, other->y());
                moved.insert(other);
                column << other;
            }
        // Each shifted control then pushes what lies to its right, measured from where it stood
        // before the shift.
        for (const QWidget* m : column)
            pushRightOf(m->geometry().translated(-by, 0), m->geometry(), siblings, moved);
    }

    // A frame or panel that held a control before it grew or moved holds it still.
    static void holdWhatWasHeld(const QList<QWidget*>& children,
                                const QHash<const QWidget*, QRect>& before) {
        // Repeats until a whole pass changes nothing, because a holder that grows can come to pass
        // the right edge of its own holder.
        for (bool changed = true; changed;) {
            changed = false;
            for (QWidget* holder : children)
                for (const QWidget* held : children) {
                    const int past = held->geometry().right() - holder->geometry().right();
                    // Holding is judged on the geometries before any change, and only right edges
                    // are compared: a holder grows by as far as the held control now passes it.
                    if (holder != held && before[holder].contains(before[held]) && past > 0) {
                        holder->resize(holder->width() + past, holder->height());
                        changed = true;
                    }
                }
        }
    }
};

} // namespace

void fit(QWidget* window) {
    // Polished first, so fonts and style are final before any text is measured.
    window->ensurePolished();
    auto* main = qobject_cast<QMainWindow*>(window);
    // A main window's controls lie on its central widget; a main window without one is left
    // unchanged.
    QWidget* client = main ? main->centralWidget() : window;
    if (!client)
        return;
    const QSize before = client->size();
    Grower grower;
    grower.fitInside(client);
    const QSize growth = client->size() - before;
    // When nothing grew, the window is left unchanged.
    if (growth.width() <= 0 && growth.height() <= 0)
        return;
    // The window holds the client at its grown size.
    const QSize size = window->size() + growth.expandedTo(QSize(0, 0));
    // A window of fixed size stays fixed, at the new size.
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(size);
    else
        window->resize(size);
    // Resizing the window may resize the client; this makes sure it keeps at least its grown size.
    client->resize(client->size().expandedTo(before + growth));
}

} // namespace textfit
