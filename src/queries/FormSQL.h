// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "queries/PeriodPicker.h"

// The period picker of the patients' summary (FormList).
class FormSQL : public PeriodPicker {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormSQL");
    explicit FormSQL(App& app);

protected:
    void openResult() override;
};
