// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Odontogram.h"
#include "chart/WorksChart.h"
#include "documents/Estimate.h"
#include "ledger/PatientDiary.h"
#include "ledger/TreatmentEntry.h"
#include "registry/PatientCard.h"
#include "shell/ManualViewer.h"
#include "support/CardFixture.h"
#include "support/Printers.h"
#include "ui/OdontogramLayout.h"
#include "ui/ToothSlots.h"
#include "ui/Twips.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolTip>
#include <QtEndian>
#include <functional>

namespace {

using odontogram::Direction;
using odontogram::places;

// Texts of the card's actions that open the works chart and the estimate, passed as they stand to
// TestApp::trigger.
const QString kOpenChart = QStringLiteral("Lavori da eseguire / Memorandum");
const QString kOpenEstimate = QStringLiteral("Preventivo / Impostazione lavori da eseguire  ");
// The four colours a tooth can get. Tests compare exact pixels and palette colours against them.
const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);

// Maps an index into places() to its FDI number, and any negative index, meaning no tooth, to
// "none", so expectations read as numbers.
QString fdiAt(int index) {
    return index >= 0 ? places()[index].fdi : QStringLiteral("none");
}

TEST(OdontogramLayout, EveryToothOnceInItsQuadrantAndOrderAndNoneOverlapping) {
    const QList<odontogram::Place>& all = places();
    // The drawing has kTeeth places, and their FDI numbers form the same set as the slot boxes, so
    // drawing and slots cover the same teeth.
    ASSERT_EQ(all.size(), odontogram::kTeeth);
    QSet<QString> numbers;
    for (const odontogram::Place& p : all)
        numbers << p.fdi;
    const QStringList& byBox = ToothSlots::fdiByBox();
    EXPECT_EQ(numbers, QSet<QString>(byBox.begin(), byBox.end()));

    const QRectF bounds = odontogram::bounds();
    // Start beyond any coordinate, so the first tooth of each arch sets them.
    double upperBottom = -1e9;
    double lowerTop = 1e9;
    for (int i = 0; i < all.size(); ++i) {
        const odontogram::Place& p = all[i];
        SCOPED_TRACE(p.fdi.toStdString());
        // Quadrant and position are the two digits of the number; "36" is quadrant 3, position 6.
        EXPECT_EQ(p.quadrant, p.fdi[0].digitValue());
        EXPECT_EQ(p.position, p.fdi[1].digitValue());
        // The patient's right (quadrants 1, 4, 5, 8) on the viewer's left.
        const bool right = QList<int>{1, 4, 5, 8}.contains(p.quadrant);
        EXPECT_EQ(p.centre.x() < 0, right);
        // Quadrants 1, 2, 5 and 6 are upper. With y growing downwards, the lowest upper centre
        // must lie above the highest lower one.
        if (QList<int>{1, 2, 5, 6}.contains(p.quadrant))
            upperBottom = std::max(upperBottom, p.centre.y());
        else
            lowerTop = std::min(lowerTop, p.centre.y());
        // From the midline outwards.
        if (p.position > 1) {
            EXPECT_GT(std::abs(p.centre.x()), std::abs(all[i - 1].centre.x()));
        }
        // Positions 1–2 are incisors and 3 a canine. In quadrants 5–8 anything past 3 is a molar;
        // in 1–4, positions 4–5 are premolars and 6 up molars, so 54 is a molar and 14 a premolar.
        const odontogram::Kind kind = p.position <= 2   ? odontogram::Kind::Incisor
                                      : p.position == 3 ? odontogram::Kind::Canine
                                      : p.quadrant >= 5 || p.position >= 6
                                          ? odontogram::Kind::Molar
                                          : odontogram::Kind::Premolar;
        EXPECT_EQ(p.kind, kind);
        EXPECT_TRUE(bounds.contains(odontogram::outline(i).boundingRect()));
        EXPECT_TRUE(bounds.contains(odontogram::numberBox(i)));
        // The legend's places stay free.
        for (const QRectF& free :
             {odontogram::middle(), odontogram::sideBox(true), odontogram::sideBox(false)}) {
            EXPECT_FALSE(odontogram::outline(i).intersects(free));
            EXPECT_FALSE(odontogram::numberBox(i).intersects(free));
        }
        // Outlines are checked against each other for every pair with j ≠ i. Outlines against
        // number boxes are checked for every pair including j == i, so a number never covers its
        // own tooth. Number boxes are checked once per pair through j > i.
        for (int j = 0; j < all.size(); ++j) {
            if (j != i) {
                EXPECT_FALSE(odontogram::outline(i).intersects(odontogram::outline(j)))
                    << all[j].fdi.toStdString();
            }
            EXPECT_FALSE(odontogram::outline(j).intersects(odontogram::numberBox(i)))
                << "number over " << all[j].fdi.toStdString();
            if (j > i) {
                EXPECT_FALSE(odontogram::numberBox(j).intersects(odontogram::numberBox(i)))
                    << all[j].fdi.toStdString();
            }
        }
    }
    EXPECT_LT(upperBottom, lowerTop) << "the upper arches lie above the lower ones";

    // Rows from the viewer's left, as the arrows walk them.
    const QStringList expectedRows[] = {
        {"18", "17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26", "27",
         "28"},
        {"55", "54", "53", "52", "51", "61", "62", "63", "64", "65"},
        {"85", "84", "83", "82", "81", "71", "72", "73", "74", "75"},
        {"48", "47", "46", "45", "44", "43", "42", "41", "31", "32", "33", "34", "35", "36", "37",
         "38"}};
    // Four rows: upper permanent, upper deciduous, lower deciduous, lower permanent.
    ASSERT_EQ(odontogram::rows().size(), 4);
    for (int r = 0; r < 4; ++r) {
        QStringList row;
        for (int index : odontogram::rows()[r])
            row << fdiAt(index);
        EXPECT_EQ(row, expectedRows[r]);
    }
    // Arrows stop at row ends (18 Left, 28 Right) and at the outer rows (11 Up, 38 Down). Down and
    // Up cross between rows, e.g. 11 to 51, 55 to 85, 81 to 41 and 36 to 75.
    const struct {
        const char* from;
        Direction direction;
        const char* to;
    } moves[] = {{"11", Direction::Right, "21"}, {"11", Direction::Left, "12"},
                 {"18", Direction::Left, "18"},  {"28", Direction::Right, "28"},
                 {"11", Direction::Up, "11"},    {"11", Direction::Down, "51"},
                 {"16", Direction::Down, "55"},  {"55", Direction::Down, "85"},
                 {"81", Direction::Down, "41"},  {"38", Direction::Down, "38"},
                 {"36", Direction::Up, "75"}};
    for (const auto& m : moves)
        EXPECT_EQ(fdiAt(odontogram::neighbour(odontogram::indexOf(m.from), m.direction)), m.to)
            << m.from << " " << int(m.direction);

    // Every tooth is found where it is drawn, whatever the space; the middle is no tooth.
    for (const QRectF area : {QRectF(0, 0, 641, 417), QRectF(10, 20, 281, 216)}) {
        const QTransform toArea = odontogram::toArea(area);
        for (int i = 0; i < all.size(); ++i)
            EXPECT_EQ(odontogram::toothAt(area, toArea.map(all[i].centre)), i);
        EXPECT_EQ(odontogram::toothAt(area, toArea.map(odontogram::middle().center())), -1);
    }
    // 19 is no tooth in the drawing.
    EXPECT_EQ(odontogram::indexOf("19"), -1);
}

