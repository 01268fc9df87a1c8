// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QComboBox>

#include <functional>

// A drop-down whose items are read again each time it opens, so a list kept in a file that
// another window just changed is always shown as it stands now.
class RefillingComboBox : public QComboBox {
public:
    RefillingComboBox(QWidget* parent, std::function<void()> refill)
        : QComboBox(parent)
        , m_refill(std::move(refill)) {}

    void showPopup() override {
        m_refill();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_refill;
};
