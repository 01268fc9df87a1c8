// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Recordset.h"
#include "common/ItalianFormats.h"
#include "practice/Ledger.h"
#include "support/TempDatabase.h"

#include "support/Printers.h"
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class RecordsetTest : public ::testing::Test {
protected:
    // A source on the test database, opened.
    std::unique_ptr<Recordset> open(const QString& source, const QVariantList& params = {}) {
        auto rs = std::make_unique<Recordset>();
        rs->setDatabaseName(t.path());
        rs->setRecordSource(source, params);
        rs->refresh();
        return rs;
    }
    qint64 addCard(const QString& surname, const QString& name = "Anna") {
        auto rs = open("Pazienti");
        const qint64 id = rs->addNew();
        rs->setValue("cognome", surname);
        rs->setValue("Nome", name);
        rs->update();
        return id;
    }
    int count(const QString& table) {
        return t.db().scalar("SELECT COUNT(*) FROM " + table).toInt();
    }
    TempDatabase t;
};

TEST_F(RecordsetTest, MovesAndEnds) {
    auto cards = open("Pazienti");
    EXPECT_EQ(cards->recordCount(), 2);
    EXPECT_FALSE(cards->bof());
    EXPECT_EQ(cards->id(), 1);
    cards->moveNext();
    EXPECT_EQ(cards->id(), 2);
    cards->moveNext();
    EXPECT_TRUE(cards->eof());
    EXPECT_FALSE(cards->hasCurrent());
    EXPECT_THROW(cards->id(), StoreError);
    cards->movePrevious();
    EXPECT_EQ(cards->id(), 2);
    cards->moveFirst();
    cards->movePrevious();
    EXPECT_TRUE(cards->bof());
    cards->moveLast();
    EXPECT_EQ(cards->id(), 2);

    auto ledger = open("Fatti");
    EXPECT_EQ(ledger->recordCount(), 0);
    EXPECT_TRUE(ledger->eof());
    EXPECT_TRUE(ledger->bof());
    EXPECT_THROW(ledger->edit(), StoreError);
    EXPECT_THROW(ledger->deleteCurrent(), StoreError);
    EXPECT_THROW(ledger->setValue("Nome", "x"), StoreError);
}

TEST_F(RecordsetTest, ColumnNamesIgnoreCaseAndNullsReadEmpty) {
    auto cards = open("Pazienti");
    EXPECT_EQ(cards->text("COGNOME"), cards->text("cognome"));
    EXPECT_EQ(cards->text("indirIZZO"), cards->text("Indirizzo"));
    EXPECT_EQ(cards->text("Telefono"), "");
    EXPECT_FALSE(cards->value("Data richiamo").isValid());
    EXPECT_FALSE(cards->flag("microd"));
    EXPECT_THROW(cards->value("nessuna"), StoreError);
}

TEST_F(RecordsetTest, SeekByPrimaryKeyAndPatientCode) {
    auto cards = open("Pazienti");
    EXPECT_TRUE(cards->seek(Recordset::Index::PrimaryKey, "   2"));
    EXPECT_EQ(cards->id(), 2);
    EXPECT_TRUE(cards->seek(Recordset::Index::PrimaryKey, 1));
    EXPECT_EQ(cards->id(), 1);
    EXPECT_FALSE(cards->seek(Recordset::Index::PrimaryKey, 99));
    EXPECT_FALSE(cards->hasCurrent());
    EXPECT_FALSE(cards->seek(Recordset::Index::PrimaryKey, "abc"));

    t.addLedgerRow("2", "01/02/2026", "10");
    const qint64 first = t.addLedgerRow("1", "02/02/2026", "20");
    t.addLedgerRow("1", "03/02/2026", "30");
    auto ledger = open("Fatti");
    EXPECT_TRUE(ledger->seek(Recordset::Index::CodicePaziente, " 1"));
    EXPECT_EQ(ledger->id(), first);
    EXPECT_FALSE(ledger->seek(Recordset::Index::CodicePaziente, 7));
    EXPECT_FALSE(ledger->hasCurrent());
}

