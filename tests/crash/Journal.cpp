// SPDX-License-Identifier: GPL-3.0-or-later

#include "Journal.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

JournalWriter::JournalWriter(const QString& path) {
    // Opens the file append-only and creates it readable by the owner alone. Lines from successive
    // runs of the writer are added after the earlier ones.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                  0600);
    if (m_fd < 0) {
        std::perror("journal");
        // Without a journal the checker has nothing to compare against, so the process stops at
        // once with status 3.
        std::exit(3);
    }
}

JournalWriter::~JournalWriter() {
    ::close(m_fd);
}

// The line end is added here, so readJournal treats a record as complete only once its newline is
// in the file.
void JournalWriter::append(const QByteArray& line) {
    const QByteArray bytes = line + '\n';
    qsizetype done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop continues from where it stopped. A
        // signal interruption is retried; an error or zero bytes ends the process.
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::perror("journal");
            std::exit(3);
        }
        done += n;
    }
}

void JournalWriter::changing(qint64 tx, const QString& kind, const QJsonArray& changes) {
    // Compact JSON holds no raw newline, so each record stays on a single journal line.
    append(QJsonDocument(QJsonObject{{"tx", tx}, {"kind", kind}, {"changes", changes}})
               .toJson(QJsonDocument::Compact));
}

void JournalWriter::committed(qint64 tx) {
    append(
        QJsonDocument(QJsonObject{{"tx", tx}, {"committed", true}}).toJson(QJsonDocument::Compact));
}

QList<JournalEntry> readJournal(const QString& path) {
    QFile file(path);
    QList<JournalEntry> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The piece after the last line end is a line cut short, or nothing.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QJsonObject record = QJsonDocument::fromJson(lines[i]).object();
        const qint64 tx = record.value(u"tx").toInteger();
        // A commit record marks only the latest entry and only when its tx matches; otherwise it
        // is ignored.
        if (record.value(u"committed").toBool()) {
            if (!entries.isEmpty() && entries.last().tx == tx)
                entries.last().committed = true;
        } else {
            entries.append(
                {tx, record.value(u"kind").toString(), record.value(u"changes").toArray(), false});
        }
    }
    return entries;
}