class OdontogramTest : public CardFixture {
protected:
    // Returns the chart after checking it became the active screen. EXPECT rather than ASSERT,
    // because the function returns a reference.
    WorksChart& openChart(qint64 id) {
        TestApp::trigger(&openCard(id), kOpenChart);
        WorksChart& chart = t.app().screen<WorksChart>();
        EXPECT_EQ(t.app().activeScreen(), &chart);
        return chart;
    }
    // Writes a slot's text straight into the column named by the FDI number, before the chart
    // reads it. The default is patient 3.
    void setSlot(const QString& fdi, const QString& text, qint64 id = 3) {
        db->exec(QStringLiteral("UPDATE Pazienti SET \"%1\" = ? WHERE ID = ?").arg(fdi),
                 {text, id});
    }
    // The colour painted inside a tooth, away from its grooves.
    static QColor painted(Odontogram* drawing, const QString& fdi) {
        const odontogram::Place& p = places()[odontogram::indexOf(fdi)];
        const QPointF inside =
            p.toLayout.map(QPointF(0.2 * p.size.width(), -0.2 * p.size.height()));
        const QImage image = drawing->grab().toImage();
        return image.pixelColor(odontogram::toArea(drawing->rect()).map(inside).toPoint());
    }
    // The drawing's accessible children follow the order of places(), so a tooth's index picks its
    // child. Gives null when the drawing has no interface.
    static QAccessibleInterface* toothInterface(Odontogram* drawing, const QString& fdi) {
        QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(drawing);
        return parent ? parent->child(odontogram::indexOf(fdi)) : nullptr;
    }
};

