// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/PeriodPicker.h"

// The period picker of the general accounting (GeneralAccounts).
class AccountsPeriodPicker : public PeriodPicker {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormSQLgen");
    explicit AccountsPeriodPicker(App& app);

protected:
    void openResult() override;
};
