// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "queries/PeriodPicker.h"

// The period picker of the general accounting (FormContab).
class FormSQLgen : public PeriodPicker {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormSQLgen");
    explicit FormSQLgen(App& app);

protected:
    void openResult() override;
};
