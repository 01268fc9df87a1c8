// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/PeriodPicker.h"

// The period picker of the patient queries (PatientQueries).
class QueryPeriodPicker : public PeriodPicker {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("SqlNuovi");
    explicit QueryPeriodPicker(App& app);

protected:
    void openResult() override;
};
