// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/NotYet.h"

#include <QAbstractButton>
#include <QAction>

namespace {
const QString kNotYet = QStringLiteral("Non ancora disponibile");
}

// Both overloads set the same tooltip text, so buttons and actions read alike.
void notYetAvailable(QAbstractButton* button) {
    button->setEnabled(false);
    button->setToolTip(kNotYet);
}

void notYetAvailable(QAction* action) {
    action->setEnabled(false);
    action->setToolTip(kNotYet);
}