TEST_F(RecordsetTest, FindFirstBindsItsValues) {
    addCard("D'Angelo", "Luca");
    auto cards = open("Pazienti");
    EXPECT_TRUE(cards->findFirst("cognome = ?", {"D'Angelo"}));
    EXPECT_EQ(cards->text("Nome"), "Luca");
    EXPECT_TRUE(cards->findFirst("it_like(?, cognome)", {"*'ang*"}));
    EXPECT_EQ(cards->text("cognome"), "D'Angelo");
    EXPECT_FALSE(cards->findFirst("cognome = ?", {"x' OR '1'='1"}));
    EXPECT_FALSE(cards->hasCurrent());
}

TEST_F(RecordsetTest, AddNewReservesTheIdAndStoresOnlyOnWrite) {
    auto cards = open("Pazienti");
    const qint64 id = cards->addNew();
    EXPECT_EQ(id, 3);
    EXPECT_EQ(cards->id(), 3);
    EXPECT_TRUE(cards->isAdding());
    EXPECT_EQ(count("Pazienti"), 2);
    cards->cancelUpdate();
    EXPECT_EQ(count("Pazienti"), 2);
    EXPECT_EQ(cards->id(), 1) << "cancelling returns to the row that was current";

    const qint64 next = cards->addNew();
    EXPECT_EQ(next, 4) << "a number once given is never reused";
    cards->setValue("cognome", "Verdi");
    cards->update();
    EXPECT_EQ(cards->id(), 4) << "the written row stays current";
    EXPECT_EQ(cards->lastModified(), 4);
    EXPECT_EQ(cards->recordCount(), 3);
    EXPECT_EQ(t.db().scalar("SELECT cognome FROM Pazienti WHERE ID = 4").toString(), "Verdi");
}

TEST_F(RecordsetTest, PendingEditsAreWrittenBeforeEveryMove) {
    auto cards = open("Pazienti");
    QSignalSpy writes(cards.get(), &Recordset::aboutToWrite);
    cards->setValue("cognome", "NUOVO");
    EXPECT_EQ(cards->text("cognome"), "NUOVO") << "a pending edit reads back";
    EXPECT_EQ(t.db().scalar("SELECT cognome FROM Pazienti WHERE ID = 1").toString(), "ESEMPIO");
    cards->moveNext();
    EXPECT_GE(writes.count(), 1);
    EXPECT_EQ(t.db().scalar("SELECT cognome FROM Pazienti WHERE ID = 1").toString(), "NUOVO");

    cards->setValue("Nome", "Altro");
    cards->refresh();
    EXPECT_EQ(t.db().scalar("SELECT Nome FROM Pazienti WHERE ID = 2").toString(), "Altro");

    cards->moveLast();
    cards->setValue("Indirizzo", "Via Roma 1");
    cards->close();
    EXPECT_EQ(t.db().scalar("SELECT Indirizzo FROM Pazienti WHERE ID = 2").toString(),
              "Via Roma 1");
}

TEST_F(RecordsetTest, AValueThatDoesNotFitStopsTheMoveAndWritesNothing) {
    auto cards = open("Pazienti");
    cards->setValue("cognome", "CAMBIATO");
    cards->setValue("Data di nascita", "non una data");
    try {
        cards->moveNext();
        ADD_FAILURE() << "the move went through";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::PendingEditsNotWritable);
    }
    EXPECT_EQ(cards->id(), 1) << "the cursor stays";
    EXPECT_EQ(t.db().scalar("SELECT cognome FROM Pazienti WHERE ID = 1").toString(), "ESEMPIO");
    cards->cancelUpdate();
    cards->moveNext();
    EXPECT_EQ(cards->id(), 2);
}

