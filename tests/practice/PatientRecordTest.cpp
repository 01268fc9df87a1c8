// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/PatientRecord.h"

#include "common/TextLines.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "support/LedgerRows.h"
#include "support/TempDatabase.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The patient record on a practice of two cards, 3 ROSSI Mario and 4 BIANCHI Anna, with views
// simulated as what a bound window does: hand its typed edits over when the row is written.
class PatientRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        insertCard(t.db(), 3, "ROSSI", {"Nome"}, {"Mario"});
        insertCard(t.db(), 4, "BIANCHI", {"Nome"}, {"Anna"});
        record.open();
        ASSERT_TRUE(record.moveTo(3));
    }
    // A view with one box bound to `column`, in which `typed` was typed.
    void typeInView(const QString& column, const QString& typed) {
        QObject::connect(
            &record.rows(), &Recordset::aboutToWrite, &record,
            [this, column, typed] { record.rows().setValue(column, typed); },
            Qt::SingleShotConnection);
    }
    QVariant stored(const QString& column, qint64 id) {
        return t.db().scalar(QStringLiteral("SELECT \"%1\" FROM Pazienti WHERE ID = ?").arg(column),
                             {id});
    }

    TempDatabase t;
    PatientRecord record{[this] { return t.path(); }};
};

TEST_F(PatientRecordTest, EditsFromTwoViewsAreOneRowWrittenOnce) {
    typeInView("Indirizzo", "Via Roma 1");
    typeInView("remember", "allergico");
    const QVariant before = stored("Nome", 3);
    ASSERT_TRUE(record.moveTo(4));
    EXPECT_EQ(stored("Indirizzo", 3).toString(), "Via Roma 1");
    EXPECT_EQ(stored("remember", 3).toString(), "allergico");
    EXPECT_EQ(stored("Nome", 3), before);
    EXPECT_EQ(record.idInHand(), 4);
    EXPECT_FALSE(record.rows().hasPendingEdits());
}

TEST_F(PatientRecordTest, AChangeMadeElsewhereMeanwhileIsRefusedByColumnTheOthersStored) {
    t.db().exec("UPDATE Pazienti SET Nome = 'Marco' WHERE ID = 3");
    typeInView("Nome", "Mariolino");
    typeInView("Indirizzo", "Via Roma 1");
    try {
        record.rows().update();
        FAIL() << "the name changed elsewhere is not overwritten";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.code(), StoreErrorCode::ChangedElsewhere);
        ASSERT_EQ(error.refused().size(), 1);
        EXPECT_EQ(error.refused()[0].column, "Nome");
        EXPECT_EQ(error.refused()[0].value, "Mariolino");
    }
    EXPECT_EQ(stored("Nome", 3).toString(), "Marco");
    EXPECT_EQ(stored("Indirizzo", 3).toString(), "Via Roma 1");
    EXPECT_EQ(record.rows().text("Nome"), "Marco") << "the row is shown as stored";
}

// An operation on a card not in hand goes straight into its row: the record stays where it is
// with what was typed, and no view hears of it.
TEST_F(PatientRecordTest, OperationsOnACardNotInHandLeaveTheRecordAlone) {
    QSignalSpy changed(&record, &PatientRecord::columnsChanged);
    QSignalSpy moved(&record.rows(), &Recordset::currentChanged);
    record.rows().setValue("Indirizzo", "Via Roma 1");
    const struct {
        const char* what;
        std::function<bool()> run;
        const char* column;
        const char* plain;
    } cases[] = {
        {"a clinical note", [&] { return record.addNote(4, "nota"); }, "remember", "nota"},
        {"a tooth's entry", [&] { return record.putToothEntry(4, "16", "Fatto: otturazione"); },
         "16", "Fatto: otturazione\n"},
        {"a chart note", [&] { return record.addChartNote(4, "ponte"); }, "Odontotecnici", "ponte"},
        {"the estimate's log", [&] { return record.logToEstimate(4, "stampato"); }, "abitviz",
         "stampato"},
        {"a card column",
         [&] {
             record.writeColumn(4, "motiv", "Concluso");
             return true;
         },
         "motiv", "Concluso"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.run());
        EXPECT_EQ(textlines::plainText(stored(c.column, 4).toString()), c.plain);
    }
    EXPECT_FALSE(record.addNote(99, "nessuno")) << "no card, nothing added";
    EXPECT_FALSE(record.putToothEntry(4, "19", "nessun dente"));
    EXPECT_EQ(record.idInHand(), 3);
    EXPECT_EQ(record.rows().text("Indirizzo"), "Via Roma 1") << "still pending";
    EXPECT_TRUE(stored("Indirizzo", 3).isNull());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(moved.count(), 0);
}

// On the card in hand an operation stores its column at once and names it, so the views show
// it; what was typed in other boxes stays pending.
TEST_F(PatientRecordTest, OperationsOnTheCardInHandAreStoredAndAnnouncedByColumn) {
    QSignalSpy changed(&record, &PatientRecord::columnsChanged);
    typeInView("Indirizzo", "Via Roma 1");
    EXPECT_TRUE(record.addNote(3, "prima"));
    EXPECT_TRUE(record.addNote(3, "seconda"));
    EXPECT_TRUE(record.tickEndOfCycle(3));
    record.writeColumn(3, "Data richiamo", "05/03/2027");
    ASSERT_EQ(changed.count(), 4);
    EXPECT_EQ(changed[0][0].toStringList(), QStringList{"remember"});
    EXPECT_EQ(changed[2][0].toStringList(), QStringList{"trattamparodontale"});
    EXPECT_EQ(changed[3][0].toStringList(), QStringList{"Data richiamo"});
    EXPECT_EQ(textlines::plainText(stored("remember", 3).toString()), "prima\nseconda");
    EXPECT_EQ(record.notesOf(3), "prima\nseconda");
    EXPECT_EQ(stored("trattamparodontale", 3).toInt(), 1);
    EXPECT_EQ(stored("Data richiamo", 3).toString(), "05/03/2027");
    EXPECT_TRUE(stored("Indirizzo", 3).isNull()) << "a view's edit stays pending";
    EXPECT_EQ(record.rows().text("Indirizzo"), "Via Roma 1");

    // The attention flag as typed in a view counts before it is stored.
    EXPECT_FALSE(record.attentionNeeded(3));
    typeInView("semaforoSI", "Sì");
    EXPECT_TRUE(record.attentionNeeded(3));
    EXPECT_FALSE(record.attentionNeeded(4));
}

} // namespace
