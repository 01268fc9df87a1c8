// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Dialogs.h"

// The real dialogs of the toolkit.
class QtDialogs : public Dialogs {
public:
    // Each override shows one modal toolkit dialog and returns only once it is closed.
    Answer show(QWidget* parent, const Message& message) override;
    std::optional<QString> askPassword(QWidget* parent, const QString& text) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& startPath) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    // Renders the pages into the preview through render and returns whether printing was
    // confirmed.
    bool previewBeforePrinting(QWidget* parent, QPrinter& printer,
                               const std::function<void(QPrinter&)>& render) override;
};
