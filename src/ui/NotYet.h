// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QAbstractButton;
class QAction;

// Commands that lead to screens not built yet are shown disabled, with a tooltip saying so.
void notYetAvailable(QAbstractButton* button);
void notYetAvailable(QAction* action);
