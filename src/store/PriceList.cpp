// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/PriceList.h"

#include "common/QuotedLineFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace pricelist {

// Double quotes become single quotes and line breaks become spaces, so a description can never
// break the entry's single line or carry a double quote into it.
QString cleanDescription(const QString& description) {
    QString clean = description;
    clean.replace(u'"', u'\'').replace(u'\r', u' ').replace(u'\n', u' ');
    return clean;
}

// The entry is laid out as the cleaned description, " ( )", kPadding spaces, then the fee;
// description() reads the first 100 characters and the fee readers read the last 8 or 10, so the
// padding decides where each part falls.
QString makeEntry(const QString& description, const QString& fee) {
    return cleanDescription(description) + QStringLiteral(" ( )") + QString(kPadding, u' ') + fee;
}

QString description(const QString& entry) {
    return entry.left(100).trimmed();
}

QString pickedFee(const QString& entry) {
    return entry.right(8).trimmed();
}

QString editorFee(const QString& entry) {
    return entry.right(10).trimmed();
}

// Accepts, for example, "12", "12.", "12.50" and ".5"; rejects "", "-3", "1,50" and "12 ".
bool isValidFee(const QString& fee) {
    // Anchored to the very end: a "$" would also let a fee end in a line feed.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("\\d+\\.?\\d*|\\.\\d+")));
    return plain.match(fee).hasMatch();
}

// Case is ignored, and the stable sort keeps entries that differ only in case in the order they
// came.
void sortEntries(QStringList& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

// A missing file reads as an empty list; std::nullopt can only come from quotedfile::read on a
// file that exists.
std::optional<QStringList> read(const QString& path) {
    if (!QFileInfo::exists(path))
        return QStringList();
    return quotedfile::read(path);
}

bool write(const QString& path, const QStringList& entries) {
    return quotedfile::write(path, entries);
}

} // namespace pricelist
