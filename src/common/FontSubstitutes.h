// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// The layouts name fonts of another desktop (MS Sans Serif, Verdana, Comic Sans MS, ...). Each
// stands for an installed family of close metrics, at a size that keeps the layout's text widths.
// The screens (ui/Fonts) and the printed documents take their fonts from here, so paper looks like
// the screen. Debian's fonts-liberation2, fonts-dejavu-core and fonts-comic-neue bring the
// families.
namespace fontsubstitutes {

struct Substitute {
    QString family; // the installed family
    double scale;   // its size for one point of the layout's font
};

// The family standing in for a layout's font (named in any case); a family no layout names gets
// the stand-in of the layouts' dialog font, MS Sans Serif.
Substitute forLayoutFont(const QString& layoutFamily, bool bold = false);

// The substitute's family, with a family every desktop has after it while it is missing.
void setFamily(QFont& font, const Substitute& substitute);

// A font for paper: the substitute at the layout's size in points.
QFont printFont(const QString& layoutFamily, double points, bool bold = false, bool italic = false);

} // namespace fontsubstitutes
