// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// What another window asks of the consent forms' window once it shows a patient: to stand on the
// form that covers a treatment category (the treatment entry's "open the form").
class ConsentFormChooser {
public:
    virtual void chooseCategory(const QString& category) = 0;

protected:
    ~ConsentFormChooser() = default;
};
