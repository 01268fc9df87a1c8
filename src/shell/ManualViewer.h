// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

class QTextBrowser;

// "Manuale di Corvella": the user manual, compiled into the program, shown read-only.
class ManualViewer : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormManuale");
    explicit ManualViewer(App& app);

    // The manual as Markdown.
    static QString text();

private:
    QTextBrowser* m_view;
};
