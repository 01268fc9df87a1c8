// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/StoreError.h"

// The runtime_error's what() holds the detail text. The refused edits are moved into the error
// rather than copied.
StoreError::StoreError(StoreErrorCode code, const QString& detail, QList<RefusedEdit> refused)
    : std::runtime_error(detail.toStdString())
    , m_code(code)
    , m_detail(detail)
    , m_refused(std::move(refused)) {}
