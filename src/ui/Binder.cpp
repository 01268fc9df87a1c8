// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Binder.h"

#include "store/Recordset.h"
#include "ui/LengthLimit.h"
#include "ui/PictureBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <utility>

// Before the source writes, the widgets' pending values are stored into the row; when the current
// row changes, every widget is refilled. qOverload picks the fill without arguments.
Binder::Binder(Recordset& source, QObject* parent)
    : QObject(parent)
    , m_source(source) {
    connect(&m_source, &Recordset::aboutToWrite, this, &Binder::writeChanged);
    connect(&m_source, &Recordset::currentChanged, this, qOverload<>(&Binder::fill));
}

// Several widgets may share a column, each with its own binding, kept in the order they were
// bound.
void Binder::add(QWidget* widget, const QString& column, Kind kind, const QString& emptyHtml) {
    widget->setObjectName(column);
    if (widget->accessibleName().isEmpty())
        widget->setAccessibleName(column);
    m_bindings.append({widget, column, kind, emptyHtml});
}

// Changes raised while filling from the row are ignored, so setting a widget's value in code never
// marks it changed.
void Binder::markChanged(QWidget* widget) {
    if (m_filling)
        return;
    m_changed.insert(widget);
    for (const Binding& b : m_bindings)
        if (b.widget == widget)
            mirror(b);
}

// m_filling is raised during the copy so the mirrored widgets' own change signals neither mark
// them changed nor mirror back in a loop. It is restored rather than cleared because mirror may
// run inside a fill. Only widgets of the same kind and column, compared without case, take the
// value.
void Binder::mirror(const Binding& changed) {
    const QVariant value = valueOf(changed);
    const bool wasFilling = m_filling;
    m_filling = true;
    for (const Binding& b : m_bindings) {
        if (!b.widget || b.widget == changed.widget || b.kind != changed.kind ||
            b.column.compare(changed.column, Qt::CaseInsensitive) != 0)
            continue;
        switch (b.kind) {
        case Kind::Line:
            static_cast<QLineEdit*>(b.widget.data())->setText(value.toString());
            break;
        case Kind::Check:
            static_cast<QCheckBox*>(b.widget.data())->setChecked(value.toBool());
            break;
        case Kind::Combo:
            static_cast<QComboBox*>(b.widget.data())->setCurrentText(value.toString());
            break;
        case Kind::Rich:
            static_cast<QTextEdit*>(b.widget.data())->setHtml(value.toString());
            break;
        case Kind::Plain:
            static_cast<QPlainTextEdit*>(b.widget.data())->setPlainText(value.toString());
            break;
        case Kind::Label:
        case Kind::Picture:
            break;
        }
    }
    m_filling = wasFilling;
}

// The limit comes from the table the source writes into, matched by column name; 0, meaning no
// limit, when there is no such table or column.
int Binder::limitOf(const QString& column) const {
    if (const TableDef* table = m_source.writtenTable()) {
        const int c = table->columnIndex(column);
        if (c >= 0)
            return table->columns[c].limit;
    }
    return 0;
}

void Binder::bind(QLineEdit* edit, const QString& column) {
    add(edit, column, Kind::Line);
    if (const int limit = limitOf(column); limit > 0)
        lengthlimit::hold(edit, limit);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { markChanged(edit); });
}

void Binder::bind(QCheckBox* box, const QString& column) {
    add(box, column, Kind::Check);
    connect(box, &QCheckBox::toggled, this, [this, box] { markChanged(box); });
}

void Binder::bind(QComboBox* box, const QString& column) {
    add(box, column, Kind::Combo);
    // Only an editable combo has a line edit to hold to the limit.
    if (const int limit = limitOf(column); limit > 0 && box->lineEdit())
        lengthlimit::hold(box->lineEdit(), limit);
    connect(box, &QComboBox::currentTextChanged, this, [this, box] { markChanged(box); });
}

void Binder::bind(QTextEdit* edit, const QString& column, const QString& emptyHtml) {
    add(edit, column, Kind::Rich, emptyHtml);
    connect(edit, &QTextEdit::textChanged, this, [this, edit] { markChanged(edit); });
}

void Binder::bind(QPlainTextEdit* edit, const QString& column) {
    add(edit, column, Kind::Plain);
    // The limit object is made even when the limit is 0; its admit answer, given whether a fill is
    // running, decides whether a text change counts as an edit.
    auto* limit = new lengthlimit::PlainTextLimit(edit, limitOf(column));
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, limit] {
        if (limit->admit(m_filling))
            markChanged(edit);
    });
}

void Binder::bind(QLabel* label, const QString& column) {
    add(label, column, Kind::Label);
    // A screen reader hears the value with a caption: the column's name until the screen gives one.
    if (label->accessibleName().isEmpty())
        label->setAccessibleName(column);
}

void Binder::bind(PictureBox* box, const QString& column) {
    add(box, column, Kind::Picture);
}

// Setting the bytes on the box alone would not record the change; markChanged enters it among the
// changed widgets and mirrors it.
void Binder::setPicture(PictureBox* box, const QByteArray& bytes) {
    box->setBytes(bytes);
    markChanged(box);
}