TEST_F(OdontogramTest, TeethAreColouredByTheSlotsRuleAtEachActivation) {
    // As the cases show, the first entry decides (12 green, 13 red). A leading space, a leading
    // blank line or lower case gives white, a cut-off "Da Fa" still counts as to do, and HTML is
    // read through to its text.
    const struct {
        const char* fdi;
        const char* text;
        QColor colour;
    } cases[] = {
        {"11", "", kWhite},
        {"12", "Fatto: otturazione\r\nDa Fare: corona", kGreen},
        {"13", "Da Fare: corona\r\nFatto: otturazione", kRed},
        {"14", "In Corso: devitalizzazione", kYellow},
        {"15", "fatto: otturazione", kWhite},
        {"17", " Fatto: otturazione", kWhite},
        {"18", "\r\nFatto: otturazione", kWhite},
        {"85", "Da Fa", kRed},
        {"36", "<p><span style=\"font-weight:700;\">Fatto:</span> corona</p>", kGreen},
        {"37", "<p>In Corso: impianto</p><p>Da Fare: corona</p>", kYellow},
    };
    for (const auto& c : cases)
        setSlot(c.fdi, QString::fromUtf8(c.text));
    WorksChart& chart = openChart(3);
    TestApp::click(chart.centralWidget(), "Disegno");
    Odontogram* drawing = chart.drawing();
    ASSERT_TRUE(drawing->isVisible());
    // Three views of one status must agree: the status colour, the slot box's background and the
    // painted pixel.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fdi);
        EXPECT_EQ(ToothSlots::colourOf(drawing->status(c.fdi)), c.colour);
        EXPECT_EQ(chart.toothSlots().box(c.fdi)->palette().color(QPalette::Base), c.colour)
            << "the same colour as the slot";
        EXPECT_EQ(painted(drawing, c.fdi), c.colour);
    }

    // Another patient: the next activation recolours.
    setSlot("11", "Da Fare: ponte", 4);
    TestApp::trigger(&chart, "&Scheda");
    openChart(4);
    EXPECT_EQ(painted(drawing, "11"), kRed);
    EXPECT_EQ(painted(drawing, "12"), kWhite);
}

TEST_F(OdontogramTest, AClickOrEnterOnAToothOpensItsSlotAndTheViewIsRemembered) {
    setSlot("16", "Fatto: Otturazione\r\nDa Fare: corona");
    WorksChart& chart = openChart(3);
    EXPECT_EQ(chart.view(), WorksChart::View::Slots) << "the text slots until told otherwise";
    TestApp::click(chart.centralWidget(), "Disegno");
    Odontogram* drawing = chart.drawing();
    // In the drawing view the slot boxes are hidden.
    EXPECT_FALSE(chart.toothSlots().box("16")->isVisible());

    const QSize large(twips::toPixels(WorksChart::kEnlargedWidth),
                      twips::toPixels(WorksChart::kEnlargedHeight));
    // A click on a tooth shows the slots with that box enlarged and focused and the Slot button
    // checked. This does not change the remembered view, which stays the drawing.
    QTest::mouseClick(drawing, Qt::LeftButton, {}, drawing->toothRect("16").center());
    QTextEdit* box16 = chart.toothSlots().box("16");
    EXPECT_EQ(chart.view(), WorksChart::View::Slots);
    EXPECT_TRUE(box16->isVisible());
    EXPECT_EQ(box16->size(), large);
    EXPECT_EQ(chart.focusWidget(), box16);
    EXPECT_TRUE(chart.findChild<QRadioButton*>("Slot")->isChecked());

    // The drawing stays the chosen view: the next activation, and a chart made again, show it.
    TestApp::trigger(&chart, "&Scheda");
    TestApp::trigger(&card(), kOpenChart);
    EXPECT_EQ(chart.view(), WorksChart::View::Drawing);
    EXPECT_NE(box16->size(), large) << "the drawing gives the enlarged box back its place";
    // After closing, the chart is opened anew and still starts in the drawing, so the choice
    // outlives the window.
    chart.close();
    TestApp::settle();
    WorksChart& again = openChart(3);
    EXPECT_EQ(again.view(), WorksChart::View::Drawing);
    drawing = again.drawing();

    drawing->setFocus();
    // From 16 two steps right along the first row reach 14. Down and one more Right end on 54, and
    // Return then opens its slot just as a click does.
    drawing->setCurrentTooth(odontogram::indexOf("16"));
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Right})
        QTest::keyClick(drawing, key);
    EXPECT_EQ(fdiAt(drawing->currentTooth()), "54");
    QTest::keyClick(drawing, Qt::Key_Return);
    EXPECT_EQ(again.view(), WorksChart::View::Slots);
    EXPECT_EQ(again.toothSlots().box("54")->size(), large);

    // Slot by hand is remembered too.
    TestApp::click(again.centralWidget(), "Disegno");
    TestApp::click(again.centralWidget(), "Slot");
    TestApp::trigger(&again, "&Scheda");
    TestApp::trigger(&card(), kOpenChart);
    EXPECT_EQ(again.view(), WorksChart::View::Slots);
}

