// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the program, as a user reaches it: each text shown whole and no control lying
// over another, at the screen's scaling (the suite runs once more at QT_SCALE_FACTOR=2); and the
// values shown in labels heard by a screen reader with their captions, every input named, and every
// switch doing through a screen reader's action what a click does.
#include "support/WindowTour.h"
#include "ui/Screen.h"
#include "ui/TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// The widgets a user sees as controls of the window: parts of a list, a drop-down, a calendar
// and the like are theirs to arrange.
QList<QWidget*> controlsOf(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(window))
            continue;
        bool part = false;
        for (QWidget* up = w->parentWidget(); up && up != window && !part; up = up->parentWidget())
            part = textfit::isWhole(up);
        if (!part)
            controls << w;
    }
    return controls;
}

QString shownText(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(w))
        return box->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->displayText();
    return {};
}

QString describe(const QWidget* w) {
    QString what = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        what += QStringLiteral(" '%1'").arg(w->objectName());
    if (const QString text = shownText(w).simplified(); !text.isEmpty())
        what += QStringLiteral(" \"%1\"").arg(text.left(60));
    return what;
}

// Where a control shows anything: a label or a check box with no ground of its own only where its
// text (and box) is drawn, any other control all over.
QRect occupied(const QWidget* w) {
    const bool ground =
        w->autoFillBackground() || w->styleSheet().contains(QStringLiteral("background"));
    if (const auto* label = qobject_cast<const QLabel*>(w);
        label && !ground && label->frameShape() == QFrame::NoFrame && label->pixmap().isNull()) {
        if (label->text().isEmpty())
            return {};
        const QRect room = label->contentsRect();
        const int flags = Qt::TextShowMnemonic | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QSize text = label->fontMetrics()
                               .boundingRect(room, flags, shownText(label))
                               .size()
                               .boundedTo(room.size());
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, room)
            .translated(label->pos());
    }
    if ((qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) && !ground) {
        const QSize drawn = w->sizeHint().boundedTo(w->size());
        return QStyle::alignedRect(w->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, drawn,
                                   w->rect())
            .translated(w->pos());
    }
    return w->geometry();
}

// A panel: a frame with nothing of its own but its colour and border.
bool isGround(const QWidget* w) {
    return w->metaObject() == &QFrame::staticMetaObject ||
           (w->metaObject() == &QWidget::staticMetaObject && w->children().isEmpty());
}

