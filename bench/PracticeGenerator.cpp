// SPDX-License-Identifier: GPL-3.0-or-later

#include "PracticeGenerator.h"

#include "common/ItalianFormats.h"
#include "common/QuotedLineFile.h"
#include "practice/PatientFiles.h"
#include "practice/ProgramFiles.h"
#include "store/Database.h"
#include "store/ProgramFolder.h"
#include "store/Schema.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>

namespace {

// Surnames drawn for cards, addresses and agenda entries, and picked by patient code for ledger
// rows. A few carry accented letters or apostrophes.
const QStringList kSurnames = {
    "ROSSI",   "RUSSO",    "FERRARI",    "ESPOSITO",   "BIANCHI",    "ROMANO",   "COLOMBO",
    "RICCI",   "MARINO",   "GRECO",      "BRUNO",      "GALLO",      "CONTI",    "DE LUCA",
    "MANCINI", "COSTA",    "GIORDANO",   "RIZZO",      "LOMBARDI",   "MORETTI",  "BARBIERI",
    "FONTANA", "SANTORO",  "MARIANI",    "RINALDI",    "CARUSO",     "FERRARA",  "GALLI",
    "MARTINI", "LEONE",    "LONGO",      "GENTILE",    "MARTINELLI", "VITALE",   "LOMBARDO",
    "SERRA",   "COPPOLA",  "DE SANTIS",  "D'ANGELO",   "MARCHETTI",  "PARISI",   "VILLA",
    "CONTE",   "FERRO",    "FABBRI",     "BIANCO",     "MARINI",     "GRASSO",   "VALENTINI",
    "MESSINA", "SALA",     "DE ANGELIS", "GATTI",      "PELLEGRINI", "PALUMBO",  "SANNA",
    "FARINA",  "RIVA",     "MONTI",      "CATTANEO",   "MORELLI",    "AMATO",    "SILVESTRI",
    "MAZZA",   "TESTA",    "GRASSI",     "PELLEGRINO", "CARBONE",    "GIULIANI", "BENEDETTI",
    "BARONE",  "ROSSETTI", "CAPUTO",     "MONTANARI",  "GUERRA",     "PALMIERI", "BERNARDI",
    "MARTINO", "FIORE",    "DE ROSA",    "FERRETTI",   "BELLINI",    "BASILE",   "RIVA",
    "DONATI",  "PIRAS",    "VITALI",     "BATTAGLIA",  "SARTORI",    "NERI",     "COSTANTINI",
    "MILANI",  "PAGANO",   "RUGGIERO",   "SORRENTINO", "D'AMICO",    "ORLANDO",  "DAMICO",
    "NEGRI",   "PERRÀ",    "CANTÙ",      "NICOLÒ"};
// First names, used in the same ways as the surnames.
const QStringList kNames = {
    "Marco",  "Giuseppe", "Giovanni", "Antonio",   "Mario",    "Luigi",   "Francesco", "Alessandro",
    "Andrea", "Luca",     "Paolo",    "Stefano",   "Roberto",  "Davide",  "Matteo",    "Lorenzo",
    "Simone", "Federico", "Niccolò",  "Nicola",    "Maria",    "Anna",    "Giulia",    "Francesca",
    "Chiara", "Sara",     "Laura",    "Valentina", "Elena",    "Silvia",  "Alessia",   "Martina",
    "Paola",  "Federica", "Elisa",    "Roberta",   "Giovanna", "Rosa",    "Angela",    "Lucia",
    "Teresa", "Carla",    "Daniela",  "Cristina",  "Monica",   "Barbara", "Beatrice",  "Aurora",
    "Sofia",  "Emma",     "Greta",    "Noemi",     "Ilaria",   "Marta",   "Irene",     "Camilla"};
// Card status texts, one drawn into motiv for each inserted card.
const QStringList kStatuses = {"In corso",          "Concluso",      "Interrotto",
                               "Solo prima visita", "In debito",     "Controlli semestrali",
                               "Ortodonzia",        "Implantologia", "Da controllare",
                               "Azzerato",          "In attesa",     "Leggi note"};
// Treatment names shared by tooth works, ledger rows, the price list and the estimate.
const QStringList kTreatments = {"Otturazione",
                                 "Devitalizzazione",
                                 "Estrazione",
                                 "Ablazione tartaro",
                                 "Corona in ceramica",
                                 "Impianto",
                                 "Intarsio",
                                 "Sbiancamento",
                                 "Visita di controllo",
                                 "Radiografia endorale",
                                 "Ricostruzione",
                                 "Levigatura radicolare"};
// The description of a ledger row that ends a treatment cycle.
const QString kCycleEnd =
    QStringLiteral("        FINE CICLO   <>   FINE CICLO   <>   FINE CICLO   <>   FINE CICLO   ");

// A finished practice carries a mark with the generator's version and its size; a practice
// from another version of the generator is made again.
constexpr int kGeneratorVersion = 3;

// The marker file inside the program folder; only a run that got to its end writes it.
QString markerPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("bench-practice"));
}

