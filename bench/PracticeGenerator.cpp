#include "PracticeGenerator.h"

#include "common/ItalianFormats.h"
#include "common/QuotedLineFile.h"
#include "store/Database.h"
#include "store/PatientFiles.h"
#include "store/ProgramFolder.h"
#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <random>

namespace {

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
const QStringList kNames = {
    "Marco",  "Giuseppe", "Giovanni", "Antonio",   "Mario",    "Luigi",   "Francesco", "Alessandro",
    "Andrea", "Luca",     "Paolo",    "Stefano",   "Roberto",  "Davide",  "Matteo",    "Lorenzo",
    "Simone", "Federico", "Niccolò",  "Nicola",    "Maria",    "Anna",    "Giulia",    "Francesca",
    "Chiara", "Sara",     "Laura",    "Valentina", "Elena",    "Silvia",  "Alessia",   "Martina",
    "Paola",  "Federica", "Elisa",    "Roberta",   "Giovanna", "Rosa",    "Angela",    "Lucia",
    "Teresa", "Carla",    "Daniela",  "Cristina",  "Monica",   "Barbara", "Beatrice",  "Aurora",
    "Sofia",  "Emma",     "Greta",    "Noemi",     "Ilaria",   "Marta",   "Irene",     "Camilla"};
const QStringList kStatuses = {"In corso",          "Concluso",      "Interrotto",
                               "Solo prima visita", "In debito",     "Controlli semestrali",
                               "Ortodonzia",        "Implantologia", "Da controllare",
                               "Azzerato",          "In attesa",     "Leggi note"};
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
const QString kCycleEnd =
    QStringLiteral("        FINE CICLO   <>   FINE CICLO   <>   FINE CICLO   <>   FINE CICLO   ");

class Generator {
public:
    Generator(const QString& folder, const PracticeSize& size, unsigned seed)
        : m_folder(folder)
        , m_size(size)
        , m_random(seed) {}

