#include "store/StoreError.h"

StoreError::StoreError(StoreErrorCode code, const QString& detail)
    : std::runtime_error(detail.toStdString())
    , m_code(code)
    , m_detail(detail) {}