void writeMarker(const QString& folder, const PracticeSize& size) {
    // Nine items in a fixed order: the generator and schema versions, then the seven size fields
    // in the order readMarker reads them back.
    quotedfile::write(markerPath(folder),
                      {QString::number(kGeneratorVersion), QString::number(schema::kVersion),
                       QString::number(size.cards), QString::number(size.ledgerRows),
                       QString::number(size.priceEntries), QString::number(size.agendaDays),
                       QString::number(size.firstYear), QString::number(size.pictureWidth),
                       QString::number(size.pictureHeight)});
}

// The size of the practice in the folder; nothing when it holds none of this generator's version
// and the program's schema version (an older one would be brought up to date, so changed, by the
// first benchmark that opens it).
std::optional<PracticeSize> readMarker(const QString& folder) {
    // A missing or unreadable marker gives an empty list, which fails the count check below.
    const QStringList items = quotedfile::read(markerPath(folder)).value_or(QStringList{});
    if (items.size() != 9 || items[0].toInt() != kGeneratorVersion ||
        items[1].toInt() != schema::kVersion)
        return std::nullopt;
    // Items 2 to 8 become the size fields in their written order; an item that is not a number
    // reads as 0.
    return PracticeSize{items[2].toInt(), items[3].toInt(), items[4].toInt(), items[5].toInt(),
                        items[6].toInt(), items[7].toInt(), items[8].toInt()};
}

// Builds one practice in a program folder from a size and a seed. Every random choice except the
// pictures' noise comes from m_random, so the helpers draw from one sequence in the order run()
// calls them.
class Generator {
public:
    Generator(const QString& folder, const PracticeSize& size, unsigned seed)
        : m_folder(folder)
        , m_size(size)
        , m_random(seed) {}

    void run() {
        m_folder.ensureExists();
        // The marker is removed first, so a run stopped part way leaves a folder without one,
        // which benchPractice refuses to reuse.
        QFile::remove(markerPath(m_folder.path()));
        // Nothing of an earlier, interrupted run stays to be taken in with the practice's files.
        QDir(m_folder.agdPath()).removeRecursively();
        QDir(m_folder.prvPath()).removeRecursively();
        const QString path = m_folder.defaultDatabasePath();
        // The old database and its WAL and shared-memory files are removed, so Database::create
        // starts with no file in place.
        QFile::remove(path);
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        {
            // The date passed here is the one cards() treats as today: 15 January, ten years after
            // firstYear.
            auto db = Database::create(path, QDate(m_size.firstYear + 10, 1, 15));
            {
                // Every row goes into one transaction, committed once after all four fillers have
                // run.
                Transaction tx(*db);
                cards(*db);
                ledger(*db);
                busyPatientRows(*db);
                richCard(*db);
                tx.commit();
            }
            // ANALYZE, run after the commit, gathers the planner's statistics on the filled
            // tables.
            db->exec(QStringLiteral("ANALYZE"));
        }
        // The text files come after the database scope has ended; estimate() opens the database
        // again to read a surname.
        priceList();
        agenda();
        estimate();
        // Written last, so a marker exists only beside a complete practice.
        writeMarker(m_folder.path(), m_size);
    }

private:
    // A uniform whole number from 0 to n - 1; n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    // Both ends are included: 1 to 3 January gives daysTo 2, so pick(3) adds 0, 1 or 2 days.
    QDate dateBetween(const QDate& from, const QDate& to) {
        return from.addDays(pick(int(from.daysTo(to)) + 1));
    }
    // Whole euros from lowEuro to highEuro, with .50 added three times in ten, giving "742" or
    // "742.50".
    QString amount(int lowEuro, int highEuro) {
        const int euro = lowEuro + pick(highEuro - lowEuro + 1);
        return chance(0.3) ? QStringLiteral("%1.50").arg(euro) : QString::number(euro);
    }

