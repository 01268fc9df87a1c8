// SPDX-License-Identifier: GPL-3.0-or-later

// Opening a database file of any content: the store either refuses it with one of its errors or
// opens it, and then reads the settings, the first and last card and ledger row as the screens do
// (a damaged part may still be reported then, as a store error). Every run starts from an empty
// folder and leaves nothing open.
#include "FuzzCheck.h"
#include "store/Database.h"
#include "store/Recordset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void readEnds(const QString& path, const QString& source) {
    Recordset records;
    records.setDatabaseName(path);
    records.setRecordSource(source);
    records.refresh();
    for (int pass = 0; pass < 2 && records.recordCount() > 0; ++pass) {
        if (pass == 1)
            records.moveLast();
        for (const QString& column : records.columnNames())
            (void)records.text(column);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Corvella.mdb"));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    try {
        const std::shared_ptr<Database> db = Database::open(path);
        (void)db->scalar(QStringLiteral("SELECT numeroprogr FROM Setup"));
        readEnds(path, QStringLiteral("Pazienti"));
        readEnds(path, QStringLiteral("Fatti"));
        readEnds(path, QStringLiteral("FattiQuery"));
    } catch (const StoreError&) {
        // A refusal with a reason is the expected outcome for most inputs.
    }
    // The copy made before an upgrade, the journal and the shared memory file go too.
    QDir dir(folder.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        FUZZ_CHECK(dir.remove(name));
    return 0;
}
