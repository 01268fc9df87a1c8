// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FontSubstitutes.h"

#include <QStringList>

namespace fontsubstitutes {

namespace {

struct Entry {
    const char* layoutFamily;
    const char* family;
    double scale;
    double boldScale;
};

// Liberation's families have the very advance widths of Arial, Times New Roman and Courier New,
// and DejaVu Sans those of Verdana within one percent. No free face matches Comic Sans MS or
// Segoe Print: Comic Neue is the closest in look, and is made larger until the captions of the
// screens measure as wide as in Comic Sans MS (it is 8% narrower, 13% in bold). MS Sans Serif
// was a bitmap font of Arial's widths at dialog sizes.
constexpr Entry kEntries[] = {
    {"MS Sans Serif", "Liberation Sans", 1.0, 1.0},
    {"Microsoft Sans Serif", "Liberation Sans", 1.0, 1.0},
    {"Arial", "Liberation Sans", 1.0, 1.0},
    {"Times New Roman", "Liberation Serif", 1.0, 1.0},
    {"Courier New", "Liberation Mono", 1.0, 1.0},
    {"Verdana", "DejaVu Sans", 1.0, 1.0},
    {"Comic Sans MS", "Comic Neue", 1.09, 1.15},
    {"Segoe Print", "Comic Neue", 1.09, 1.15},
};

// On every desktop, and the stand-in while a family is missing.
const QString kEverywhere = QStringLiteral("DejaVu Sans");

} // namespace

Substitute forLayoutFont(const QString& layoutFamily, bool bold) {
    const Entry* found = &kEntries[0];
    for (const Entry& e : kEntries)
        if (layoutFamily.compare(QLatin1String(e.layoutFamily), Qt::CaseInsensitive) == 0)
            found = &e;
    return {QString::fromLatin1(found->family), bold ? found->boldScale : found->scale};
}

void setFamily(QFont& font, const Substitute& substitute) {
    font.setFamilies({substitute.family, kEverywhere});
}

QFont printFont(const QString& layoutFamily, double points, bool bold, bool italic) {
    const Substitute substitute = forLayoutFont(layoutFamily, bold);
    QFont font;
    setFamily(font, substitute);
    font.setPointSizeF(points * substitute.scale);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace fontsubstitutes
