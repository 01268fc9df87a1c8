// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/TestApp.h"

#include "common/QuotedLineFile.h"
#include "shell/DatabaseLocation.h"
#include "shell/Login.h"
#include "shell/MainMenu.h"
#include "shell/Splash.h"
#include "store/Database.h"
#include "support/TestEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

// Owns a temporary folder that is removed with the TestApp; m_folder is read from m_dir, so m_dir
// must be declared before it.
TestApp::TestApp(const QDateTime& now)
    : m_dir(std::make_unique<QTemporaryDir>())
    , m_folder(m_dir->path())
    , m_clock(now)
    , m_dialogs(m_folder)
    , m_app(std::make_unique<App>(ProgramFolder(m_folder), m_clock, m_dialogs)) {}

// Runs on a given folder and leaves it in place, so a second TestApp on the same folder acts as a
// restart of the program.
TestApp::TestApp(const QString& folder, const QDateTime& now)
    : m_folder(folder)
    , m_clock(now)
    , m_dialogs(folder)
    , m_app(std::make_unique<App>(ProgramFolder(m_folder), m_clock, m_dialogs)) {}

// Events and deferred deletes are run before and after the App is destroyed, so widgets it queued
// for deletion go first, and those its teardown queues go too.
TestApp::~TestApp() {
    settle();
    m_app.reset();
    settle();
}

// On the test server the shared location gains an application_name parameter; locally it is the
// other app's path unchanged.
void TestApp::shareDatabaseOf(const TestApp& other) {
    const QString location = other.databasePath();
    m_sharedLocation = testengine::onServer()
                           ? location + QStringLiteral("&application_name=postazione2")
                           : location;
}

// Looks for a location in order: the shared location, then locally the program folder's default
// path, then on the server the location saved in a note file.
QString TestApp::databasePath() const {
    if (!m_sharedLocation.isEmpty())
        return m_sharedLocation;
    if (!testengine::onServer())
        return ProgramFolder(m_folder).defaultDatabasePath();
    // A restart on the same folder finds the practice of the first run.
    const QString note = QDir(m_folder).filePath(QStringLiteral("test-server-location"));
    QFile file(note);
    if (file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    // The first call makes a new location and saves it in the note; if the note cannot be written,
    // each later call makes another new location.
    const QString location = testengine::newLocation(m_folder);
    if (file.open(QIODevice::WriteOnly))
        file.write(location.toUtf8());
    return location;
}

void TestApp::start() {
    m_app->start();
    settle();
}

MainMenu& TestApp::startToMenu() {
    // Creates the database only when it is missing, so one that a fixture made first keeps its
    // rows.
    if (!Database::exists(databasePath()))
        Database::create(databasePath(), m_clock.today());
    // Writes the location into the locdb file, where the program looks for it when it starts.
    quotedfile::write(ProgramFolder(m_folder).locdbPath(), {databasePath()});
    start();
    // The location and splash screens are handled only if they were loaded, and the location is
    // confirmed only while visible, so startup reaches the main menu either way.
    if (auto* location = m_app->loaded<DatabaseLocation>(); location && location->isVisible())
        location->confirm();
    if (auto* splash = m_app->loaded<Splash>())
        splash->continueToMenu();
    settle();
    return m_app->screen<MainMenu>();
}

void TestApp::logIn(const QString& name, const QString& password) {
    // Login must be the current screen; it fills the fields txtUtente and txtPassword, then clicks
    // OK.
    Login& login = m_app->screen<Login>();
    login.findChild<QLineEdit*>(QStringLiteral("txtUtente"))->setText(name);
    login.findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(password);
    click(&login, QStringLiteral("OK"));
}

// processEvents does not run deferred deletes, so they are sent explicitly; the second round
// handles the events those deletions post.
void TestApp::settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Matches the text or the object name exactly, and the first match in findChildren order wins.
QAbstractButton* TestApp::button(QWidget* window, const QString& caption) {
    // A caption shown over two lines still names its button.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text() == caption || b->objectName() == caption)
            return b;
    // A missing button adds a failure that does not stop the test and returns nullptr, so click
    // only settles.
    ADD_FAILURE() << "no button " << caption.toStdString() << " on "
                  << window->objectName().toStdString();
    return nullptr;
}

void TestApp::click(QWidget* window, const QString& caption) {
    if (QAbstractButton* b = button(window, caption))
        QTest::mouseClick(b, Qt::LeftButton);
    settle();
}

QAction* TestApp::action(QWidget* window, const QString& caption) {
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text() == caption)
            return a;
    ADD_FAILURE() << "no menu command " << caption.toStdString() << " on "
                  << window->objectName().toStdString();
    return nullptr;
}

void TestApp::trigger(QWidget* window, const QString& caption) {
    if (QAction* a = action(window, caption)) {
        // A disabled command fails this check without stopping the test, and the action is still
        // triggered.
        EXPECT_TRUE(a->isEnabled()) << caption.toStdString();
        a->trigger();
    }
    settle();
}

// Sends a move with no button pressed at (5,5) inside the widget, with the matching global point;
// sendEvent delivers it at once, bypassing the event queue.
void TestApp::movePointer(QWidget* widget) {
    const QPointF at(5, 5);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}