TEST_F(RecordsetTest, DatesAmountsAndFlagsKeepTheirKind) {
    auto cards = open("Pazienti");
    cards->setValue("Data di nascita", "3 1 90");
    cards->setValue("microd", true);
    cards->update();
    EXPECT_EQ(cards->text("Data di nascita"), "03/01/1990");
    EXPECT_EQ(cards->date("Data di nascita"), QDate(1990, 1, 3));
    EXPECT_TRUE(cards->flag("microd"));

    auto ledger = open("Fatti");
    ledger->addNew();
    ledger->setValue("Dovuto", "12.50");
    ledger->setValue("Pagato", "0.1");
    ledger->update();
    EXPECT_EQ(ledger->text("Dovuto"), "12.5");
    EXPECT_EQ(ledger->amount("Pagato"), Amount{1000});
    EXPECT_FALSE(ledger->amount("Fatturato").has_value()) << "never filled: empty";
    EXPECT_EQ(ledger->text("Fatturato"), "");

    // Once it holds a value, an amount or a date cannot go back to empty.
    for (const char* column : {"Dovuto", "Data"}) {
        if (QString(column) == "Data") {
            ledger->setValue("Data", "01/02/2026");
            ledger->update();
        }
        ledger->setValue(column, "");
        EXPECT_THROW(ledger->update(), StoreError) << column;
        ledger->cancelUpdate();
    }
    ledger->setValue("Dovuto", "12,50");
    EXPECT_THROW(ledger->update(), StoreError);
    ledger->cancelUpdate();
    EXPECT_EQ(ledger->text("Dovuto"), "12.5");
}

TEST_F(RecordsetTest, DeleteLeavesNoCurrentRowAndMoveNextGoesOn) {
    addCard("TERZO");
    auto cards = open("Pazienti");
    cards->moveNext();
    cards->deleteCurrent();
    EXPECT_FALSE(cards->hasCurrent());
    EXPECT_EQ(cards->recordCount(), 2);
    cards->moveNext();
    EXPECT_EQ(cards->text("cognome"), "TERZO");
    EXPECT_EQ(count("Pazienti"), 2);
}

TEST_F(RecordsetTest, AQuerySourceOfManyRowsSumsItsAmountsAndKeepsItsRowsInOrder) {
    // Rows kept in chunks of growing size: 300 rows cross several of their boundaries.
    {
        Transaction tx(t.db());
        for (int i = 1; i <= 300; ++i)
            t.db().exec("INSERT INTO Fatti (CodicePaziente, Dovuto, \"Prestazione eseguita\") "
                        "VALUES ('77', ?, ?)",
                        {i % 7 == 0 ? QVariant() : QVariant(qint64(i) * Amount::kScale),
                         QString("riga %1").arg(i)});
        tx.commit();
    }
    const QString sql = ledger::patientSelect("ID, Dovuto, \"Prestazione eseguita\"");
    auto rows = open(sql, {"77"});
    ASSERT_EQ(rows->recordCount(), 300);
    qint64 euro = 0;
    for (int i = 1; i <= 300; ++i)
        euro += i % 7 == 0 ? 0 : i;
    EXPECT_EQ(rows->sumOfAmounts(1), AmountSum(Amount::fromEuro(euro)));
    EXPECT_EQ(rows->textAt(6, 1), "") << "a NULL amount reads empty";

    // Deleting row 150 (the 151st) moves every later row up one.
    ASSERT_TRUE(rows->moveToId(rows->valueAt(150, 0).toLongLong()));
    rows->deleteCurrent();
    ASSERT_EQ(rows->recordCount(), 299);
    EXPECT_EQ(rows->textAt(149, 2), "riga 150");
    EXPECT_EQ(rows->textAt(150, 2), "riga 152");
    EXPECT_EQ(rows->textAt(298, 2), "riga 300");
    EXPECT_EQ(rows->valueAt(298, 1).value<Amount>(), Amount::fromEuro(300));
    EXPECT_EQ(rows->sumOfAmounts(1), AmountSum(Amount::fromEuro(euro - 151)));

    // A value that cannot be read as an amount leaves the sum to whoever can name its row.
    t.db().exec("UPDATE Fatti SET Dovuto = ? WHERE \"Prestazione eseguita\" = 'riga 200'",
                {qint64(Amount::kStoredLimit)});
    EXPECT_FALSE(open(sql, {"77"})->sumOfAmounts(1));
}

