#include "ui/Binder.h"

#include "store/Recordset.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>

Binder::Binder(Recordset& source, QObject* parent)
    : QObject(parent)
    , m_source(source) {
    connect(&m_source, &Recordset::aboutToWrite, this, &Binder::writeChanged);
    connect(&m_source, &Recordset::currentChanged, this, &Binder::fill);
}

void Binder::add(QWidget* widget, const QString& column, Kind kind, const QString& emptyHtml) {
    widget->setObjectName(column);
    if (widget->accessibleName().isEmpty())
        widget->setAccessibleName(column);
    m_bindings.append({widget, column, kind, emptyHtml});
}

void Binder::markChanged(QWidget* widget) {
    if (!m_filling)
        m_changed.insert(widget);
}

int Binder::limitOf(const QString& column) const {
    if (const TableDef* table = schema::table(m_source.recordSource())) {
        const int c = table->columnIndex(column);
        if (c >= 0)
            return table->columns[c].limit;
    }
    return 0;
}

void Binder::bind(QLineEdit* edit, const QString& column) {
    add(edit, column, Kind::Line);
    if (const int limit = limitOf(column); limit > 0)
        edit->setMaxLength(limit);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { markChanged(edit); });
}

void Binder::bind(QCheckBox* box, const QString& column) {
    add(box, column, Kind::Check);
    connect(box, &QCheckBox::toggled, this, [this, box] { markChanged(box); });
}

void Binder::bind(QComboBox* box, const QString& column) {
    add(box, column, Kind::Combo);
    connect(box, &QComboBox::currentTextChanged, this, [this, box] { markChanged(box); });
}

void Binder::bind(QTextEdit* edit, const QString& column, const QString& emptyHtml) {
    add(edit, column, Kind::Rich, emptyHtml);
    connect(edit, &QTextEdit::textChanged, this, [this, edit] { markChanged(edit); });
}

void Binder::bind(QPlainTextEdit* edit, const QString& column) {
    add(edit, column, Kind::Plain);
    const int limit = limitOf(column);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, limit] {
        if (limit > 0 && edit->toPlainText().size() > limit) {
            const QSignalBlocker quiet(edit);
            edit->setPlainText(edit->toPlainText().left(limit));
            edit->moveCursor(QTextCursor::End);
        }
        markChanged(edit);
    });
}

void Binder::bindPicture(QLabel* label, const QString& column) {
    add(label, column, Kind::Picture);
}

void Binder::setPicture(QLabel* label, const QImage& image) {
    label->setPixmap(QPixmap::fromImage(image));
    markChanged(label);
}

void Binder::fill() {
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
        case Kind::Picture: {
            QPixmap picture;
            if (has)
                picture.loadFromData(m_source.value(b.column).toByteArray());
            static_cast<QLabel*>(b.widget.data())->setPixmap(picture);
            break;
        }
        }
    }
    m_changed.clear();
    m_filling = false;
}

void Binder::writeChanged() {
    if (m_changed.isEmpty() || !m_source.hasCurrent()) {
        m_changed.clear();
        return;
    }
    for (const Binding& b : m_bindings) {
        if (!b.widget || !m_changed.contains(b.widget))
            continue;
        QVariant value;
        switch (b.kind) {
        case Kind::Line:
            value = static_cast<QLineEdit*>(b.widget.data())->text();
            break;
        case Kind::Check:
            value = static_cast<QCheckBox*>(b.widget.data())->isChecked();
            break;
        case Kind::Combo:
            value = static_cast<QComboBox*>(b.widget.data())->currentText();
            break;
        case Kind::Rich: {
            auto* edit = static_cast<QTextEdit*>(b.widget.data());
            value = edit->document()->isEmpty() ? QString() : edit->toHtml();
            break;
        }
        case Kind::Plain:
            value = static_cast<QPlainTextEdit*>(b.widget.data())->toPlainText();
            break;
        case Kind::Picture: {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            static_cast<QLabel*>(b.widget.data())->pixmap().save(&buffer, "PNG");
            value = bytes;
            break;
        }
        }
        m_source.setValue(b.column, value);
    }
    m_changed.clear();
}
