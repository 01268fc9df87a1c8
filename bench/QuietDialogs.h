// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Dialogs.h"

// Every dialog answered at once, so a benchmark never waits on one.
class QuietDialogs : public Dialogs {
public:
    Answer show(QWidget*, const Message&) override { return Answer::Ok; }
    std::optional<QString> openFile(QWidget*, const QString&, const QString&,
                                    const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> askPassword(QWidget*, const QString&) override { return std::nullopt; }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }
    bool previewBeforePrinting(QWidget*, QPrinter&,
                               const std::function<void(QPrinter&)>&) override {
        return false;
    }
};
