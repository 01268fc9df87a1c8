// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/App.h"
#include "common/PrintSurface.h"
#include "support/Printers.h"
#include "support/TestApp.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Pauses LeakSanitizer for the lifetime of the object; without AddressSanitizer an empty struct
// lets the same test code compile.
struct LeakCheckPause {
    LeakCheckPause() { __lsan_disable(); }
    ~LeakCheckPause() { __lsan_enable(); }
};
#else
struct LeakCheckPause {};
#endif

// How often each lifecycle step ran for a probe class.
struct Counts {
    int loads = 0, activations = 0, deactivations = 0, closings = 0;
};

class ProbeA : public Screen {
    Q_OBJECT
public:
    explicit ProbeA(App& app)
        : Screen(app, "ProbeA", "Sonda A") {
        // The label, placed on the central widget, gives the window something to show and print.
        new QLabel("contenuto", centralWidget());
    }
    void load() override { ++counts.loads; }
    void activated() override {
        ++counts.activations;
        // With the flag set, activation raises a scripted message, to show that a message box does
        // not count as leaving the screen.
        if (askDuringActivation)
            app().dialogs().inform(this, "messaggio durante l'attivazione");
    }
    void deactivated() override { ++counts.deactivations; }
    void closing() override { ++counts.closings; }
    // Static, so the counts survive the screen being closed and deleted; SetUp resets them for
    // each test.
    inline static Counts counts;
    inline static bool askDuringActivation = false;
};

class ProbeB : public Screen {
    Q_OBJECT
public:
    explicit ProbeB(App& app)
        : Screen(app, "ProbeB", "Sonda B") {}
    void activated() override { ++counts.activations; }
    void deactivated() override { ++counts.deactivations; }
    void closing() override {
        ++counts.closings;
        // A closing step that asks for another window while the program ends.
        app().show(app().screen<ProbeA>());
    }
    inline static Counts counts;
};

class AppTest : public ::testing::Test {
protected:
    // The counts and the flag are static and outlive each test, so every test starts them from
    // zero here.
    void SetUp() override {
        ProbeA::counts = {};
        ProbeB::counts = {};
        ProbeA::askDuringActivation = false;
    }
    TestApp t;
};

TEST_F(AppTest, ScreensAreMadeOnFirstReferenceAndLoadedAgainAfterClosing) {
    App& app = t.app();
    EXPECT_EQ(app.loaded<ProbeA>(), nullptr);
    // The first reference makes and loads the screen; the second returns the same object without
    // loading it again.
    ProbeA& a = app.screen<ProbeA>();
    EXPECT_EQ(&app.screen<ProbeA>(), &a);
    EXPECT_EQ(ProbeA::counts.loads, 1);
    EXPECT_EQ(a.objectName(), "ProbeA");
    EXPECT_EQ(a.windowTitle(), "Sonda A");

    app.closeScreen(a);
    // Settling lets the queued closing and the deferred deletion run before the checks.
    TestApp::settle();
    EXPECT_EQ(ProbeA::counts.closings, 1);
    EXPECT_EQ(app.loaded<ProbeA>(), nullptr);
    app.screen<ProbeA>();
    // A new reference after closing makes a fresh screen and loads it again.
    EXPECT_EQ(ProbeA::counts.loads, 2);
}

TEST_F(AppTest, ActiveScreenChangesOnlyBetweenScreens) {
    App& app = t.app();
    ProbeA::askDuringActivation = true;
    ProbeA& a = app.screen<ProbeA>();
    ProbeB& b = app.screen<ProbeB>();
    app.show(a);
    EXPECT_EQ(app.activeScreen(), &a);
    EXPECT_EQ(ProbeA::counts.activations, 1);
    EXPECT_EQ(ProbeA::counts.deactivations, 0) << "a message box does not deactivate its screen";
    // The scripted dialogs record the message instead of showing it.
    EXPECT_EQ(t.dialogs().messages.size(), 1);

    app.show(a);
    EXPECT_EQ(ProbeA::counts.activations, 1) << "showing the active screen again changes nothing";
    app.hide(a);
    app.show(b);
    EXPECT_EQ(ProbeA::counts.deactivations, 1);
    EXPECT_EQ(ProbeB::counts.activations, 1);
    // A user activating a window switches the active screen: b is deactivated and a is activated a
    // second time.
    app.screenActivatedByUser(a);
    EXPECT_EQ(ProbeB::counts.deactivations, 1);
    EXPECT_EQ(ProbeA::counts.activations, 2);
}