TEST_F(RecordsetTest, PeriodSelectionComparesDayNumbersAsNumbers) {
    const qint64 before = t.addLedgerRow("1", "18/05/1987", "1"); // day 9999
    const qint64 after = t.addLedgerRow("1", "19/05/1987", "2");  // day 10000
    t.addLedgerRow("1", "01/01/2005", "4");                       // day 16437
    t.db().exec("UPDATE Fatti SET DateDiffer = '' WHERE ID = ?", {after});
    const qint64 late = t.addLedgerRow("1", "20/05/1987", "8");
    t.db().exec("UPDATE Fatti SET DateDiffer = NULL WHERE ID = ?", {late});

    const QString sql = ledger::periodSelect("ID, Data, Dovuto");
    auto period = open(sql, {9000, 10500});
    ASSERT_EQ(period->recordCount(), 1) << "rows without a day number fall outside every period";
    EXPECT_EQ(period->id(), before);
    EXPECT_EQ(period->text("Data"), "18/05/1987");
    EXPECT_EQ(period->text("Dovuto"), "1");

    auto wide = open(sql, {0, 20000});
    EXPECT_EQ(wide->recordCount(), 2);
    auto modern = open(sql, {10000, 20000});
    ASSERT_EQ(modern->recordCount(), 1);
    EXPECT_EQ(modern->text("Dovuto"), "4");
}

TEST_F(RecordsetTest, QuerySourcesWriteBackToTheirTable) {
    auto list = open("IDFirst");
    EXPECT_EQ(list->recordCount(), 2);
    EXPECT_EQ(list->columnNames().first(), "ID");
    list->setValue("PHone", "06 123456");
    list->moveNext();
    EXPECT_EQ(t.db().scalar("SELECT PHone FROM Pazienti WHERE ID = 1").toString(), "06 123456");
    list->moveFirst();
    EXPECT_EQ(list->text("phone"), "06 123456");

    auto selection =
        open("SELECT * FROM Pazienti WHERE it_like(?, CELLULARE) ORDER BY ID DESC", {"*0000002*"});
    ASSERT_EQ(selection->recordCount(), 1);
    EXPECT_EQ(selection->id(), 2);
    const qint64 added = selection->addNew();
    selection->setValue("cognome", "AGGIUNTO");
    selection->update();
    EXPECT_EQ(t.db().scalar("SELECT cognome FROM Pazienti WHERE ID = ?", {added}).toString(),
              "AGGIUNTO");
    selection->deleteCurrent();
    EXPECT_EQ(count("Pazienti"), 2);
}

TEST_F(RecordsetTest, PicturesAreReadWhenAskedForAndOneColumnCanBeStoredAtOnce) {
    const QByteArray picture = QByteArray::fromHex("ffd8ffe000104a464946");
    t.db().exec("UPDATE Pazienti SET Foto6 = ? WHERE ID = 2", {picture});
    auto cards = open("Pazienti");
    ASSERT_TRUE(cards->seek(Recordset::Index::PrimaryKey, 2));
    EXPECT_EQ(cards->value("Foto6").toByteArray(), picture);
    EXPECT_FALSE(cards->value("Foto2").isValid());

    cards->setValue("Nome", "in attesa");
    cards->writeNow("Foto2", picture);
    cards->writeNow("remember", "una nota");
    EXPECT_EQ(t.db().scalar("SELECT Foto2 FROM Pazienti WHERE ID = 2").toByteArray(), picture);
    EXPECT_EQ(cards->text("remember"), "una nota");
    EXPECT_EQ(t.db().scalar("SELECT Nome FROM Pazienti WHERE ID = 2").toString(), "Scheda")
        << "other pending edits stay pending";
    EXPECT_TRUE(cards->hasPendingEdits());
    cards->cancelUpdate();
    EXPECT_EQ(cards->text("remember"), "una nota") << "what was stored at once stays";
    cards->writeNow("Foto2", QVariant());
    EXPECT_TRUE(t.db().scalar("SELECT Foto2 FROM Pazienti WHERE ID = 2").isNull());
}

