// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Fonts.h"
#include "common/FontSubstitutes.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// Captions of the screens, measured in the layouts' own fonts: the advance widths of their
// letters summed, in ems.
const QString kSample = QStringLiteral(
    "Totale Fatturato  Inserimento dati  Cartella clinica  Preventivo concordato: 1.234,50  "
    "Bollo:  Descrizione delle prestazioni da eseguirsi e/o accordi stabiliti");

// Within 3 %: a stand-in of other letter shapes is as wide over many captions, not letter by
// letter.
TEST(Fonts, EachLayoutFontIsAnInstalledFamilyAsWideAsIt) {
    const struct {
        const char* layout;
        bool bold;
        const char* installed;
        double ems; // 0: no widths at hand
    } cases[] = {
        {"MS Sans Serif", false, "Liberation Sans", 0},
        {"Arial", false, "Liberation Sans", 67.50},
        {"Arial", true, "Liberation Sans", 72.69},
        {"Times New Roman", false, "Liberation Serif", 61.53},
        {"times new roman", true, "Liberation Serif", 65.22},
        {"Courier New", false, "Liberation Mono", 95.40},
        {"Verdana", false, "DejaVu Sans", 77.14},
        {"verdana", true, "DejaVu Sans", 86.52},
        {"Comic Sans MS", false, "Comic Neue", 71.98},
        {"Comic Sans MS", true, "Comic Neue", 77.48},
        {"Segoe Print", false, "Comic Neue", 0},
        {"A font no layout names", false, "Liberation Sans", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // 75 points are 100 pixels: widths in pixels are hundredths of ems.
        QFont font = layoutFont(QString::fromUtf8(c.layout), 75, c.bold);
        EXPECT_EQ(QFontInfo(font).family(), c.installed) << "is its package installed?";
        if (c.ems == 0)
            continue;
        font.setHintingPreference(QFont::PreferNoHinting);
        const double ems = QFontMetricsF(font).horizontalAdvance(kSample) / 100;
        EXPECT_NEAR(ems, c.ems, c.ems * 0.03);
    }
}

TEST(Fonts, ScreensSizeInPixelsOfTheLayoutAndPaperInPoints) {
    // 8.25 points at 15 twips a pixel are 11 pixels, whatever the desktop's font settings.
    const QFont dialog = QApplication::font();
    EXPECT_EQ(QFontInfo(dialog).family(), "Liberation Sans");
    EXPECT_EQ(dialog.pixelSize(), 11);
    EXPECT_EQ(layoutFont(QStringLiteral("Verdana"), 9.75, true).pixelSize(), 13);

    const QFont paper = fontsubstitutes::printFont(QStringLiteral("verdana"), 14, true, true);
    EXPECT_EQ(QFontInfo(paper).family(), "DejaVu Sans");
    EXPECT_DOUBLE_EQ(paper.pointSizeF(), 14);
    EXPECT_TRUE(paper.bold());
    EXPECT_TRUE(paper.italic());
    EXPECT_NEAR(fontsubstitutes::printFont(QStringLiteral("Comic Sans MS"), 10).pointSizeF(), 10.9,
                0.01);
}

} // namespace
