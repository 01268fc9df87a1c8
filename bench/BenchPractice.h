#pragma once

#include "ui/Dialogs.h"

#include <QString>

// Every dialog answered at once with OK (or Yes): the benchmarks ask nothing of a person.
class QuietDialogs : public Dialogs {
public:
    Answer show(QWidget*, const Message& message) override {
        return message.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    std::optional<QString> openFile(QWidget*, const QString&, const QString&,
                                    const QString&) override {
        return std::nullopt;
    }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }
};

// The program folder of the large practice (CORVELLA_BENCH_FOLDER, or one in the temporary
// folder), generated the first time.
QString benchPracticeFolder();
