#pragma once

#include <QFont>
#include <QString>

// A font by the family a layout names, falling back to a family every Linux desktop has.
QFont layoutFont(const QString& family, double points, bool bold = false, bool italic = false);