    void cards(Database& db) {
        const QStringList teeth = schema::toothColumns();
        const QDate today(m_size.firstYear + 10, 1, 15);
        Statement insert(db, "INSERT INTO Pazienti (ID, cognome, Nome, \"Data di nascita\", PHone, "
                             "CELLULARE, Indirizzo, \"Data tracciato\", MedicoOperatore, "
                             "\"Data richiamo\", motiv, spee, microd) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // This loop inserts card ids from 3, while the tooth pass below updates from id 1.
        for (int id = 3; id <= m_size.cards; ++id) {
            const QDate born = dateBetween(QDate(1930, 1, 1), QDate(2020, 12, 31));
            const QDate traced = dateBetween(QDate(1995, 1, 1), today);
            const bool archived = chance(0.05);
            const QString recall =
                chance(0.4) ? fmt::dateText(dateBetween(today.addYears(-2), today.addYears(1)))
                            : QString();
            // Landlines are 0, then 2 to 98, then six digits; mobiles are 3, then 20 to 99, then
            // seven digits. About one card in twenty is archived, and both the spee label and the
            // microd flag say so.
            insert
                .bind({id, kSurnames[pick(int(kSurnames.size()))], kNames[pick(int(kNames.size()))],
                       born.toString(Qt::ISODate),
                       QStringLiteral("0%1 %2").arg(2 + pick(97)).arg(100000 + pick(900000)),
                       QStringLiteral("3%1 %2").arg(20 + pick(80)).arg(1000000 + pick(9000000)),
                       QStringLiteral("Via %1 %2")
                           .arg(kSurnames[pick(int(kSurnames.size()))])
                           .arg(1 + pick(200)),
                       traced.toString(Qt::ISODate), fmt::dayNumberText(traced), recall,
                       kStatuses[pick(int(kStatuses.size()))],
                       archived ? "(Scheda Archiviata)" : "(Scheda Corrente)", archived ? 1 : 0})
                .run();
        }
        // A fifth of the cards have works on a few teeth.
        for (int id = 1; id <= m_size.cards; ++id) {
            // The draws are made card by card, so the pass touches about 20 percent of the ids.
            if (!chance(0.2))
                continue;
            const int works = 1 + pick(4);
            for (int w = 0; w < works; ++w) {
                // Only the first 32 tooth columns are drawn. A tooth drawn twice for one card
                // keeps just its last entry, because each UPDATE replaces the column.
                const QString tooth = teeth[pick(32)];
                const QString kind = QStringList{"Fatto:", "In Corso:", "Da Fare:"}[pick(3)];
                const QString entry =
                    QStringLiteral("%1 %2 %3")
                        .arg(kind, fmt::dateText(dateBetween(today.addYears(-5), today)),
                             kTreatments[pick(int(kTreatments.size()))]);
                // The column name is quoted from the schema's list and formatted into the SQL,
                // while the entry and id are bound.
                db.exec(QStringLiteral("UPDATE Pazienti SET %1 = ? WHERE ID = ?")
                            .arg(schema::quoted(tooth)),
                        {entry, id});
            }
        }
    }

    void ledger(Database& db) {
        Statement insert(db, "INSERT INTO Fatti (Data, \"Prestazione eseguita\", Dovuto, Pagato, "
                             "Fatturato, CodicePaziente, Nome, Cognome, Riferimento, PagamentiCtn, "
                             "PagamentiBanca, versamentoCC, Prelievi, DateDiffer) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        const QDate first(m_size.firstYear, 1, 1);
        const QDate last(m_size.firstYear + 9, 12, 31);
        const qint64 span = first.daysTo(last) + 1;
        // Amount texts become the store's whole units through fmt::readAmount; an empty text
        // becomes NULL.
        auto units = [](const QString& text) -> QVariant {
            if (text.isEmpty())
                return {};
            return QVariant::fromValue<qint64>(fmt::readAmount(text).units);
        };
        // The busy patient's rows are added afterwards, so the two kinds together make ledgerRows.
        const int rows = m_size.ledgerRows - kBusyPatientRows;
        for (int i = 0; i < rows; ++i) {
            // Rows are entered in date order, as a practice enters them day by day.
            const QDate day = first.addDays(qint64(i) * span / rows);
            int patient = 1 + pick(m_size.cards);
            // The busy patient is drawn again, so that patient's rows come only from
            // busyPatientRows().
            while (patient == kBusyPatient)
                patient = 1 + pick(m_size.cards);
            const QString code = QString::number(patient);
            // The row's names are derived from the patient code, not read from the card.
            const QString surname = kSurnames[patient % kSurnames.size()];
            const QString name = kNames[patient % kNames.size()];
            // 0-69 is a treatment, 70-72 a cycle end, 73-84 an invoice and 85-99 a cash movement:
            // about 70, 3, 12 and 15 percent.
            const int kind = pick(100);
            // Fourteen values, one per column of the insert in order, all null until set.
            QVariantList v(14);
            v[0] = day.toString(Qt::ISODate);
            v[13] = fmt::dayNumberText(day);
            if (kind < 70) { // treatment, sometimes only a payment
                // Teeth 11-18, 21-28, 31-38 or 41-48.
                const QString tooth = QString::number((1 + pick(4)) * 10 + 1 + pick(8));
                v[1] = QStringLiteral("%1:  %2").arg(tooth,
                                                     kTreatments[pick(int(kTreatments.size()))]);
                v[2] = chance(0.8) ? units(amount(30, 1500)) : QVariant();
                v[3] = chance(0.6) ? units(amount(30, 800)) : QVariant();
                v[5] = code;
                v[6] = name;
                v[7] = surname;
            } else if (kind < 73) { // end of a treatment cycle
                v[1] = kCycleEnd;
                v[5] = code;
                v[6] = name;
                v[7] = surname;
            } else if (kind < 85) { // invoice: no day number until saved again
                const QString fee = amount(50, 2000);
                v[1] = QStringLiteral("Emessa fattura - num.: %1 importo: %2").arg(i).arg(fee);
                v[4] = units(fee);
                v[5] = code;
                v[6] = name;
                v[7] = surname;
                v[13] = QVariant();
            } else { // the practice's own cash movement
                v[8] = QStringList{"Fornitura materiali", "Affitto studio", "Versamento incassi",
                                   "Prelievo cassa", "Laboratorio odontotecnico"}[pick(5)];
                // One of the four cash columns, PagamentiCtn to Prelievi, gets the amount.
                v[9 + pick(4)] = units(amount(20, 3000));
            }
            insert.bind(v).run();
        }
    }

    void priceList() {
        QStringList entries;
        for (int i = 0; i < m_size.priceEntries; ++i) {
            // Each treatment's repeats are numbered, so entry 13 is "Devitalizzazione 2".
            const QString description = QStringLiteral("%1 %2")
                                            .arg(kTreatments[i % kTreatments.size()])
                                            .arg(i / kTreatments.size() + 1);
            // The description, " ( )", 251 spaces, then the price.
            entries << description + " ( )" + QString(251, u' ') + amount(20, 2500);
        }
        // Sorted ignoring case before being written.
        entries.sort(Qt::CaseInsensitive);
        quotedfile::write(m_folder.tariffarioPath(), entries);
    }

    void agenda() {
        m_folder.ensureSubfolder(QStringLiteral("Agd"));
        const QDate first(m_size.firstYear, 1, 1);
        // One file per day for agendaDays consecutive days from 1 January of firstYear, each
        // holding 124 fields.
        for (int d = 0; d < m_size.agendaDays; ++d) {
            const QDate day = first.addDays(d);
            QStringList items;
            for (int field = 0; field < 124; ++field) {
                // The page's time fields: rows 1-20 of both halves.
                const bool time = field < 16 || (field >= 60 && field < 64) ||
                                  (field >= 88 && field < 104) || (field >= 116 && field < 120);
                // The 40 time fields get hour 9 + field % 10, with 30 minutes on odd fields: field
                // 3 gives 12:30 and field 60 gives 9:00. Three of the other fields in ten hold a
                // name, and the rest stay empty.
                if (time)
                    items
                        << QStringLiteral("%1:%2").arg(9 + field % 10).arg(field % 2 ? "30" : "00");
                else if (chance(0.3))
                    items << kSurnames[pick(int(kSurnames.size()))] + u' ' +
                                 kNames[pick(int(kNames.size()))];
                else
                    items << QString();
            }
            quotedfile::write(m_folder.agendaDayPath(day), items);
        }
    }

    // The busy patient's rows, every few days over the ledger's years, entered last.
    void busyPatientRows(Database& db) {
        const QString code = QString::number(kBusyPatient);
        // The card is renamed so that it matches the names written on its ledger rows.
        db.exec("UPDATE Pazienti SET cognome = ?, Nome = ? WHERE ID = ?",
                {QStringLiteral("ASSIDUI"), QStringLiteral("Carla"), kBusyPatient});
        Statement insert(db, "INSERT INTO Fatti (Data, \"Prestazione eseguita\", Dovuto, Pagato, "
                             "CodicePaziente, Nome, Cognome, DateDiffer) VALUES (?,?,?,?,?,?,?,?)");
        const QDate first(m_size.firstYear, 1, 4);
        for (qint64 i = 0; i < kBusyPatientRows; ++i) {
            // The rows are spread over 3640 days from 4 January of firstYear, in date order.
            const QDate day = first.addDays(i * 3640 / kBusyPatientRows);
            // Teeth 11-18 in turn, with whole euros in store units. Row 65 owes 40 + 5 = 45 and
            // pays 30 + 15 = 45.
            insert
                .bind({day.toString(Qt::ISODate), QStringLiteral("%1:  Igiene ( )").arg(11 + i % 8),
                       QVariant::fromValue<qint64>((40 + i % 60) * Amount::kScale),
                       QVariant::fromValue<qint64>((30 + i % 50) * Amount::kScale), code,
                       QStringLiteral("Carla"), QStringLiteral("ASSIDUI"), fmt::dayNumberText(day)})
                .run();
        }
    }

    // A JPEG of noise, which compresses badly: about 5 MB at 2400 x 1800.
    QByteArray noiseJpeg(int seed) const {
        QImage image(m_size.pictureWidth, m_size.pictureHeight, QImage::Format_RGB32);
        // Seeded by the picture number, so the five pictures differ from one another.
        QRandomGenerator random(seed);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            // Every pixel is 32 random bits with the top byte forced to 0xff, as Format_RGB32
            // expects.
            for (int x = 0; x < image.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // At quality 95 the noise compresses little.
        image.save(&buffer, "JPG", 95);
        return bytes;
    }

    // Long notes on the rich card and the four after it; fifty tooth entries and five pictures
    // on the rich card.
    void richCard(Database& db) {
        // The paragraph repeated 300 times goes into four note columns of five consecutive cards.
        const QString notes =
            QStringLiteral(
                "<p>Paziente collaborante, igiene da migliorare; controllo semestrale.</p>")
                .repeated(300);
        for (qint64 id = kRichPatient; id < kRichPatient + 5; ++id)
            db.exec("UPDATE Pazienti SET remember = ?, Odontotecnici = ?, Appunti = ?, "
                    "\"piano di tratt\" = ? WHERE ID = ?",
                    {notes, notes, notes, notes, id});
        const QStringList teeth = schema::toothColumns();
        QHash<QString, QStringList> entries;
        const QStringList kinds = {"Fatto:", "In Corso:", "Da Fare:"};
        // Fifty entries spread over teeth (i * 7) % size. Prepend puts later entries first, and
        // each tooth's entries are joined with CRLF. For i = 30 the day is 30 % 28 + 1 = 3,
        // written 03.
        for (int i = 0; i < 50; ++i)
            entries[teeth[(i * 7) % teeth.size()]].prepend(
                QStringLiteral("%1 otturazione  € 80.00  %2/03/2026")
                    .arg(kinds[i % 3])
                    .arg(i % 28 + 1, 2, 10, QChar(u'0')));
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            db.exec(QStringLiteral("UPDATE Pazienti SET %1 = ? WHERE ID = ?")
                        .arg(schema::quoted(it.key())),
                    {it.value().join(QStringLiteral("\r\n")), kRichPatient});
        // Foto2 to Foto6, each holding a different noise picture.
        for (int picture = 2; picture <= 6; ++picture)
            db.exec(QStringLiteral("UPDATE Pazienti SET Foto%1 = ? WHERE ID = ?").arg(picture),
                    {noiseJpeg(picture), kRichPatient});
    }

    // The 200-line estimate in the estimate patient's works-to-do file.
    void estimate() {
        // Opened again, after run()'s own database scope has ended, to read the surname the works
        // file is written under.
        const QString surname =
            Database::open(m_folder.defaultDatabasePath())
                ->scalar("SELECT cognome FROM Pazienti WHERE ID = ?", {kEstimatePatient})
                .toString();
        QStringList lines;
        for (int i = 0; i < kEstimateLines; ++i) {
            // Teeth 11-18 and 21-28, every fifth line "Altro".
            const QString reference = i % 5 == 0 ? QStringLiteral("Altro")
                                                 : QString::number((1 + i % 2) * 10 + 1 + i % 8);
            // The reference is Altro every fifth line, otherwise a tooth: i = 3 gives 24 and i = 6
            // gives 17. The price is 50 + i and the date is i days after 1 January 2025.
            lines << reference + QStringLiteral(":  ") + kTreatments[i % kTreatments.size()] +
                         QStringLiteral(" ( )") + QString(6, u' ') + QString::number(50 + i) +
                         QString(5, u' ') + fmt::dateText(QDate(2025, 1, 1).addDays(i));
        }
        PatientFiles(m_folder).write(kEstimatePatient, surname, lines);
    }

    ProgramFolder m_folder;
    PracticeSize m_size;
    // Seeded once in the constructor; each call to pick or chance advances it.
    std::mt19937 m_random;
};

// Prints the reason and exits with status 1, never returning.
[[noreturn]] void giveUp(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::exit(1);
}

} // namespace

void generatePractice(const QString& folder, const PracticeSize& size, unsigned seed) {
    // A fresh Generator for each call, so each call starts the random sequence from the seed.
    Generator(folder, size, seed).run();
}

BenchPractice benchPractice() {
    const QString folder = qEnvironmentVariableIsSet("CORVELLA_BENCH_FOLDER")
                               ? qEnvironmentVariable("CORVELLA_BENCH_FOLDER")
                               : QDir::tempPath() + QStringLiteral("/corvella-bench-practice");
    // A marker of this generator and schema version means the practice is reused with the size it
    // records.
    if (const std::optional<PracticeSize> size = readMarker(folder))
        return {folder, *size};
    QDir dir(folder);
    // A marker of another version means the whole folder is removed and the practice made again. A
    // non-empty folder without any marker is left untouched, and the program stops.
    if (QFileInfo::exists(markerPath(folder)))
        dir.removeRecursively(); // a practice of an older generator
    else if (dir.exists() && !dir.isEmpty())
        giveUp(QStringLiteral("%1 holds files but no finished bench practice (an interrupted "
                              "generation?): remove it and run again")
                   .arg(folder));
    std::printf("generating the large practice in %s ...\n", qPrintable(folder));
    std::fflush(stdout);
    generatePractice(folder);
    return {folder, PracticeSize{}};
}

// Gives a benchmark its own copy of the practice in a temporary folder, so what it changes never
// reaches the shared practice.
ScratchPractice::ScratchPractice()
    : m_folder(m_dir.path()) {
    const BenchPractice practice = benchPractice();
    m_size = practice.size;
    if (!m_dir.isValid())
        giveUp(QStringLiteral("cannot make a temporary folder: %1").arg(m_dir.errorString()));
    // The finished practice's database has no journal to copy (see benchPractice); one a
    // benchmark reading the practice holds open meanwhile is left out.
    namespace fs = std::filesystem;
    const fs::path from = practice.folder.toStdString();
    const fs::path to = m_dir.path().toStdString();
    std::error_code error;
    // The error code stops the walk at the first failure and is checked once after it.
    for (fs::recursive_directory_iterator it(from, error), end; !error && it != end;
         it.increment(error)) {
        // Journal files and the marker are skipped, so the copy holds neither.
        const std::string name = it->path().filename().string();
        if (name.ends_with("-wal") || name.ends_with("-shm") ||
            it->path() == fs::path(markerPath(practice.folder).toStdString()))
            continue;
        // The same relative path under the temporary folder; the walk yields each directory before
        // its contents, so parents exist before their files are copied.
        const fs::path target = to / fs::relative(it->path(), from);
        if (it->is_directory())
            fs::create_directories(target, error);
        else
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, error);
    }
    if (error)
        giveUp(QStringLiteral("cannot copy the bench practice %1: %2")
                   .arg(practice.folder, QString::fromStdString(error.message())));
    // The location file names the copy's database, not the shared one.
    quotedfile::write(m_folder.locdbPath(), {m_folder.defaultDatabasePath()});
    // The store as the program leaves it after its first opening: the day files, lists and price
    // list taken in, so the screens' benchmarks measure the store and not the files.
    try {
        const auto db = Database::open(m_folder.defaultDatabasePath());
        // The files are taken into the copy's database, and any reported problem ends the program
        // with the report's summary.
        const programfiles::ImportReport report = programfiles::importFrom(*db, m_folder);
        if (!report.problems.isEmpty())
            giveUp(QStringLiteral("the bench practice's files were not all taken in:\n%1")
                       .arg(report.summary()));
    } catch (const StoreError& error) {
        giveUp(QStringLiteral("cannot take the bench practice's files into the copy: %1")
                   .arg(error.detail()));
    }
}
