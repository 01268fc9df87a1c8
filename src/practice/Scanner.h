// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

// Pages scanned through SANE, for a consent form signed on paper: the scanners connected to this
// workstation, and one page from one of them as a picture.
namespace scanner {

struct Device {
    QString name; // SANE's name, "test:0", "genesys:libusb:001:004"
    QString description;
};

// The scanners SANE finds on this workstation; none when SANE cannot start.
QList<Device> devices();

// The most bytes a scanned page may have before the scan is stopped.
inline constexpr qint64 kMaxPageBytes = 200LL * 1024 * 1024;

// One page from the scanner, with its own settings; nothing, and `error` in Italian, when it
// cannot be scanned (busy, no paper, a format not handled, too big).
std::optional<QImage> scanPage(const QString& device, QString* error);

} // namespace scanner