TEST_F(RecordsetTest, ASaveStoresTheColumnsNobodyChangedMeanwhile) {
    // Another workstation (here another source) stores the row after this source read it.
    const struct {
        const char* source;
        qint64 id;
    } cases[] = {{"Pazienti", 1}, {"SELECT * FROM Pazienti WHERE ID > ?", 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.source);
        auto mine = open(k.source, {0});
        ASSERT_TRUE(mine->moveToId(k.id));
        auto other = open("Pazienti");
        ASSERT_TRUE(other->moveToId(k.id));
        other->setValue("cognome", "ALTRO");
        other->setValue("PHone", "06 111");
        other->setValue("Indirizzo", QVariant());
        other->update();

        mine->setValue("cognome", "MIO");
        mine->setValue("PHone", "06 111"); // typed alike on both: nothing lost
        mine->setValue("Indirizzo", "Via Mia 1");
        mine->setValue("CELLULARE", "333 222");
        try {
            mine->update();
            ADD_FAILURE() << "stored over the other's edits";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.code(), StoreErrorCode::ChangedElsewhere);
            ASSERT_EQ(e.refused().size(), 2);
            EXPECT_EQ(e.refused()[0].column, "cognome");
            EXPECT_EQ(e.refused()[0].value, "MIO");
            EXPECT_EQ(e.refused()[1].column, "Indirizzo");
            EXPECT_EQ(e.refused()[1].value, "Via Mia 1");
        }
        const auto stored = [&](const char* column) {
            return t.db().scalar(QString("SELECT %1 FROM Pazienti WHERE ID = ?").arg(column),
                                 {k.id});
        };
        EXPECT_EQ(stored("cognome").toString(), "ALTRO");
        EXPECT_TRUE(stored("Indirizzo").isNull());
        EXPECT_EQ(stored("CELLULARE").toString(), "333 222")
            << "what nobody else changed is stored";
        EXPECT_FALSE(mine->hasPendingEdits());
        EXPECT_EQ(mine->text("cognome"), "ALTRO") << "the stored row is shown";
        EXPECT_EQ(mine->text("CELLULARE"), "333 222");

        // Typed again over what is shown now, the edit is stored.
        mine->setValue("cognome", "MIO");
        mine->update();
        EXPECT_EQ(stored("cognome").toString(), "MIO");
    }
}

TEST_F(RecordsetTest, AColumnStoredAtOnceOverAnotherWorkstationsEditIsRefusedAlone) {
    auto mine = open("Pazienti");
    ASSERT_TRUE(mine->moveToId(2));
    auto other = open("Pazienti");
    ASSERT_TRUE(other->moveToId(2));
    other->writeNow("Appunti", "dell'altra postazione");

    mine->setValue("Nome", "in attesa");
    try {
        mine->writeNow("Appunti", "mia nota");
        ADD_FAILURE() << "stored over the other's note";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::ChangedElsewhere);
        ASSERT_EQ(e.refused().size(), 1);
        EXPECT_EQ(e.refused()[0].column, "Appunti");
        EXPECT_EQ(e.refused()[0].value, "mia nota");
    }
    EXPECT_EQ(mine->text("Appunti"), "dell'altra postazione");
    EXPECT_EQ(mine->text("Nome"), "in attesa") << "the other pending edits stay pending";
    mine->update();
    EXPECT_EQ(t.db().scalar("SELECT Nome FROM Pazienti WHERE ID = 2").toString(), "in attesa");
    EXPECT_EQ(t.db().scalar("SELECT Appunti FROM Pazienti WHERE ID = 2").toString(),
              "dell'altra postazione");
}

