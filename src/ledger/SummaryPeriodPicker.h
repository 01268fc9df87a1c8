// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/PeriodPicker.h"

// The period picker of the patients' summary (Summaries).
class SummaryPeriodPicker : public PeriodPicker {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormSQL");
    explicit SummaryPeriodPicker(App& app);

protected:
    void openResult() override;
};
