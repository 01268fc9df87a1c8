// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QApplication>
#include <functional>

// The program's QApplication. Every event handler runs inside its guard: an unexpected exception
// is reported by the handler set here (App shows "Corvella ha intercettato un errore!") and the
// program goes on, with what was already written intact. It also gives the application the
// layouts' fonts in place of the desktop's, and screen readers the values of labels and the
// captions of drop-downs (ui/Accessibility).
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    ~GuardedApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Who reports an unexpected error; an empty function restores the default (a line on stderr).
    static void setErrorReporter(std::function<void(const QString& what)> reporter);
};
