// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QLabel;
class Recordset;

// The record navigator: first, previous, next and last row of a record source, with a caption.
class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    RecordNavigator(const QString& caption, QWidget* parent = nullptr);

signals:
    void first();
    void previous();
    void next();
    void last();

private:
    QLabel* m_caption;
};
