// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class Recordset;

// The record navigator: first, previous, next and last row of a record source, with a caption.
class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    RecordNavigator(const QString& caption, QWidget* parent = nullptr);

    enum class Step { First, Previous, Next, Last };
    // Runs `act` with the step of each button pressed, while `context` lives.
    void onStep(QObject* context, const std::function<void(Step)>& act);
    // Moves a source one step and keeps it on a row while it has any: past either end it stands
    // on the last or the first. Throws StoreError.
    static void move(Recordset& source, Step step);

signals:
    void first();
    void previous();
    void next();
    void last();

private:
    QLabel* m_caption;
};
