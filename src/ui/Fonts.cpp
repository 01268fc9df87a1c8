// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Fonts.h"

#include "common/FontSubstitutes.h"

#include <QApplication>
#include <cmath>

QFont layoutFont(const QString& family, double points, bool bold, bool italic) {
    const fontsubstitutes::Substitute substitute = fontsubstitutes::forLayoutFont(family, bold);
    QFont font;
    fontsubstitutes::setFamily(font, substitute);
    // 96 pixels to the inch, as 15 twips to the pixel make.
    font.setPixelSize(std::max(1, int(std::lround(points * substitute.scale * 96.0 / 72.0))));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

namespace fonts {

void useLayoutFonts() {
    QApplication::setFont(layoutFont(kDialogFamily, kDialogPoints));
}

} // namespace fonts