TEST_F(RecordsetTest, CurrentChangedTellsBoundWidgetsToRefill) {
    auto cards = open("Pazienti");
    QSignalSpy changes(cards.get(), &Recordset::currentChanged);
    cards->moveNext();
    cards->seek(Recordset::Index::PrimaryKey, 1);
    cards->addNew();
    cards->cancelUpdate();
    EXPECT_EQ(changes.count(), 4);
}

} // namespace

namespace {

TEST_F(RecordsetTest, ASourceWithoutIdCannotWrite) {
    addCard("ROSSI");
    auto rs = open("SELECT cognome, Nome FROM Pazienti ORDER BY cognome");
    ASSERT_TRUE(rs->hasCurrent());
    EXPECT_FALSE(rs->isWritable());
    auto code = [](auto&& f) {
        try {
            f();
        } catch (const StoreError& e) {
            return e.code();
        }
        return StoreErrorCode::Sql;
    };
    EXPECT_EQ(code([&] { rs->setValue("cognome", "BIANCHI"); }), StoreErrorCode::ReadOnlySource);
    EXPECT_EQ(code([&] { rs->deleteCurrent(); }), StoreErrorCode::ReadOnlySource);
    EXPECT_EQ(code([&] { rs->addNew(); }), StoreErrorCode::ReadOnlySource);
    EXPECT_EQ(t.db().scalar("SELECT COUNT(*) FROM Pazienti WHERE cognome = 'BIANCHI'").toInt(), 0);
    EXPECT_EQ(count("Pazienti"), 3) << "no row was written or deleted by position";
    rs->update(); // nothing pending: a plain success
}

TEST_F(RecordsetTest, WritingARowDeletedThroughAnotherSourceFails) {
    const qint64 id = addCard("ROSSI");
    auto shown = open("Pazienti");
    ASSERT_TRUE(shown->moveToId(id));
    auto other = open("Pazienti");
    ASSERT_TRUE(other->moveToId(id));
    other->deleteCurrent();

    shown->setValue("Nome", "Lucia");
    try {
        shown->update();
        FAIL() << "an update that changed no row reported success";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::RowMissing);
    }
    EXPECT_EQ(count("Pazienti"), 2);
    shown->cancelUpdate();
    try {
        shown->deleteCurrent();
        FAIL() << "a delete that removed no row reported success";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.code(), StoreErrorCode::RowMissing);
    }
}

TEST_F(RecordsetTest, PointingAnOpenSourceAtAnotherDatabaseClosesItFirst) {
    TempDatabase second;
    second.db().exec("UPDATE Pazienti SET cognome = 'ALTRO' WHERE ID = 1");
    auto rs = open("Pazienti");
    rs->setValue("Indirizzo", "Via Vecchia 1");
    rs->setDatabaseName(second.path());
    EXPECT_FALSE(rs->isOpen());
    EXPECT_EQ(t.db().scalar("SELECT Indirizzo FROM Pazienti WHERE ID = 1").toString(),
              "Via Vecchia 1")
        << "pending edits go to the file they were read from";
    EXPECT_THROW(rs->moveNext(), StoreError) << "a closed source refuses moves, never crashes";
    rs->refresh();
    EXPECT_EQ(rs->text("cognome"), "ALTRO");
    EXPECT_NE(second.db().scalar("SELECT Indirizzo FROM Pazienti WHERE ID = 1").toString(),
              "Via Vecchia 1");
}

TEST_F(RecordsetTest, OnlyLedgerDatesAndAmountsStayFilled) {
    const qint64 row = t.addLedgerRow("3", "10/01/2026", "100");
    auto ledger = open("Fatti");
    ASSERT_TRUE(ledger->moveToId(row));
    for (const char* column : {"Data", "Dovuto"}) {
        ledger->setValue(column, "");
        EXPECT_THROW(ledger->update(), StoreError) << column;
        ledger->cancelUpdate();
    }
    auto cards = open("Pazienti");
    cards->setValue("Data di nascita", "");
    cards->setValue("Data tracciato", "");
    cards->update();
    EXPECT_TRUE(t.db().scalar("SELECT \"Data di nascita\" FROM Pazienti WHERE ID = 1").isNull());
}

} // namespace