// With no current row every widget is emptied: blank text, unchecked box, no picture. For rich
// text an empty column shows emptyHtml; text that Qt::mightBeRichText recognises is loaded as
// HTML, anything else as plain text, so a character such as '<' shows as typed.
void Binder::fill(const Binding& b, bool has) {
    switch (b.kind) {
    case Kind::Line:
        static_cast<QLineEdit*>(b.widget.data())
            ->setText(has ? m_source.text(b.column) : QString());
        break;
    case Kind::Check:
        static_cast<QCheckBox*>(b.widget.data())->setChecked(has && m_source.flag(b.column));
        break;
    case Kind::Combo:
        static_cast<QComboBox*>(b.widget.data())
            ->setCurrentText(has ? m_source.text(b.column) : QString());
        break;
    case Kind::Rich: {
        auto* edit = static_cast<QTextEdit*>(b.widget.data());
        const QString text = has ? m_source.text(b.column) : QString();
        if (text.isEmpty() && !b.emptyHtml.isEmpty())
            edit->setHtml(b.emptyHtml);
        else if (Qt::mightBeRichText(text))
            edit->setHtml(text);
        else
            edit->setPlainText(text);
        break;
    }
    case Kind::Plain:
        static_cast<QPlainTextEdit*>(b.widget.data())
            ->setPlainText(has ? m_source.text(b.column) : QString());
        break;
    case Kind::Label:
        static_cast<QLabel*>(b.widget.data())->setText(has ? m_source.text(b.column) : QString());
        break;
    case Kind::Picture:
        static_cast<PictureBox*>(b.widget.data())
            ->setBytes(has ? m_source.value(b.column).toByteArray() : QByteArray());
        break;
    }
}

// The window is marked stale, and the event filter fills the widgets on its next Show event.
void Binder::fillWhenShown(QWidget* window) {
    m_window = window;
    m_stale = true;
    window->installEventFilter(this);
}

bool Binder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Show && m_stale)
        fillNow();
    return QObject::eventFilter(watched, event);
}

void Binder::fill() {
    // While the window is hidden only the stale flag is set and the change marks are dropped,
    // since the next Show refills every widget from the row.
    if (m_window && !m_window->isVisible()) {
        m_stale = true;
        m_changed.clear();
        return;
    }
    fillNow();
}

void Binder::fillNow() {
    m_stale = false;
    m_filling = true;
    const bool has = m_source.isOpen() && m_source.hasCurrent();
    for (const Binding& b : m_bindings) {
        if (!b.widget)
            continue;
        // With no row there is nowhere to store an edit: the fields cannot be edited then.
        // Widgets the screen disabled itself stay as the screen left them.
        if (!has && b.widget->isEnabled()) {
            b.widget->setEnabled(false);
            m_disabledForNoRow.insert(b.widget);
        } else if (has && m_disabledForNoRow.remove(b.widget)) {
            b.widget->setEnabled(true);
        }
        fill(b, has);
    }
    m_changed.clear();
    m_filling = false;
}

// An empty rich-text document yields an empty string instead of Qt's HTML skeleton, and an empty
// picture a null QVariant, so clearing these stores empty text or NULL.
QVariant Binder::valueOf(const Binding& b) const {
    switch (b.kind) {
    case Kind::Line:
        return static_cast<QLineEdit*>(b.widget.data())->text();
    case Kind::Check:
        return static_cast<QCheckBox*>(b.widget.data())->isChecked();
    case Kind::Combo:
        return static_cast<QComboBox*>(b.widget.data())->currentText();
    case Kind::Rich: {
        auto* edit = static_cast<QTextEdit*>(b.widget.data());
        return edit->document()->isEmpty() ? QString() : edit->toHtml();
    }
    case Kind::Plain:
        return static_cast<QPlainTextEdit*>(b.widget.data())->toPlainText();
    case Kind::Label:
        return static_cast<QLabel*>(b.widget.data())->text();
    case Kind::Picture: {
        const QByteArray bytes = static_cast<PictureBox*>(b.widget.data())->bytes();
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    }
    return {};
}

// Only bindings of the listed columns, compared without case, are refilled and unmarked.
void Binder::fillColumns(const QStringList& columns) {
    const bool has = m_source.isOpen() && m_source.hasCurrent();
    m_filling = true;
    for (const Binding& b : m_bindings) {
        if (!b.widget || !columns.contains(b.column, Qt::CaseInsensitive))
            continue;
        fill(b, has);
        m_changed.remove(b.widget);
    }
    m_filling = false;
}

// Labels and pictures are left out, so their columns keep any pending edits and their widgets are
// not refilled.
void Binder::discardChanges() {
    QStringList columns;
    for (const Binding& b : m_bindings)
        if (b.widget && b.kind != Kind::Label && b.kind != Kind::Picture)
            columns << b.column;
    for (const QString& column : std::as_const(columns))
        m_source.dropPendingEdit(column);
    fillColumns(columns);
}

// With no changes or no current row the marks are just cleared. Labels are never written; pictures
// are.
void Binder::writeChanged() {
    if (m_changed.isEmpty() || !m_source.hasCurrent()) {
        m_changed.clear();
        return;
    }
    for (const Binding& b : m_bindings)
        if (b.widget && b.kind != Kind::Label && m_changed.contains(b.widget))
            m_source.setValue(b.column, valueOf(b));
    m_changed.clear();
}

// The first binding of the column gives the caption.
QString Binder::captionOf(const QString& column) const {
    for (const Binding& b : m_bindings)
        if (b.widget && b.column.compare(column, Qt::CaseInsensitive) == 0)
            return b.widget->accessibleName();
    return {};
}

// Only the first binding of the widget is stored; its change mark is cleared so writeChanged does
// not store it a second time.
void Binder::storeNow(QWidget* widget) {
    for (const Binding& b : m_bindings) {
        if (b.widget != widget)
            continue;
        m_source.writeNow(b.column, valueOf(b));
        m_changed.remove(widget);
        return;
    }
}
