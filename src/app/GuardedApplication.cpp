// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/GuardedApplication.h"

#include "ui/Accessibility.h"
#include "ui/Fonts.h"

#include <QDebug>
#include <exception>

namespace {

// The reporter is a function-local static, so it is built on first use and is the one object that
// report and setErrorReporter both reach.
std::function<void(const QString&)>& reporter() {
    static std::function<void(const QString&)> current;
    return current;
}

// With no reporter set, or an empty one set, the error becomes a warning line through qWarning.
void report(const QString& what) {
    if (reporter())
        reporter()(what);
    else
        qWarning("Corvella: errore inatteso: %s", qUtf8Printable(what));
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
    // The windows are laid out for their own fonts, not the desktop's.
    fonts::useLayoutFonts();
    accessibility::install();
}

GuardedApplication::~GuardedApplication() = default;

// An exception that escapes any event handler stops here: it is reported, the event counts as not
// handled (false), and the event loop keeps running.
bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        report(QString::fromUtf8(error.what()));
    } catch (...) {
        report(QStringLiteral("eccezione sconosciuta"));
    }
    return false;
}

void GuardedApplication::setErrorReporter(std::function<void(const QString&)> newReporter) {
    reporter() = std::move(newReporter);
}
