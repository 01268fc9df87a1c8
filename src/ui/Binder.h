// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;
class PictureBox;
class Recordset;

// Ties widgets to columns of a record source. A widget is marked changed when the user or
// another screen writes it; changed widgets are written into the row before any move, add-new,
// refresh or close, and every widget is filled again when the row changes. Widgets bound to the
// same column show the same value at once.
class Binder : public QObject {
    Q_OBJECT
public:
    Binder(Recordset& source, QObject* parent = nullptr);

    // Each bound widget takes the column's name as objectName (and as accessible name when it has
    // none) and a line edit the column's length limit.
    void bind(QLineEdit* edit, const QString& column);
    void bind(QCheckBox* box, const QString& column);
    void bind(QComboBox* box, const QString& column);
    // Formatted text, kept as Qt rich text (HTML). An empty column shows `emptyHtml`, which is
    // written only once the user changes it.
    void bind(QTextEdit* edit, const QString& column, const QString& emptyHtml = {});
    // Plain text over several lines, held to the column's length limit.
    void bind(QPlainTextEdit* edit, const QString& column);
    // A label showing the column; it is never written. Without an accessible name of its own it is
    // named by the column.
    void bind(QLabel* label, const QString& column);
    // A picture kept as its file's bytes; an empty one is stored as NULL.
    void bind(PictureBox* box, const QString& column);

    // Shows a picture's bytes in a bound box and marks it changed.
    void setPicture(PictureBox* box, const QByteArray& bytes);

    void fill();
    // Fills the widgets now, shown or not.
    void fillNow();
    const Recordset& source() const { return m_source; }
    // The row's moves are shown only while `window` is shown: a row reached while it is hidden is
    // shown when it appears, so hidden views of a shared row cost nothing as it moves.
    void fillWhenShown(QWidget* window);
    // Fills the widgets of these columns again, dropping what was typed in them; the others keep
    // their changes.
    void fillColumns(const QStringList& columns);
    // Fills every widget again from the row as read, dropping the pending edits of their columns:
    // what was typed here is discarded, edits of other columns made elsewhere stay.
    void discardChanges();
    void writeChanged();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Stores this widget's value in its column at once; the other changes stay pending.
    void storeNow(QWidget* widget);
    bool isChanged(QWidget* widget) const { return m_changed.contains(widget); }
    // The caption of the widget bound to the column (its accessible name); empty when none is.
    QString captionOf(const QString& column) const;

private:
    enum class Kind { Line, Check, Combo, Rich, Plain, Label, Picture };
    struct Binding {
        QPointer<QWidget> widget;
        QString column;
        Kind kind;
        QString emptyHtml;
    };

    void add(QWidget* widget, const QString& column, Kind kind, const QString& emptyHtml = {});
    void markChanged(QWidget* widget);
    int limitOf(const QString& column) const;
    void fill(const Binding& binding, bool hasRow);
    QVariant valueOf(const Binding& binding) const;
    // Shows a changed widget's value in the other widgets bound to its column.
    void mirror(const Binding& changed);

    Recordset& m_source;
    QList<Binding> m_bindings;
    QSet<QWidget*> m_changed;
    QSet<QWidget*> m_disabledForNoRow;
    bool m_filling = false;
    QPointer<QWidget> m_window; // filled only while shown
    bool m_stale = false;       // the row changed while the window was hidden
};
