#include "ui/Fonts.h"

#include <QStringList>

QFont layoutFont(const QString& family, double points, bool bold, bool italic) {
    QFont font;
    font.setFamilies({family, QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
