#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Binder;
class QWidget;

// Forms with many bound controls are declared as data: one row per control, read like a layout
// table (where it lies, kind, caption, column or name, left, top, width, height), and built by one
// builder. Every bound control's objectName is its column, so one call binds the whole form.
namespace form {

enum class Kind {
    Label, // a caption; the buddy of the input that follows it in the table
    Value, // a label showing its column
    Frame, // a titled frame; rows naming it in `in` lie inside it
    Panel, // a coloured panel
    Check, // a check box storing ticked or clear
    Line,  // one line of text
    Plain, // plain text over several lines, held to the column's limit
    Rich,  // formatted text
    Combo, // an editable drop-down keeping typed text
};

struct Style {
    QColor background = {}; // invalid: the window's
    QColor foreground = {}; // invalid: the window's
    double points = 0;      // 0: the window's font size
    bool bold = false;
    bool borderless = false;
    bool readOnly = false;
    bool captionLeft = false; // a check box with its caption on the left
    bool centred = false;
    QStringList items = {}; // a drop-down's list
};

struct Item {
    QString in; // the page, frame or panel it lies in (its caption or name)
    Kind kind;
    QString caption;
    QString column; // the bound column, or the name of a label, frame or panel
    int left;       // twips, from the corner of what it lies in
    int top;
    int width;
    int height;
    Style style = {};
};

// Builds the rows in order: each lies in a container given in `containers` or built by an earlier
// row. Inputs are bound to their column and named by it; their accessible name is their caption
// (without a closing colon), or their label's. Returns every built widget by column or name (and
// frames by caption).
QHash<QString, QWidget*> build(const QList<Item>& items, QHash<QString, QWidget*> containers,
                               Binder& binder);

} // namespace form

// A form declared as data: one row per control, as a layout table lists them, made by one
// builder. Bound forms give each field its column as name, so one call binds them all.
namespace formtable {

enum class Kind { Label, Line };

struct Row {
    Kind kind;
    QString caption; // a label's text; a line edit's accessible name
    QString name;    // objectName
    int left;        // twips
    int top;
    int width;
    int height;
    int limit = 0; // most characters a line edit takes; 0 for no limit
};

// Makes every row's control on `parent`, placed in twips; the widgets come back in row order.
QList<QWidget*> build(QWidget* parent, const QList<Row>& rows);

} // namespace formtable