// The view follows the switch however it changes: a screen reader's or switch device's action,
// the keyboard, the program.
TEST_F(OdontogramTest, TheDrawingSwitchWorksByEveryRoad) {
    WorksChart& chart = openChart(3);
    auto* slotView = chart.findChild<QRadioButton*>("Slot");
    auto* drawingView = chart.findChild<QRadioButton*>("Disegno");
    // Uses the button's accessible toggle action, as a screen reader or switch device would.
    const auto toggle = [](QRadioButton* button) {
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::toggleAction());
    };
    const struct {
        const char* road;
        std::function<void()> toDrawing;
        std::function<void()> toSlots;
    } roads[] = {
        {"accessible action", [&] { toggle(drawingView); }, [&] { toggle(slotView); }},
        {"keyboard",
         [&] {
             slotView->setFocus();
             QTest::keyClick(slotView, Qt::Key_Down);
         },
         [&] {
             drawingView->setFocus();
             QTest::keyClick(drawingView, Qt::Key_Up);
         }},
        {"program", [&] { drawingView->setChecked(true); }, [&] { slotView->setChecked(true); }},
    };
    // Each road is tried both ways. settle lets queued handling finish before the view is checked.
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        r.toDrawing();
        TestApp::settle();
        EXPECT_TRUE(drawingView->isChecked());
        EXPECT_EQ(chart.view(), WorksChart::View::Drawing);
        EXPECT_TRUE(chart.drawing()->isVisible());
        EXPECT_FALSE(chart.toothSlots().box("16")->isVisible());
        r.toSlots();
        TestApp::settle();
        EXPECT_EQ(chart.view(), WorksChart::View::Slots);
        EXPECT_FALSE(chart.drawing()->isVisible());
        EXPECT_TRUE(chart.toothSlots().box("16")->isVisible());
    }
}

TEST_F(OdontogramTest, EachToothIsOnTheAccessibilityBusByItsNewestEntry) {
    setSlot("16", "Fatto: Otturazione\r\nDa Fare: corona");
    setSlot("85", "<p>In Corso: devitalizzazione</p><p>Fatto: visita</p>");
    WorksChart& chart = openChart(3);
    TestApp::click(chart.centralWidget(), "Disegno");
    Odontogram* drawing = chart.drawing();
    QAccessibleInterface* parent = QAccessible::queryAccessibleInterface(drawing);
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->text(QAccessible::Name), "Disegno dei denti");
    // One accessible child for each tooth, each a button whose parent is the drawing.
    ASSERT_EQ(parent->childCount(), 52);
    QStringList names;
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* tooth = parent->child(i);
        ASSERT_TRUE(tooth && tooth->isValid());
        EXPECT_EQ(parent->indexOfChild(tooth), i);
        EXPECT_EQ(tooth->parent(), parent);
        EXPECT_EQ(tooth->role(), QAccessible::Button);
        names << tooth->text(QAccessible::Name);
    }
    // A name is "Dente" and the number, followed by the slot's first entry with tags stripped when
    // there is one. A tooth with no text is named by number alone.
    EXPECT_TRUE(names.contains("Dente 16: Fatto: Otturazione"));
    EXPECT_TRUE(names.contains("Dente 85: In Corso: devitalizzazione"));
    EXPECT_TRUE(names.contains("Dente 11"));
    EXPECT_EQ(names.filter(QRegularExpression("^Dente \\d\\d")).size(), 52);

    const QPoint at16 = drawing->toothRect("16").center();
    // A synthesized tooltip event at the tooth's centre shows the same text as its accessible
    // name.
    QHelpEvent help(QEvent::ToolTip, at16, drawing->mapToGlobal(at16));
    QApplication::sendEvent(drawing, &help);
    EXPECT_EQ(QToolTip::text(), "Dente 16: Fatto: Otturazione");

    QAccessibleInterface* tooth = toothInterface(drawing, "85");
    // rect() is in screen coordinates, as childAt expects.
    const QPoint centre = tooth->rect().center();
    EXPECT_EQ(parent->childAt(centre.x(), centre.y()), tooth);
    drawing->setFocus();
    // The keyboard's current tooth is the accessible focus child. Its press action opens and
    // focuses the slot like a click.
    drawing->setCurrentTooth(odontogram::indexOf("85"));
    EXPECT_EQ(parent->focusChild(), tooth);
    tooth->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chart.view(), WorksChart::View::Slots);
    EXPECT_EQ(chart.focusWidget(), chart.toothSlots().box("85"));
}