QString sizeText(const QSize& s) {
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// What does not fit or overlaps on the window as it stands now.
QStringList faultsOf(Screen& window, const QString& state) {
    QStringList faults;
    auto fault = [&](const QString& text) { faults << state + QStringLiteral(": ") + text; };
    const QList<QWidget*> controls = controlsOf(&window);
    for (QWidget* w : controls) {
        const QSize need = textfit::needed(w);
        if (need.width() > w->width() || need.height() > w->height())
            fault(QStringLiteral("%1 needs %2 for its text, has %3")
                      .arg(describe(w), sizeText(need), sizeText(w->size())));
    }
    // Controls placed by hand, side by side: none over another unless inside it, none past the
    // edge of what holds it.
    QList<QWidget*> holders{window.centralWidget()};
    for (QWidget* w : controls)
        if (!textfit::isWhole(w))
            holders << w;
    for (QWidget* holder : holders) {
        if (holder->layout())
            continue;
        QList<QWidget*> children;
        for (QWidget* c : controls)
            if (c->parentWidget() == holder)
                children << c;
        const QObjectList stacking = holder->children();
        for (int i = 0; i < children.size(); ++i) {
            const QRect a = children[i]->geometry();
            if (!holder->rect().contains(a))
                fault(QStringLiteral("%1 at %2,%3 %4 passes the edge of %5 (%6)")
                          .arg(describe(children[i]))
                          .arg(a.x())
                          .arg(a.y())
                          .arg(sizeText(a.size()), describe(holder), sizeText(holder->size())));
            for (int j = i + 1; j < children.size(); ++j) {
                const QRect b = children[j]->geometry();
                const QRect both = occupied(children[i]).intersected(occupied(children[j]));
                // Boxes laid edge on edge in twips may share a pixel row or column.
                if (both.width() <= 1 || both.height() <= 1 || a.contains(b) || b.contains(a))
                    continue;
                // A coloured ground drawn under a control hides nothing of it.
                const QWidget* lower = stacking.indexOf(children[i]) < stacking.indexOf(children[j])
                                           ? children[i]
                                           : children[j];
                if (!isGround(lower))
                    fault(QStringLiteral("%1 overlaps %2 by %3")
                              .arg(describe(children[i]), describe(children[j]),
                                   sizeText(both.size())));
            }
        }
    }
    if (QMenuBar* bar = window.menuBar(); bar && bar->isVisible())
        for (QAction* action : bar->actions())
            if (action->isVisible() && !action->isSeparator()) {
                const QRect at = bar->actionGeometry(action);
                if (at.isEmpty() || !bar->rect().contains(at))
                    fault(QStringLiteral("menu \"%1\" does not fit the menu bar")
                              .arg(action->text()));
            }
    return faults;
}

std::string joined(const QStringList& lines) {
    return lines.join(u'\n').toStdString();
}

TEST(EveryWindow, ShowsEveryTextWholeAndNoControlOverAnother) {
    TestApp t;
    // The screen's scaling: its own pixel ratio (a large screen at 200 %), or QT_SCALE_FACTOR.
    const double scale = qApp->primaryScreen()->devicePixelRatio();
    ::testing::Test::RecordProperty("scale", QString::number(scale).toStdString());
    QStringList faults;
    QSet<QString> seen;
    WindowTour::run(t, [&](Screen& window, const QString& state) {
        seen << window.objectName();
        faults << faultsOf(window, state);
        // At the screen's scaling the window is drawn with as many more pixels, pictures too.
        const QPixmap drawn = window.grab();
        EXPECT_EQ(drawn.size(), window.size() * scale) << state.toStdString();
        for (const QLabel* picture : window.findChildren<QLabel*>()) {
            if (!picture->pixmap().isNull() && picture->isVisibleTo(&window)) {
                EXPECT_GE(picture->pixmap().devicePixelRatio(), scale)
                    << state.toStdString() << ": " << describe(picture).toStdString();
            }
        }
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << joined(faults);

    const QSet<QString> windows = WindowTour::windowsInSources();
    EXPECT_GT(windows.size(), 25);
    QStringList missed(windows.begin(), windows.end());
    missed.removeIf([&](const QString& name) { return seen.contains(name); });
    missed.sort();
    EXPECT_TRUE(missed.isEmpty()) << "windows the tour never showed: " << joined(missed);
}

// What a screen reader hears of a control: its accessible name, description and value.
struct Heard {
    QString name;
    QString description;
    QString value;
};

Heard heard(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    if (!face)
        return {};
    return {face->text(QAccessible::Name), face->text(QAccessible::Description),
            face->text(QAccessible::Value)};
}

// Labels whose text is a value, by window and caption.
const struct {
    const char* window;
    const char* caption;
} kValues[] = {
    {"frmOrn", "Nome"},
    {"frmOrn", "Cognome"},
    {"frmScheda", "Età, anni"},
    {"frmScheda", "Età, mesi"},
    {"frmCartellaClinica", "Nome"},
    {"frmCartellaClinica", "Cognome"},
    {"FormLavori", "Nome"},
    {"FormLavori", "Cognome"},
    {"FormContab", "Incassato"},
    {"FormContab", "Liquidità di cassa"},
    {"FormContab", "Righe"},
    {"FormList", "Totale maturato"},
    {"FormList", "Totale incassato"},
    {"FormList", "Totale fatturato"},
    {"frmElenco", "Schede complessive"},
};

TEST(EveryWindow, ScreenReadersHearEveryValueWithItsCaption) {
    TestApp t;
    QStringList faults;
    QSet<QString> valuesFound;
    WindowTour::run(t, [&](Screen& window, const QString& state) {
        auto fault = [&](const QWidget* w, const QString& text) {
            faults << state + QStringLiteral(": ") + describe(w) + QStringLiteral(" ") + text;
        };
        for (QWidget* w : controlsOf(&window)) {
            if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull()) {
                const QString text = shownText(label).remove(u'&').simplified();
                if (text.isEmpty())
                    continue;
                const Heard h = heard(label);
                if (!(h.name + u' ' + h.description + u' ' + h.value).simplified().contains(text))
                    fault(label, QStringLiteral("is heard as \"%1\"").arg(h.name));
                // A value's caption names it; the value itself is its description.
                if (!label->accessibleName().isEmpty() && label->accessibleName() != text &&
                    (h.name != label->accessibleName() || h.description.simplified() != text))
                    fault(label,
                          QStringLiteral("is heard as \"%1\" / \"%2\"").arg(h.name, h.description));
                for (const auto& v : kValues)
                    if (window.objectName() == QLatin1String(v.window) &&
                        label->accessibleName() == QString::fromUtf8(v.caption))
                        valuesFound << window.objectName() + u'/' + label->accessibleName();
            } else if (auto* box = qobject_cast<QComboBox*>(w)) {
                // A drop-down is named by its caption, whatever item it shows.
                const Heard h = heard(box);
                if (h.name.isEmpty() ||
                    (h.name == box->currentText() && box->accessibleName() != box->currentText()))
                    fault(box, QStringLiteral("is named \"%1\"").arg(h.name));
                if (h.value != box->currentText())
                    fault(box, QStringLiteral("has the value \"%1\"").arg(h.value));
            }
        }
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << joined(faults);
    for (const auto& v : kValues) {
        const QString value = QString::fromUtf8(v.window) + u'/' + QString::fromUtf8(v.caption);
        EXPECT_TRUE(valuesFound.contains(value)) << "no value shown as " << value.toStdString();
    }

    // The value heard is the one shown now: the diary shows another patient.
    Screen* diary = nullptr;
    for (Screen* s : t.app().loadedScreens())
        if (s->objectName() == u"frmOrn")
            diary = s;
    ASSERT_NE(diary, nullptr);
    QLabel* name = nullptr;
    for (QLabel* label : diary->findChildren<QLabel*>())
        if (label->accessibleName() == u"Nome")
            name = label;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(heard(name).description, "Mario");
    name->setText(QStringLiteral("Anna"));
    EXPECT_EQ(heard(name).name, "Nome");
    EXPECT_EQ(heard(name).description, "Anna");
}

// The inputs a user types in, picks or ticks.
bool isInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// The grid an input is a cell of: the widget that holds a row of like inputs (the agenda's lines,
// the chart's tooth boxes), or null.
const QWidget* gridOf(const QWidget* w) {
    const QWidget* holder = w->parentWidget();
    int alike = 0;
    for (const QObject* sibling : holder->children())
        if (sibling->metaObject() == w->metaObject())
            ++alike;
    return alike >= 8 ? holder : nullptr;
}

// What the window shows: each control's place, whether it is shown and usable, and its state.
QStringList shown(QWidget* window) {
    QStringList state;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow())
            continue;
        QString line =
            describe(w) + u' ' +
            (w->isVisibleTo(window) ? QStringLiteral("shown") : QStringLiteral("hidden")) +
            (w->isEnabled() ? QString() : QStringLiteral(" disabled"));
        if (w->isVisibleTo(window)) {
            const QRect at = w->geometry();
            line += QStringLiteral(" %1,%2 %3").arg(at.x()).arg(at.y()).arg(sizeText(at.size()));
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(w);
            button && button->isCheckable())
            line += button->isChecked() ? QStringLiteral(" on") : QStringLiteral(" off");
        state << line;
    }
    return state;
}

// Turns a switch back: a check box clicked again, a radio button's earlier choice clicked.
void turnBack(QAbstractButton* button, QAbstractButton* before) {
    if (qobject_cast<QRadioButton*>(button)) {
        if (before)
            before->click();
    } else {
        button->click();
    }
    TestApp::settle();
}

TEST(EveryWindow, EveryInputIsNamedAndEverySwitchWorksThroughAScreenReader) {
    TestApp t;
    QStringList faults;
    int switches = 0;
    WindowTour::run(t, [&](Screen& window, const QString& state) {
        auto fault = [&](const QWidget* w, const QString& text) {
            faults << state + QStringLiteral(": ") + describe(w) + QStringLiteral(" ") + text;
        };
        QHash<QString, const QWidget*> byName;
        QList<QAbstractButton*> toggles;
        for (QWidget* w : controlsOf(&window)) {
            if (!isInput(w))
                continue;
            const QString name = heard(w).name.simplified();
            if (name.isEmpty()) {
                fault(w, QStringLiteral("has no accessible name"));
                continue;
            }
            if (const QWidget* other = byName.value(name);
                other && !(gridOf(other) && gridOf(other) == gridOf(w)))
                fault(w, QStringLiteral("is named \"%1\" as %2 is").arg(name, describe(other)));
            byName.insert(name, w);
            if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isEnabled())
                toggles << button;
        }
        // Each switch clicked, then turned back and triggered through its accessible action
        // (toggle, as screen readers and switch devices use it): the window must show the same.
        for (QAbstractButton* button : toggles) {
            QAbstractButton* before = nullptr;
            for (QRadioButton* r :
                 button->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (r->isChecked())
                    before = r;
            button->click();
            TestApp::settle();
            const QStringList clicked = shown(&window);
            turnBack(button, before);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
            QAccessibleActionInterface* actions = face ? face->actionInterface() : nullptr;
            if (!actions ||
                !actions->actionNames().contains(QAccessibleActionInterface::toggleAction())) {
                fault(button, QStringLiteral("has no toggle action"));
                continue;
            }
            actions->doAction(QAccessibleActionInterface::toggleAction());
            TestApp::settle();
            const QStringList acted = shown(&window);
            ++switches;
            if (acted != clicked) {
                QStringList differ;
                for (const QString& line : clicked)
                    if (!acted.contains(line))
                        differ << QStringLiteral("after a click: ") + line;
                for (const QString& line : acted)
                    if (!clicked.contains(line))
                        differ << QStringLiteral("through the action: ") + line;
                fault(button, QStringLiteral("does not act as a click does:\n    ") +
                                  differ.mid(0, 6).join(QStringLiteral("\n    ")));
            }
            turnBack(button, before);
        }
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << joined(faults);
    EXPECT_GT(switches, 10) << "the tour tried too few switches to mean anything";
}

} // namespace
