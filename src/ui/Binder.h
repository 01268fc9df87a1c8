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
class Recordset;

// Ties widgets to columns of a record source. A widget is marked changed when the user or
// another screen writes it; changed widgets are written into the row before any move, add-new,
// refresh or close, and every widget is filled again when the row changes.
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
    void bindPicture(QLabel* label, const QString& column);

    // Shows a picture in a bound label and marks it changed.
    void setPicture(QLabel* label, const QImage& image);

    void fill();
    void writeChanged();
    bool isChanged(QWidget* widget) const { return m_changed.contains(widget); }

private:
    enum class Kind { Line, Check, Combo, Rich, Plain, Picture };
    struct Binding {
        QPointer<QWidget> widget;
        QString column;
        Kind kind;
        QString emptyHtml;
    };

    void add(QWidget* widget, const QString& column, Kind kind, const QString& emptyHtml = {});
    void markChanged(QWidget* widget);
    int limitOf(const QString& column) const;

    Recordset& m_source;
    QList<Binding> m_bindings;
    QSet<QWidget*> m_changed;
    QSet<QWidget*> m_disabledForNoRow;
    bool m_filling = false;
};