TEST_F(OdontogramTest, TheChartPrintsTheDrawingBelowTheWindowWhenAsked) {
    WorksChart& chart = openChart(3);
    TestApp::trigger(&chart, "&Stampa");
    // Without the option, the print transcript has no drawing line.
    EXPECT_TRUE(t.app().lastPrintTranscript().filter(QRegularExpression("^drawing ")).isEmpty());
    QAction* withDrawing = TestApp::action(&chart, "Stampa anche il disegno dei denti");
    ASSERT_TRUE(withDrawing && withDrawing->isCheckable());
    EXPECT_FALSE(withDrawing->isChecked());
    withDrawing->setChecked(true);
    TestApp::click(chart.centralWidget(), "Disegno");
    TestApp::trigger(&chart, "&Stampa");
    const QStringList transcript = t.app().lastPrintTranscript();
    ASSERT_GE(transcript.size(), 2);
    // With the option and the drawing shown, the window's image comes first and the drawing
    // follows with a fixed width of 7200.
    EXPECT_TRUE(transcript[0].startsWith("image p1 x0 y0 ")) << transcript[0].toStdString();
    EXPECT_TRUE(transcript[0].endsWith(" FormLavori"));
    EXPECT_TRUE(QRegularExpression("^drawing p\\d x\\d+ y\\d+ w7200 h\\d+ odontogramma$")
                    .match(transcript[1])
                    .hasMatch())
        << transcript[1].toStdString();
    EXPECT_EQ(chart.view(), WorksChart::View::Drawing) << "printing leaves the view as it was";
}

// The decoded content streams of a PDF file, and whether it holds any picture.
struct PdfContent {
    QByteArray streams;
    bool hasImage = false;
};

// Finds each stream's dictionary and takes its bytes up to the next endstream. Only Flate streams
// are inflated, and their contents are appended in file order.
PdfContent readPdf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray pdf = file.readAll();
    PdfContent content;
    // Both spellings are checked, since PDF allows the name to follow the key with or without a
    // space.
    content.hasImage = pdf.contains("/Subtype /Image") || pdf.contains("/Subtype/Image");
    static const QRegularExpression stream("<<([^>]*)>>\\s*stream\r?\n");
    // Latin-1 gives one character per byte, so offsets found in text also index pdf.
    const QString text = QString::fromLatin1(pdf);
    for (auto it = stream.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype start = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endstream", start);
        if (!m.captured(1).contains("/FlateDecode") || end < 0)
            continue;
        // qUncompress wants the length first; it grows its buffer past a short guess.
        QByteArray packed(4, '\0');
        qToBigEndian<quint32>(1, packed.data());
        content.streams += qUncompress(packed + pdf.mid(start, end - start));
    }
    return content;
}

