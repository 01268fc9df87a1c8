// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

// The writer's own record of its transactions, which the checker trusts. Before a transaction
// commits, the writer appends what it changes; after the commit returns, that it committed. So a
// transaction may be in the database without its "committed" line, never the other way round.
//
// The writer dies by SIGKILL, not by a power cut: a line whose write() returned is in the
// kernel's cache and the checker reads it after the writer is gone, so no fsync is needed. A last
// line cut short (no line end) counts as never written.
class JournalWriter {
public:
    explicit JournalWriter(const QString& path);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void changing(qint64 tx, const QString& kind, const QJsonArray& changes);
    void committed(qint64 tx);

private:
    void append(const QByteArray& line);
    int m_fd = -1;
};

struct JournalEntry {
    qint64 tx = 0;
    QString kind; // what the transaction does, for the figures
    QJsonArray changes;
    bool committed = false;
};

// The transactions of a journal in order; a missing file holds none.
QList<JournalEntry> readJournal(const QString& path);
