// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/App.h"
#include "common/Clock.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QTemporaryDir>
#include <memory>

class MainMenu;

// The program on a temporary program folder, with a fixed clock and scripted dialogs.
class TestApp {
public:
    static inline const QDateTime kNow{QDate(2026, 3, 5), QTime(10, 30)};

    explicit TestApp(const QDateTime& now = kNow);
    // Starts again on the folder of an earlier run, as a restart of the program does.
    TestApp(const QString& folder, const QDateTime& now = kNow);
    ~TestApp();

    App& app() { return *m_app; }
    ScriptedDialogs& dialogs() { return m_dialogs; }
    FixedClock& clock() { return m_clock; }
    QString folder() const { return m_folder; }
    QString databasePath() const;
    // Works on the practice of another program, as a second workstation does (on the server
    // with a connection of its own).
    void shareDatabaseOf(const TestApp& other);

    // Program start, exactly as the executable does it.
    void start();
    // Makes the default database and a Locdb naming it, starts, confirms the location and lets
    // the splash give way: the program stands on the main menu.
    MainMenu& startToMenu();
    // Types the user and password in the login window and presses OK.
    void logIn(const QString& name, const QString& password);
    // Lets queued events and deferred deletions run.
    static void settle();

    // A push button of the window by its caption; fails the test when there is none.
    static QAbstractButton* button(QWidget* window, const QString& caption);
    static void click(QWidget* window, const QString& caption);
    // A menu command of the window by its caption (access key included); fails when there is none.
    static QAction* action(QWidget* window, const QString& caption);
    static void trigger(QWidget* window, const QString& caption);
    // The pointer moving over a widget, whatever window lies under its position on the screen.
    static void movePointer(QWidget* widget);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    FixedClock m_clock;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<App> m_app;
    QString m_sharedLocation;
};