TEST_F(OdontogramTest, TheSummaryEstimateCarriesTheDrawingAsLinesAndFillsNotAPicture) {
    setSlot("16", "Fatto: Otturazione");
    setSlot("26", "Da Fare: corona");
    Estimate& estimate = [&]() -> Estimate& {
        TestApp::trigger(&openCard(3), kOpenEstimate);
        return t.app().screen<Estimate>();
    }();
    // In PDF content, scn sets the fill colour, here pure green and pure red.
    const QString green = "0 1 0 scn";
    const QString red = "1 0 0 scn";

    TestApp::trigger(&estimate, "&Sommario");
    const QStringList transcript = t.app().lastPrintTranscript();
    EXPECT_EQ(transcript.filter(QRegularExpression("^drawing p1 .* odontogramma$")).size(), 1)
        << transcript.join('\n').toStdString();
    EXPECT_TRUE(transcript.filter(QRegularExpression("^image ")).isEmpty());
    PdfContent pdf = readPdf(t.dialogs().lastPdf);
    EXPECT_FALSE(pdf.hasImage);
    EXPECT_TRUE(pdf.streams.contains(green.toLatin1())) << "tooth 16 filled green";
    EXPECT_TRUE(pdf.streams.contains(red.toLatin1())) << "tooth 26 filled red";
    // " l" is the PDF line-to operator. More than 52 × 2 × 10 = 1040 of them shows the outlines
    // were drawn as paths.
    EXPECT_GT(pdf.streams.count(" l\n"), 52 * 2 * 10) << "outlines drawn as paths";

    // Without the drawing there is none; the detailed printout has it only when asked.
    TestApp::action(&estimate, "Disegno dei denti nel sommario")->setChecked(false);
    TestApp::trigger(&estimate, "&Sommario");
    EXPECT_TRUE(t.app().lastPrintTranscript().filter(QRegularExpression("^drawing ")).isEmpty());
    EXPECT_FALSE(readPdf(t.dialogs().lastPdf).streams.contains(green.toLatin1()));
    TestApp::trigger(&estimate, "&Dettagliato");
    EXPECT_TRUE(t.app().lastPrintTranscript().filter(QRegularExpression("^drawing ")).isEmpty());
    TestApp::action(&estimate, "Disegno dei denti nel dettagliato")->setChecked(true);
    TestApp::trigger(&estimate, "&Dettagliato");
    EXPECT_EQ(t.app().lastPrintTranscript().filter(QRegularExpression("^drawing ")).size(), 1);

    // The check tells a picture when there is one: the window printed as it looks.
    TestApp::trigger(&estimate, "&Form");
    EXPECT_TRUE(readPdf(t.dialogs().lastPdf).hasImage);
}

TEST_F(OdontogramTest, TheTreatmentEntryMarksTheChosenToothAndAClickChoosesOne) {
    setSlot("26", "Da Fare: corona");
    TestApp::trigger(&openCard(3), "&Diario");
    TestApp::settle();
    TestApp::click(&t.app().screen<PatientDiary>(), "Inserimento dati");
    TestApp::settle();
    TreatmentEntry* entry = t.app().loaded<TreatmentEntry>();
    ASSERT_TRUE(entry && entry->isVisible());
    auto* drawing = entry->findChild<Odontogram*>("odontogramma");
    auto* reference = entry->findChild<QComboBox*>("Riferimento");
    ASSERT_TRUE(drawing && reference);
    EXPECT_TRUE(drawing->isVisible());
    // The combo starts at "Altro", so no tooth is chosen, while colours already follow the
    // patient's chart.
    EXPECT_EQ(drawing->chosen(), "") << "\"Altro\" names no tooth";
    EXPECT_EQ(drawing->status("26"), teeth::Status::ToDo) << "coloured by the patient's chart";

    // The combo and the drawing keep each other in step: choosing 36 marks it, and clicking 46
    // sets the combo and moves the mark off 36.
    reference->setCurrentText("36");
    EXPECT_EQ(drawing->chosen(), "36");
    EXPECT_TRUE(drawing->picture().marked[odontogram::indexOf("36")]);
    QTest::mouseClick(drawing, Qt::LeftButton, {}, drawing->toothRect("46").center());
    EXPECT_EQ(reference->currentText(), "46");
    EXPECT_EQ(drawing->chosen(), "46");
    EXPECT_FALSE(drawing->picture().marked[odontogram::indexOf("36")]);
    reference->setCurrentText("Altro");
    EXPECT_EQ(drawing->chosen(), "");
}

TEST_F(OdontogramTest, TheManualShowsThePictureOfTheDrawing) {
    auto* view = t.app().screen<ManualViewer>().findChild<QTextBrowser*>("txtManuale");
    ASSERT_TRUE(view);
    // The manual's text names the picture, and the browser's loadResource returns bytes that
    // decode to an image.
    EXPECT_TRUE(view->toMarkdown().contains("odontogramma.png"));
    const QVariant picture =
        view->loadResource(QTextDocument::ImageResource, QUrl("odontogramma.png"));
    EXPECT_FALSE(QImage::fromData(picture.toByteArray()).isNull());
}

} // namespace
