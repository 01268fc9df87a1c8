// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/QuotedLineFile.h"

#include "common/Cp1252.h"
#include "common/OwnerOnly.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quotedfile {

// An item with a closing quote keeps its blanks and any commas inside the quotes; unquoted items
// are trimmed.
QStringList parse(const QByteArray& content) {
    const QString text = cp1252::decode(content);
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto isLineEnd = [](QChar c) { return c == u'\r' || c == u'\n'; };
    while (i < n) {
        // Blanks and line ends between items separate them and carry nothing.
        while (i < n && (text[i] == u' ' || text[i] == u'\t' || isLineEnd(text[i])))
            ++i;
        if (i >= n)
            break;
        if (text[i] == u'"') {
            // Without a closing quote the item runs to the end of the text: content "abc with no
            // second quote gives the single item abc.
            const qsizetype close = text.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            items << text.mid(i + 1, end - i - 1);
            // When no closing quote was found, i becomes n + 1; every later test checks i < n, so
            // the outer loop then ends.
            i = end + 1;
            // Skip what follows the closing quote up to and including the comma or line end.
            while (i < n && text[i] != u',' && !isLineEnd(text[i]))
                ++i;
            // Whatever stands between the closing quote and the comma is dropped: "a" x,b yields
            // the items a and b.
            if (i < n && text[i] == u',')
                ++i;
        } else {
            qsizetype end = i;
            while (end < n && text[end] != u',' && !isLineEnd(text[end]))
                ++end;
            // An empty unquoted item is kept: a,,b yields a, an empty item and b, while a trailing
            // comma as in a, adds nothing, since i then reaches n.
            items << text.mid(i, end - i).trimmed();
            i = end < n && text[end] == u',' ? end + 1 : end;
        }
    }
    return items;
}

QByteArray format(const QStringList& items) {
    QByteArray bytes;
    for (QString item : items) {
        // With these replacements, parse(format(items)) gives back the same list whenever no item
        // held a quote, CR or LF, because each item is quoted whole and its blanks and commas
        // survive.
        item.replace(u'"', u'\'').replace(u'\r', u' ').replace(u'\n', u' ');
        bytes += '"';
        bytes += cp1252::encode(item);
        bytes += "\"\r\n";
    }
    return bytes;
}

std::optional<QStringList> read(const QString& path) {
    if (const std::optional<QByteArray> content = readBytes(path))
        return parse(*content);
    return std::nullopt;
}

std::optional<QByteArray> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool looksLikeText(const QByteArray& content) {
    for (const char c : content) {
        const auto byte = static_cast<unsigned char>(c);
        // Below 0x20 only tab, CR and LF are accepted; DEL is refused as well.
        const bool control =
            (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7f;
        const bool undefined =
            byte == 0x81 || byte == 0x8d || byte == 0x8f || byte == 0x90 || byte == 0x9d;
        // One bad byte anywhere refuses the whole content; empty content passes.
        if (control || undefined)
            return false;
    }
    return true;
}

bool write(const QString& path, const QStringList& items, QString* error) {
    return writeBytes(path, format(items), error);
}

bool writeBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // A file replaced keeps its permissions (the temporary file takes them); a new one is made
    // owner-only before anything is written into it.
    const bool isNew = !QFileInfo::exists(path);
    // The steps short-circuit in order: the temporary file is opened, a new file's permissions are
    // set before any byte goes in, and commit replaces the target only after the write succeeded.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         (!isNew || file.setPermissions(owneronly::kFile)) &&
                         file.write(bytes) >= 0 && file.commit();
    if (!written) {
        if (error)
            *error = file.errorString();
        // Cancelling drops the temporary file, so the target keeps its old content.
        file.cancelWriting();
    }
    return written;
}

bool createIfMissing(const QString& path) {
    if (QFileInfo::exists(path))
        return true;
    // An empty list formats to zero bytes, so the new file is created empty.
    return write(path, {});
}

} // namespace quotedfile
