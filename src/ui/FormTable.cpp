#include "ui/FormTable.h"

#include "ui/Twips.h"

#include <QLabel>
#include <QLineEdit>

namespace formtable {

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
