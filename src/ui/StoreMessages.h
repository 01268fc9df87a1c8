#pragma once

#include <QString>

class StoreError;

// The Italian message a user reads for a failed store operation.
QString storeErrorMessage(const StoreError& error);
