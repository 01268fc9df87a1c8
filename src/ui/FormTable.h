#pragma once

#include <QList>
#include <QString>

class QWidget;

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
