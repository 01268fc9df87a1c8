// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/CsvFile.h"

#include "common/Cp1252.h"

#include <QFile>
#include <QStringDecoder>
#include <csv.h>

namespace csv {

namespace {

// The order settles ties in guessSeparator: an earlier separator is kept when a later one has the
// same score and column count.
constexpr char kSeparators[] = {';', ',', '\t'};
// How much of the file, and how many rows, the separator is guessed from.
constexpr qsizetype kSampleBytes = 64 * 1024;
constexpr int kSampleRows = 20;
// The size of each piece handed to libcsv and to the UTF-8 check, and so the step at which
// progress is reported.
constexpr qsizetype kChunk = 1024 * 1024;

// Blanks around fields are data: a tab may be the separator, and the caller trims.
int noBlanks(unsigned char) {
    // libcsv asks this about each character; answering 0 for every one means it strips nothing
    // around fields.
    return 0;
}

// The rows libcsv reports, each a list of raw fields; stops taking rows past `maxRows`.
struct Collector {
    int maxRows;
    QList<QByteArray> fields;
    QList<QList<QByteArray>> rows;
    QList<int> rowNumbers;
    // Counts every record libcsv ends, kept or not; a kept row's number is this count at the
    // moment it ends.
    int recordsSeen = 0;
    bool tooMany = false;

    static void field(void* data, size_t length, void* self) {
        auto* c = static_cast<Collector*>(self);
        c->fields.append(QByteArray(static_cast<const char*>(data), qsizetype(length)));
    }
    static void rowEnd(int, void* self) {
        auto* c = static_cast<Collector*>(self);
        ++c->recordsSeen;
        // Once maxRows rows are kept, later rows are counted but dropped and only flag tooMany, so
        // memory stays bounded.
        if (c->rows.size() >= c->maxRows) {
            c->tooMany = true;
            c->fields.clear();
            return;
        }
        c->rows.append(std::move(c->fields));
        c->rowNumbers.append(c->recordsSeen);
        c->fields.clear();
    }
};

struct Parser {
    csv_parser parser{};
    explicit Parser(char separator) {
        // Strict, as spreadsheets write: a quote inside an unquoted cell, text after a closing
        // quote, or a quote never closed is an error, never a guess.
        csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
        csv_set_delim(&parser, static_cast<unsigned char>(separator));
        csv_set_space_func(&parser, noBlanks);
    }
    // csv_free releases the parser's buffers, which is why copying is deleted: two copies would
    // free them twice.
    ~Parser() { csv_free(&parser); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    bool parse(const char* data, qsizetype length, Collector& into) {
        // csv_parse reports how many bytes it consumed; fewer than given means a strict-mode
        // error.
        return csv_parse(&parser, data, size_t(length), Collector::field, Collector::rowEnd,
                         &into) == size_t(length);
    }
    bool finish(Collector& into) {
        // csv_fini emits the last field and row when the data ends without a line break, and fails
        // on a quote left open.
        return csv_fini(&parser, Collector::field, Collector::rowEnd, &into) == 0;
    }
};

// The separator that splits the first rows into the same number of cells, more than one, the
// most rows doing so; among equals the one giving more cells. 0 when none splits the header.
char guessSeparator(QByteArrayView text) {
    const QByteArrayView sample = text.first(std::min(text.size(), kSampleBytes));
    const bool whole = sample.size() == text.size();
    char best = 0;
    int bestScore = 0;
    qsizetype bestColumns = 0;
    for (const char separator : kSeparators) {
        Collector rows{kSampleRows, {}, {}, {}};
        Parser parser(separator);
        parser.parse(sample.data(), sample.size(), rows);
        // Finished only when the sample is the whole text, since a sample cut mid-field would
        // otherwise read as an unclosed quote or a short last row.
        if (whole)
            parser.finish(rows);
        if (rows.rows.isEmpty() || rows.rows.first().size() < 2)
            continue;
        const qsizetype columns = rows.rows.first().size();
        // The score is how many sampled rows, the header included, have as many cells as the
        // header. For rows 'nome;città' and 'Rossi, Mario;Roma', ';' gives two cells each and
        // scores 2, while ',' leaves the header one cell and is skipped.
        int score = 0;
        for (const QList<QByteArray>& row : rows.rows)
            score += row.size() == columns;
        if (score > bestScore || (score == bestScore && columns > bestColumns)) {
            best = separator;
            bestScore = score;
            bestColumns = columns;
        }
    }
    return best;
}

bool isUtf8(QByteArrayView bytes) {
    // Stateless means the decoder carries nothing between pieces, which is why each piece must
    // start on a character's first byte; the decoded text is discarded and only the error flag
    // matters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoded in pieces, so a large file never needs a second whole copy as text.
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = std::min(bytes.size(), at + kChunk);
        // A piece ends before a character's continuation bytes, never inside one.
        while (end < bytes.size() && (uchar(bytes[end]) & 0xC0) == 0x80)
            ++end;
        (void)QString(decoder.decode(bytes.sliced(at, end - at)));
        if (decoder.hasError())
            return false;
        at = end;
    }
    return true;
}

QString tooLarge(qint64 size) {
    // Whole megabytes, rounded down: a 40.5 MB file reads as 40 against the limit of 32.
    return QStringLiteral("Il file è troppo grande (%1 MB): se ne leggono al massimo %2 MB.")
        .arg(size / (1024 * 1024))
        .arg(kMaxBytes / (1024 * 1024));
}

QString tooManyRows() {
    return QStringLiteral("Il file ha più di %1 righe: più delle schede che uno studio può "
                          "tenere.")
        .arg(kMaxRows);
}

} // namespace

ReadResult read(const QByteArray& bytes, const Progress& progress) {
    if (bytes.size() > kMaxBytes)
        return {std::nullopt, tooLarge(bytes.size())};
    QByteArrayView text(bytes);
    Encoding encoding = Encoding::Utf8;
    // A UTF-8 BOM settles the encoding, and the UTF-8 check below is skipped for such files.
    if (text.startsWith("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8WithBom;
        text = text.sliced(3);
    } else if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF")) {
        return {std::nullopt, QStringLiteral("Il file è in UTF-16: salvalo dal foglio di "
                                             "calcolo come CSV (UTF-8 o Windows).")};
    }
    // A file holding only blanks and line ends counts as empty.
    if (text.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("Il file è vuoto.")};
    if (text.contains('\0'))
        return {std::nullopt, QStringLiteral("Il file non è un testo CSV: contiene dati binari.")};
    // Any sequence that is not valid UTF-8 anywhere in the file makes the whole file be read as
    // Windows-1252.
    if (encoding == Encoding::Utf8 && !isUtf8(text))
        encoding = Encoding::Windows1252;

    const char separator = guessSeparator(text);
    if (separator == 0)
        return {std::nullopt,
                QStringLiteral("Il file ha una sola colonna: le colonne vanno separate da punto "
                               "e virgola, virgola o tabulazione.")};

    // One row over kMaxRows: the header plus 32,767 data rows fit, and a 32,769th row sets
    // tooMany.
    Collector collected{kMaxRows + 1, {}, {}, {}};
    Parser parser(separator);
    for (qsizetype at = 0; at < text.size(); at += kChunk) {
        const qsizetype length = std::min(kChunk, text.size() - at);
        // The row named is the record after the last one libcsv ended, counting the header as 1.
        if (!parser.parse(text.data() + at, length, collected))
            return {std::nullopt,
                    QStringLiteral("Virgolette fuori posto nella riga %1: un testo tra virgolette "
                                   "deve finire con le virgolette, seguite dal separatore o dalla "
                                   "fine della riga.")
                        .arg(collected.recordsSeen + 1)};
        if (collected.tooMany)
            return {std::nullopt, tooManyRows()};
        // Progress counts bytes after any BOM, so done reaches total exactly on the last piece.
        if (progress && !progress(at + length, text.size()))
            return {std::nullopt, QStringLiteral("Lettura interrotta.")};
    }
    if (!parser.finish(collected))
        return {std::nullopt,
                QStringLiteral("Virgolette non chiuse: il campo aperto nella riga %1 arriva "
                               "alla fine del file.")
                    .arg(collected.recordsSeen + 1)};
    // Checked again because finish can end one last row past the limit.
    if (collected.tooMany)
        return {std::nullopt, tooManyRows()};

    const auto decode = [encoding](const QByteArray& field) {
        return encoding == Encoding::Windows1252 ? cp1252::decode(field) : QString::fromUtf8(field);
    };
    Table table;
    table.separator = separator;
    table.encoding = encoding;
    // The header cells are trimmed here; data cells are left as read for the caller.
    for (const QByteArray& field : collected.rows.first())
        table.header << decode(field).trimmed();
    table.rows.reserve(collected.rows.size() - 1);
    for (qsizetype r = 1; r < collected.rows.size(); ++r) {
        QStringList cells;
        cells.reserve(collected.rows[r].size());
        for (const QByteArray& field : collected.rows[r])
            cells << decode(field);
        table.rows.append(std::move(cells));
        table.rowNumbers.append(collected.rowNumbers[r]);
    }
    return {std::move(table), {}};
}

ReadResult readFile(const QString& path, const Progress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("Impossibile aprire il file: ") + file.errorString()};
    // Refused by size before readAll, so an oversized file is never loaded; read checks the size
    // again for callers that pass bytes.
    if (file.size() > kMaxBytes)
        return {std::nullopt, tooLarge(file.size())};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, QStringLiteral("Impossibile leggere il file: ") + file.errorString()};
    return read(bytes, progress);
}