    void run() {
        m_folder.ensureExists();
        const QString path = m_folder.defaultDatabasePath();
        QFile::remove(path);
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        auto db = Database::create(path, QDate(m_size.firstYear + 10, 1, 15));
        {
            Transaction tx(*db);
            cards(*db);
            ledger(*db);
            tx.commit();
        }
        giveBusyPatientRows(*db);
        db->exec(QStringLiteral("ANALYZE"));
        priceList();
        agenda();
        writeEstimate(m_folder.path());
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    QDate dateBetween(const QDate& from, const QDate& to) {
        return from.addDays(pick(int(from.daysTo(to)) + 1));
    }
    QString amount(int lowEuro, int highEuro) {
        const int euro = lowEuro + pick(highEuro - lowEuro + 1);
        return chance(0.3) ? QStringLiteral("%1.50").arg(euro) : QString::number(euro);
    }

    void cards(Database& db) {
        const QStringList teeth = schema::toothColumns();
        const QDate today(m_size.firstYear + 10, 1, 15);
        Statement insert(db,
                         "INSERT INTO Pazienti (ID, cognome, Nome, \"Data di nascita\", PHone, "
                         "CELLULARE, Indirizzo, \"Data tracciato\", MedicoOperatore, "
                         "\"Data richiamo\", motiv, spee, microd) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int id = 3; id <= m_size.cards; ++id) {
            const QDate born = dateBetween(QDate(1930, 1, 1), QDate(2020, 12, 31));
            const QDate traced = dateBetween(QDate(1995, 1, 1), today);
            const bool archived = chance(0.05);
            const QString recall =
                chance(0.4) ? fmt::dateText(dateBetween(today.addYears(-2), today.addYears(1)))
                            : QString();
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
            if (!chance(0.2))
                continue;
            const int works = 1 + pick(4);
            for (int w = 0; w < works; ++w) {
                const QString tooth = teeth[pick(32)];
                const QString kind = QStringList{"Fatto:", "In Corso:", "Da Fare:"}[pick(3)];
                const QString entry =
                    QStringLiteral("%1 %2 %3")
                        .arg(kind, fmt::dateText(dateBetween(today.addYears(-5), today)),
                             kTreatments[pick(int(kTreatments.size()))]);
                db.exec(QStringLiteral("UPDATE Pazienti SET %1 = ? WHERE ID = ?")
                            .arg(schema::quoted(tooth)),
                        {entry, id});
            }
        }
    }

    void ledger(Database& db) {
        Statement insert(db,
                         "INSERT INTO Fatti (Data, \"Prestazione eseguita\", Dovuto, Pagato, "
                         "Fatturato, CodicePaziente, Nome, Cognome, Riferimento, PagamentiCtn, "
                         "PagamentiBanca, versamentoCC, Prelievi, DateDiffer) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        const QDate first(m_size.firstYear, 1, 1);
        const QDate last(m_size.firstYear + 9, 12, 31);
        const qint64 span = first.daysTo(last) + 1;
        auto units = [](const QString& text) -> QVariant {
            if (text.isEmpty())
                return {};
            return QVariant::fromValue<qint64>(fmt::readAmount(text).units);
        };
        for (int i = 0; i < m_size.ledgerRows; ++i) {
            // Rows are entered in date order, as a practice enters them day by day.
            const QDate day = first.addDays(qint64(i) * span / m_size.ledgerRows);
            const int patient = 1 + pick(m_size.cards);
            const QString code = QString::number(patient);
            const QString surname = kSurnames[patient % kSurnames.size()];
            const QString name = kNames[patient % kNames.size()];
            const int kind = pick(100);
            QVariantList v(14);
            v[0] = day.toString(Qt::ISODate);
            v[13] = fmt::dayNumberText(day);
            if (kind < 70) { // treatment, sometimes only a payment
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
                v[9 + pick(4)] = units(amount(20, 3000));
            }
            insert.bind(v).run();
        }
    }

    void priceList() {
        QStringList entries;
        for (int i = 0; i < m_size.priceEntries; ++i) {
            const QString description = QStringLiteral("%1 %2")
                                            .arg(kTreatments[i % kTreatments.size()])
                                            .arg(i / kTreatments.size() + 1);
            entries << description + " ( )" + QString(251, u' ') + amount(20, 2500);
        }
        entries.sort(Qt::CaseInsensitive);
        quotedfile::write(m_folder.tariffarioPath(), entries);
    }

    void agenda() {
        m_folder.ensureSubfolder(QStringLiteral("Agd"));
        const QDate first(m_size.firstYear, 1, 1);
        for (int d = 0; d < m_size.agendaDays; ++d) {
            const QDate day = first.addDays(d);
            QStringList items;
            for (int field = 0; field < 124; ++field) {
                // The page's time fields: rows 1-20 of both halves.
                const bool time = field < 16 || (field >= 60 && field < 64) ||
                                  (field >= 88 && field < 104) || (field >= 116 && field < 120);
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

    ProgramFolder m_folder;
    PracticeSize m_size;
    std::mt19937 m_random;
};

} // namespace

void writeEstimate(const QString& folder) {
    const ProgramFolder programFolder(folder);
    auto db = Database::open(programFolder.defaultDatabasePath());
    const QString surname =
        db->scalar("SELECT cognome FROM Pazienti WHERE ID = ?", {kEstimatePatient}).toString();
    QStringList lines;
    for (int i = 0; i < kEstimateLines; ++i) {
        // Teeth 11-18 and 21-28, every fifth line "Altro".
        const QString reference =
            i % 5 == 0 ? QStringLiteral("Altro") : QString::number((1 + i % 2) * 10 + 1 + i % 8);
        lines << reference + QStringLiteral(":  ") + kTreatments[i % kTreatments.size()] +
                     QStringLiteral(" ( )") + QString(6, u' ') + QString::number(50 + i) +
                     QString(5, u' ') + fmt::dateText(QDate(2025, 1, 1).addDays(i));
    }
    PatientFiles(programFolder).write(kEstimatePatient, surname, lines);
}

void generatePractice(const QString& folder, const PracticeSize& size, unsigned seed) {
    Generator(folder, size, seed).run();
}

void giveBusyPatientRows(Database& db) {
    const QString code = QString::number(kBusyPatient);
    const qint64 has =
        db.scalar("SELECT COUNT(*) FROM Fatti WHERE CodicePaziente = ?", {code}).toLongLong();
    if (has >= kBusyPatientRows)
        return;
    Transaction tx(db);
    Statement insert(db,
                     "INSERT INTO Fatti (Data, \"Prestazione eseguita\", Dovuto, Pagato, "
                     "CodicePaziente, Nome, Cognome, DateDiffer) VALUES (?,?,?,?,?,?,?,?)");
    const QDate first(2016, 1, 4);
    for (qint64 i = has; i < kBusyPatientRows; ++i) {
        const QDate day = first.addDays(i * 3);
        insert
            .bind({day.toString(Qt::ISODate), QStringLiteral("%1:  Igiene ( )").arg(11 + i % 8),
                   QVariant::fromValue<qint64>((40 + i % 60) * Amount::kScale),
                   QVariant::fromValue<qint64>((30 + i % 50) * Amount::kScale), code,
                   QStringLiteral("Carla"), QStringLiteral("ASSIDUI"), fmt::dayNumberText(day)})
            .run();
    }
    tx.commit();
}

QString benchPracticeFolder() {
    const QString folder = qEnvironmentVariableIsSet("CORVELLA_BENCH_FOLDER")
                               ? qEnvironmentVariable("CORVELLA_BENCH_FOLDER")
                               : QDir::tempPath() + QStringLiteral("/corvella-bench-practice");
    const ProgramFolder programFolder(folder);
    if (!QFileInfo::exists(programFolder.defaultDatabasePath())) {
        std::printf("generating the large practice in %s ...\n", qPrintable(folder));
        std::fflush(stdout);
        generatePractice(folder);
    }
    quotedfile::write(programFolder.locdbPath(), {programFolder.defaultDatabasePath()});
    // A practice generated before the estimate existed gets it too; benchmarks may have changed it.
    writeEstimate(folder);
    return folder;
}