TEST_F(AppTest, CloseAllRunsEveryClosingStepThenEnds) {
    App& app = t.app();
    // The spy counts emissions of finished; closeAll must emit it exactly once.
    QSignalSpy finished(&app, &App::finished);
    app.screen<ProbeA>();
    app.show(app.screen<ProbeB>());
    // ProbeA is loaded but never shown and ProbeB is shown; both closing steps must still run.
    app.closeAll();
    TestApp::settle();
    EXPECT_EQ(ProbeA::counts.closings, 1);
    EXPECT_EQ(ProbeB::counts.closings, 1);
    EXPECT_EQ(ProbeA::counts.activations, 0) << "nothing is shown once the program is ending";
    EXPECT_TRUE(app.isFinished());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(app.loadedScreens().isEmpty());
}

TEST_F(AppTest, PrintingGoesThroughThePrintDialog) {
    App& app = t.app();
    ProbeA& a = app.screen<ProbeA>();
    app.show(a);

    // Only the first print dialog is answered with cancel; the following printWindow goes through.
    t.dialogs().printAnswers = {false};
    EXPECT_FALSE(a.printWindow());
    EXPECT_EQ(t.dialogs().printDialogs, 1);
    EXPECT_TRUE(app.lastPrintTranscript().isEmpty()) << "a cancelled dialog prints nothing";

    EXPECT_TRUE(a.printWindow());
    ASSERT_EQ(app.lastPrintTranscript().size(), 2);
    // The printed window appears as an image on page 1 at position 0,0, with the window's name at
    // the end of the line.
    EXPECT_TRUE(app.lastPrintTranscript().first().startsWith("image p1 x0 y0 "));
    EXPECT_TRUE(app.lastPrintTranscript().first().endsWith(" ProbeA"));
    EXPECT_GT(QFile(t.dialogs().lastPdf).size(), 0);

    EXPECT_FALSE(app.print(&a, [](PrintSurface&) {})) << "nothing drawn, nothing printed";

    const int previews = t.dialogs().previews;
    // print offers a preview after drawing; cancelling the preview stops the print.
    t.dialogs().previewAnswers = {false};
    bool drawn = false;
    EXPECT_FALSE(app.print(&a, [&drawn](PrintSurface& s) {
        drawn = true;
        s.printLine("anteprima");
    }));
    EXPECT_EQ(t.dialogs().previews, previews + 1);
    EXPECT_TRUE(drawn) << "the preview shows the document";
    EXPECT_TRUE(app.lastPrintTranscript().isEmpty()) << "a cancelled preview prints nothing";

    t.dialogs().clear();
    // A folder that does not exist makes the PDF unwritable, which must end in a critical message
    // and no transcript.
    t.dialogs().printTo = t.folder() + "/cartella/che/non/esiste/stampa.pdf";
    EXPECT_FALSE(a.printWindow()) << "a PDF that cannot be written is not a print";
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_TRUE(t.dialogs().messages[0].text.startsWith("Impossibile stampare"));
    EXPECT_EQ(t.dialogs().messages[0].icon, Dialogs::Icon::Critical);
    EXPECT_TRUE(app.lastPrintTranscript().isEmpty());
}

TEST_F(AppTest, AnUnexpectedErrorInAHandlerIsReportedAndTheProgramGoesOn) {
    App& app = t.app();
    ProbeA& a = app.screen<ProbeA>();
    app.show(a);
    int clicks = 0;
    auto* button = new QPushButton("Prova", a.centralWidget());
    button->resize(80, 24);
    // Only the first click throws, so the second shows whether the program still answers events.
    QObject::connect(button, &QPushButton::clicked, [&clicks] {
        if (++clicks == 1)
            throw std::runtime_error("guasto inatteso");
    });
    {
        // The exception unwinds through Qt's own frames, which are built without clean-ups and
        // leave the event's few bytes behind: that is Qt's, not a leak of the program.
        LeakCheckPause qtOwnBytes;
        // The exception leaving the slot is reported through a critical message, and the program
        // keeps running.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_EQ(t.dialogs().messages.size(), 1);
    EXPECT_EQ(t.dialogs().messages[0].text, "Corvella ha intercettato un errore!");
    EXPECT_EQ(t.dialogs().messages[0].icon, Dialogs::Icon::Critical);
    EXPECT_FALSE(app.isFinished());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2) << "the program still answers";
    // The second click raises nothing, so no second message is added.
    EXPECT_EQ(t.dialogs().messages.size(), 1);
}

} // namespace

#include "AppTest.moc"