QByteArray italianSheet(const QList<QList<Cell>>& rows) {
    QByteArray out("\xEF\xBB\xBF");
    for (const QList<Cell>& row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += ';';
            QString text = row[c].text;
            // Only text cells are guarded: a typed -5 is written with a leading apostrophe, while
            // a value cell such as -12,50 stays a number.
            if (!row[c].isValue && !text.isEmpty() &&
                QStringLiteral("=+-@\t\r").contains(text.front()))
                text.prepend(QLatin1Char('\''));
            const QByteArray cell = text.toUtf8();
            if (!cell.contains(';') && !cell.contains('"') && !cell.contains('\n') &&
                !cell.contains('\r')) {
                out += cell;
                continue;
            }
            // Worst case for quoting: every byte a quote, doubled, plus the two enclosing quotes;
            // for a"b that gives 8 bytes of room for the 6 written. csv_write2 returns the length
            // written, and the buffer is cut to it.
            QByteArray quoted(cell.size() * 2 + 2, Qt::Uninitialized);
            quoted.truncate(
                qsizetype(csv_write2(quoted.data(), size_t(quoted.size()), cell.constData(),
                                     size_t(cell.size()), CSV_QUOTE)));
            out += quoted;
        }
        out += "\r\n";
    }
    return out;
}

QString separatorName(char separator) {
    switch (separator) {
    case ';':
        return QStringLiteral("punto e virgola");
    case ',':
        return QStringLiteral("virgola");
    case '\t':
        return QStringLiteral("tabulazione");
    default:
        // Any other separator is named by the character itself.
        return QString(QLatin1Char(separator));
    }
}

QString encodingName(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8WithBom:
        return QStringLiteral("UTF-8 con BOM");
    case Encoding::Windows1252:
        return QStringLiteral("Windows-1252");
    }
    return {};
}

} // namespace csv
