// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Schema.h"

#include "common/Amount.h"

int TableDef::columnIndex(const QString& name) const {
    return lookup.value(name.toLower(), -1);
}

namespace schema {

namespace {

using K = ColumnKind;

void add(TableDef& t, const QString& name, ColumnKind kind, int limit = 0) {
    t.columns.append({name, kind, limit});
}

void addAll(TableDef& t, const QStringList& names, ColumnKind kind, int limit = 0) {
    for (const QString& n : names)
        add(t, n, kind, limit);
}

QStringList numbered(const QString& prefix, int from, int to, const QString& suffix = {}) {
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << prefix + QString::number(i) + suffix;
    return names;
}

QStringList permanentTeeth() {
    QStringList teeth;
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        for (int tooth = 1; tooth <= 8; ++tooth)
            teeth << QString::number(quadrant * 10 + tooth);
    return teeth;
}

void addContactConsents(TableDef& t) {
    for (const char* way : {"SMS", "Email", "Posta"}) {
        add(t, QStringLiteral("Consenso") + QLatin1String(way), K::Flag);
        add(t, QStringLiteral("DataConsenso") + QLatin1String(way), K::Date);
    }
    add(t, "NotaConsensi", K::Text, 255);
    add(t, "NonContattare", K::Flag);
}

TableDef pazienti() {
    TableDef t{QStringLiteral("Pazienti"), {}, 32767, {}};
    add(t, "ID", K::Counter);
    // Personal data and contacts.
    add(t, "cognome", K::Text, 30);
    add(t, "Nome", K::Text, 30);
    add(t, "Data di nascita", K::Date);
    add(t, "Indirizzo", K::Text, 64);
    add(t, "PHone", K::Text, 20);
    add(t, "CELLULARE", K::Text, 20);
    add(t, "Teluff", K::Text, 20);
    add(t, "Email", K::Text, 25);
    add(t, "CodFiscalePaz", K::Text, 20);
    // The patient refused to have the health expenses sent for the pre-filled tax return.
    add(t, "Opposizione730", K::Flag);
    addAll(t, {"Maschile", "Femminile"}, K::Flag);
    add(t, "Telefono", K::Text, 12);
    // Card administration. The recall date is text typed as a date: a card may hold one that is
    // not a date, and the recall reminder must cope with it.
    add(t, "Data tracciato", K::Date);
    add(t, "MedicoOperatore", K::Text, 20);
    add(t, "Data richiamo", K::Text, 20);
    add(t, "motiv", K::Text, 50);
    add(t, "spee", K::Text, 100);
    addAll(t, {"microd", "Fumatore"}, K::Flag);
    add(t, "ContenzBite", K::Text, 100);
    add(t, "Appunti", K::Memo);
    add(t, "BOLLO", K::Text, 10);
    add(t, "daf", K::Text, 30);
    // Estimate and plan.
    addAll(t, {"int1", "int2", "int3"}, K::Text, 50);
    add(t, "int4", K::Amount);
    add(t, "Prev1", K::Text, 255);
    add(t, "abitviz", K::Memo);
    // Works chart.
    addAll(t, toothColumns(), K::Memo);
    add(t, "Odontotecnici", K::Memo);
    addAll(t,
           {"ablazione", "trattamparodontale", "protesi", "chirurgia", "ortodonzia", "rxmanodarich",
            "rxmrich", "rxmeseg"},
           K::Flag);
    // Clinical record.
    QStringList cc;
    for (const QString& tooth : permanentTeeth())
        cc << tooth + "cc";
    addAll(t, cc, K::Text, 50);
    addAll(t, {"occlabituale", "posizrip"}, K::Text, 50);
    addAll(t, numbered("testo", 1, 11), K::Text, 100);
    addAll(t, {"IndicePlacca", "IndiceSanguinam", "leeway"}, K::Text, 100);
    addAll(t, {"LegaColore", "Prev2"}, K::Text, 255);
    addAll(t, {"collab", "igiene", "clmoldx", "clmolsx", "clcandx", "clcansx"}, K::Text, 20);
    addAll(t, {"semaforoSI", "semaforoNo",  "Aperturaoraum", "Aperturaornorm", "Aperturaorridotta",
               "Bruxomania", "Ipermax",     "Ipomax",        "Normomax",       "Lichen",
               "aden",       "ansia",       "asimm",         "cbant",          "cbdx",
               "cbsx",       "click",       "compet",        "daapplteo",      "deglutat",
               "del",        "devlineamed", "disloc",        "dolore",         "el2d",
               "el2s",       "el3d",        "el3s",          "estrdaeseg",     "estreseg",
               "fonesi",     "incoord",     "inusoteo",      "ipermob",        "ipert",
               "ipot",       "limitaz",     "macrod",        "postlingbass",   "precont",
               "respor",     "sospteo",     "teo",           "tfdaatt",        "tfinatto",
               "tfsost",     "incompet"},
           K::Flag);
    addAll(t, {"ConclusioniDiaPro", "tipologia", "remember", "piano di tratt"}, K::Memo);
    add(t, "Data RX", K::Date);
    // One picture per tab of the photo archive.
    addAll(t, {"Foto2", "Foto3", "Foto4", "Foto5", "Foto6"}, K::Picture);
    // Whether the patient may be contacted by each way, since when, and a refusal of any contact.
    addContactConsents(t);
    // The kind of the next recall, by its name in TipiRichiamo (a kind renamed renames it on
    // every card); empty when the card has none.
    add(t, "TipoRichiamo", K::Text, 40);
    return t;
}

TableDef fatti() {
    TableDef t{QStringLiteral("Fatti"), {}, 0, {}};
    t.filledStaysFilled = true;
    add(t, "ID", K::Counter);
    add(t, "Data", K::Date);
    add(t, "Prestazione eseguita", K::Text, 300);
    addAll(t, {"Dovuto", "Pagato", "Fatturato"}, K::Amount);
    add(t, "CodicePaziente", K::Text, 10);
    addAll(t, {"Nome", "Cognome"}, K::Text, 50);
    add(t, "Riferimento", K::Text, 100);
    addAll(t, {"PagamentiCtn", "PagamentiBanca", "versamentoCC", "Prelievi"}, K::Amount);
    add(t, "DateDiffer", K::Text, 50);
    addAll(t, {"C24", "C25"}, K::Flag);
    return t;
}

TableDef setup() {
    TableDef t{QStringLiteral("Setup"), {}, 0, {}};
    add(t, "ID", K::Counter);
    addAll(t, numbered("intest", 1, 6), K::Text, 100);
    addAll(t, {"partitaiva", "codicefisc", "cellulare", "fax"}, K::Text, 20);
    add(t, "email", K::Text, 50);
    add(t, "bollo", K::Text, 20);
    add(t, "esentiva", K::Text, 250);
    add(t, "numeroprogr", K::Text, 20);
    add(t, "Disattiva", K::Flag);
    addAll(t,
           {"Label", "fineciclo", "memo1", "Scadenziario", "Magazzino", "Odontotecnici",
            "InEsaurimento"},
           K::Memo);
    addAll(t, numbered("DT", 1, 9), K::Text, 250);
    add(t, "DicituraPreventivo", K::Text, 250);
    // The two practice switches live here rather than on the first ledger row, so they can be
    // stored with an empty ledger and survive its erasure.
    addAll(t, {"C24", "C25"}, K::Flag);
    // The health-expense export: the certificate whose key encrypts the tax codes, whether the
    // stamp duty goes as its own line, the practice's device number (1 when empty).
    add(t, "CertificatoTS", K::Text, 255);
    add(t, "BolloVoceSeparata", K::Flag);
    add(t, "DispositivoTS", K::Number);
    // The bytes of the Tariffario file the price list was imported from, NULL once it is written.
    add(t, "TariffarioOriginale", K::Picture);
    // The key the safety copies are encrypted to (copycipher::PracticeKey, base64 text), empty
    // when the copies are plain; none of it is secret.
    add(t, "CopieIdStudio", K::Text, 32);
    add(t, "CopieChiavePubblica", K::Text, 64);
    add(t, "CopieSale", K::Text, 32);
    addAll(t, {"CopieCostoOps", "CopieCostoMemoria"}, K::Number);
    add(t, "CopieChiaveSegreta", K::Text, 128);
    // Set once the practice has users: from then on a practice without an active owner is
    // refused, never opened unprotected.
    add(t, "AccessoProtetto", K::Flag);
    // Idle minutes before a workstation locks itself; NULL: 10, 0: never.
    add(t, "MinutiBlocco", K::Number);
    // The safety copies: the second folder each copy is also written to, the day its failure
    // was last told (ISO date), the moment of the last copy found good (ISO date and time), the
    // day the program began watching the copies (ISO date), the host name of the workstation that
    // makes the copies of a server practice.
    add(t, "CopieSecondoLuogo", K::Text, 255);
    add(t, "CopieAvvisoSecondo", K::Text, 10);
    add(t, "CopieUltimaBuona", K::Text, 19);
    add(t, "CopieDal", K::Text, 10);
    add(t, "CopiePostazione", K::Text, 100);
    // The recall letters' address labels: the sheet's rows and columns, its top and side margins
    // in millimetres (NULL: 3 x 8 labels filling an A4 sheet edge to edge).
    addAll(t, {"EtichetteRighe", "EtichetteColonne", "EtichetteMargineSup", "EtichetteMargineLat"},
           K::Number);
    // The practice's mail server for the recall e-mails; its password is never stored here.
    add(t, "PostaServer", K::Text, 100);
    add(t, "PostaPorta", K::Number);
    add(t, "PostaSicurezza", K::Text, 10);
    addAll(t, {"PostaUtente", "PostaMittente"}, K::Text, 100);
    return t;
}

// Every invoice issued, written with its number and ledger row, so the health-expense export
// reads numbers and amounts as they were issued. "Tracciabile" is 1 or 0, NULL when not known
// (invoices recovered from ledger rows written before the register existed); "RigaFatti" is the
// ledger row the invoice made, NULL when it made none.
TableDef fattureEmesse() {
    TableDef t{QStringLiteral("FattureEmesse"), {}, 0, {}};
    add(t, "ID", K::Counter);
    add(t, "Numero", K::Number);
    add(t, "DataFattura", K::Date);
    add(t, "IDPaziente", K::Number);
    addAll(t, {"Onorario", "Bollo", "Totale"}, K::Amount);
    add(t, "Tracciabile", K::Number);
    add(t, "RigaFatti", K::Number);
    return t;
}

TableDef agenda() {
    TableDef t{QStringLiteral("Agenda"), {}, 0, {}};
    add(t, "ID", K::Counter);
    add(t, "giorno", K::Text, 20);
    addAll(t, numbered("", 1, 40), K::Text, 20);
    add(t, "data", K::Text, 20);
    return t;
}

// One row per date of the appointment book, keyed by its day number (text, as the ledger's
// DateDiffer). "Riga1".."Riga124" are the lines of the day's page; NULL past the lines the day
// holds (an imported file with fewer lines), so a page shows the weekday's times there.
// "Originale" keeps the bytes of the file the day was imported from, NULL once it is written.
TableDef agendaGiorni() {
    TableDef t{QStringLiteral("AgendaGiorni"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "Giorno", K::Text, 10);
    addAll(t, numbered("Riga", 1, kDayLines), K::Text);
    add(t, "Originale", K::Picture);
    return t;
}

// One row per list of a card: the works-to-do list ("Lavori") and the memo ("Memo"). The items
// are one text, a line each, so the whole list is read, written and checked against what was read
// as one value. "Originale" as in AgendaGiorni.
TableDef elenchiPazienti() {
    TableDef t{QStringLiteral("ElenchiPazienti"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "IDPaziente", K::Number);
    add(t, "Tipo", K::Text, 10);
    add(t, "Voci", K::Memo);
    add(t, "Originale", K::Picture);
    return t;
}

// The price list, a row per line in order. "Voce" is the line as the file held it, which every
// screen reads with the pricelist:: rules; "Descrizione" and "Importo" are written from it.
TableDef tariffario() {
    TableDef t{QStringLiteral("Tariffario"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "Posizione", K::Number);
    add(t, "Voce", K::Text);
    add(t, "Descrizione", K::Text, 100);
    add(t, "Importo", K::Text, 10);
    return t;
}

// Every file of a program folder the import has looked at, by its name under the folder and the
// SHA-256 of its bytes, so the same file is never taken in twice (from any workstation); with its
// size and modification time (milliseconds since the epoch) as that workstation listed them, so
// an opening reads only files it has not listed so before. A row more for the same bytes listed
// otherwise (another workstation's copy, a file touched).
TableDef fileImportati() {
    TableDef t{QStringLiteral("FileImportati"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "Nome", K::Text);
    add(t, "Impronta", K::Text, 64);
    add(t, "Esito", K::Text);
    add(t, "Dimensione", K::Number);
    add(t, "Modificato", K::Number);
    return t;
}

// One row per periodontal exam of a card and date (unique together). Each tooth is one text
// ("Dente11".."Dente85", NULL while nothing is charted) holding its six sites and its own
// values, so a tooth is written under the "still holds what was read" rule on its own column; the
// scores' counts and sums are written with every change, so lists of exams need not decode them.
TableDef esamiParodontali() {
    TableDef t{QStringLiteral("EsamiParodontali"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "IDPaziente", K::Number);
    add(t, "Data", K::Date);
    for (const QString& tooth : toothColumns())
        add(t, QStringLiteral("Dente") + tooth, K::Text);
    addAll(t,
           {"DentiPresenti", "SitiEsaminati", "SitiSondati", "SitiPlacca", "SitiSanguinanti",
            "Siti4e5", "Siti6oPiu", "SommaProfondita", "SommaAttacco"},
           K::Number);
    return t;
}

// The people who use the program once the owner has turned users on: a name, a role ("Titolare",
// "Odontoiatra", "Igienista", "Segreteria"), the password's Argon2id hash (never the password) and
// whether the user may still log in. A user is disabled, never deleted.
TableDef utenti() {
    TableDef t{QStringLiteral("Utenti"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "Nome", K::Text, 64);
    add(t, "Ruolo", K::Text, 20);
    add(t, "Password", K::Text);
    add(t, "Attivo", K::Flag);
    return t;
}

// The access log: a row per event, in the order of its ID, each with the SHA-256 chained from the
// previous row ("Impronta"). "Momento" is UTC; "IDPaziente" NULL for events of no patient.
TableDef registroAccessi() {
    TableDef t{QStringLiteral("RegistroAccessi"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "Momento", K::Text, 30);
    add(t, "Utente", K::Text, 64);
    add(t, "Postazione", K::Text, 255);
    add(t, "IDPaziente", K::Number);
    add(t, "Evento", K::Text, 40);
    add(t, "Dettaglio", K::Memo);
    add(t, "Impronta", K::Text, 64);
    return t;
}

// One row: the hash of the access log's last row, so a log whose last rows were dropped is told.
// Only the log's appends write it, under the log's lock, so it never waits on another change.
TableDef registroFine() {
    TableDef t{QStringLiteral("RegistroFine"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "Impronta", K::Text, 64);
    return t;
}

// The texts the practice edits (consent forms, letters, messages), each key with every version
// it was saved in, so a document made from a text can always show the words it was made from.
TableDef testiStudio() {
    TableDef t{QStringLiteral("TestiStudio"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "Chiave", K::Text, 64);
    add(t, "Versione", K::Number);
    add(t, "Testo", K::Memo);
    add(t, "Salvato", K::Text, 30);
    add(t, "Utente", K::Text, 64);
    return t;
}

// The practice's consent forms: name, kind ("trattamento", "privacy", "contatti"), the treatment
// categories a treatment consent covers (one per line), whether a parent or guardian signs it, and
// the first version a patient who signed an older one must sign anew (0: none). The words of each
// version are the practice text "modulo/<ID>".
TableDef moduliConsenso() {
    TableDef t{QStringLiteral("ModuliConsenso"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "Nome", K::Text, 100);
    add(t, "Tipo", K::Text, 20);
    add(t, "Categorie", K::Text, 1000);
    add(t, "Tutore", K::Flag);
    add(t, "RifirmaDa", K::Number);
    return t;
}

// Each signed form: the patient, the form and version signed, the day, who signed (the patient or
// a guardian, named), how it came in (on screen, a file, a scanner), the PDF or picture itself
// and the SHA-256 of its bytes. Rows are only added; a withdrawal fills its date and note once.
TableDef consensiFirmati() {
    TableDef t{QStringLiteral("ConsensiFirmati"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "IDPaziente", K::Number);
    add(t, "IDModulo", K::Number);
    add(t, "Versione", K::Number);
    add(t, "Data", K::Date);
    add(t, "Firmatario", K::Text, 10);
    add(t, "NomeTutore", K::Text, 100);
    add(t, "Provenienza", K::Text, 20);
    add(t, "TipoDocumento", K::Text, 40);
    add(t, "Documento", K::Picture);
    add(t, "Impronta", K::Text, 64);
    add(t, "Utente", K::Text, 64);
    add(t, "DataRevoca", K::Date);
    add(t, "NotaRevoca", K::Text, 255);
    return t;
}

// The treatment category of a price list line, by its description (a line may have none).
TableDef categorieTariffario() {
    TableDef t{QStringLiteral("CategorieTariffario"), {}, 0, {}};
    t.checksummed = true;
    add(t, "ID", K::Counter);
    add(t, "Descrizione", K::Text, 100);
    add(t, "Categoria", K::Text, 60);
    return t;
}

// The kinds of recall ("Igiene", "Controllo") and the months between two recalls of each.
TableDef tipiRichiamo() {
    TableDef t{QStringLiteral("TipiRichiamo"), {}, 0, {}};
    add(t, "ID", K::Counter);
    add(t, "Nome", K::Text, 40);
    add(t, "Mesi", K::Number);
    return t;
}

// Every contact with a patient about a recall: when (UTC), how, the text sent, the answer, who.
TableDef contatti() {
    TableDef t{QStringLiteral("Contatti"), {}, 0, {}};
    add(t, "ID", K::Counter);
    add(t, "IDPaziente", K::Number);
    add(t, "Momento", K::Text, 30);
    add(t, "Modo", K::Text, 20);
    add(t, "Testo", K::Memo);
    add(t, "Esito", K::Text, 30);
    add(t, "Utente", K::Text, 64);
    return t;
}

TableDef contabilita() {
    TableDef t{QStringLiteral("Contabilità"), {}, 0, {}};
    add(t, "ID", K::Counter);
    add(t, "Data", K::Date);
    add(t, "Descrizione", K::Text, 100);
    return t;
}

QList<TableDef> buildTables() {
    QList<TableDef> all{pazienti(),
                        fatti(),
                        setup(),
                        agenda(),
                        contabilita(),
                        fattureEmesse(),
                        agendaGiorni(),
                        elenchiPazienti(),
                        tariffario(),
                        fileImportati(),
                        esamiParodontali(),
                        utenti(),
                        registroAccessi(),
                        registroFine(),
                        testiStudio(),
                        moduliConsenso(),
                        consensiFirmati(),
                        categorieTariffario(),
                        tipiRichiamo(),
                        contatti()};
    for (TableDef& t : all)
        for (int i = 0; i < t.columns.size(); ++i)
            t.lookup.insert(t.columns[i].name.toLower(), i);
    return all;
}

QString columnType(ColumnKind kind, Dialect dialect) {
    const bool pg = dialect == Dialect::Postgres;
    switch (kind) {
    case K::Counter:
        // On the server the counter is the column's own sequence, "<table>_id_seq".
        return pg ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                  : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case K::Amount:
    case K::Number:
        return pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    case K::Flag:
        return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    case K::Picture:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case K::Text:
    case K::Memo:
    case K::Date:
        break;
    }
    return QStringLiteral("TEXT");
}

} // namespace

const QList<TableDef>& tables() {
    static const QList<TableDef> all = buildTables();
    return all;
}

const QList<ViewDef>& views() {
    static const QList<ViewDef> all{
        {QStringLiteral("FattiQuery"), QStringLiteral("Fatti"),
         QStringLiteral("SELECT * FROM Fatti")},
        {QStringLiteral("IDFirst"), QStringLiteral("Pazienti"),
         QStringLiteral("SELECT ID, cognome, Nome, PHone, CELLULARE FROM Pazienti")},
    };
    return all;
}

const TableDef* table(const QString& name) {
    for (const TableDef& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    if (const ViewDef* v = view(name))
        return table(v->baseTable);
    return nullptr;
}

const ViewDef* view(const QString& name) {
    for (const ViewDef& v : views())
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

QStringList toothColumns() {
    QStringList teeth = permanentTeeth();
    for (int quadrant = 5; quadrant <= 8; ++quadrant)
        for (int tooth = 1; tooth <= 5; ++tooth)
            teeth << QString::number(quadrant * 10 + tooth);
    return teeth;
}

QString equalsIgnoringCase(const QString& expression) {
    return QStringLiteral("(%1) = ? COLLATE ITNOCASE").arg(expression);
}

QString differsIgnoringCase(const QString& expression) {
    return QStringLiteral("(%1) <> ? COLLATE ITNOCASE").arg(expression);
}

QString orderIgnoringCase(const QString& expression) {
    return QStringLiteral("(%1) COLLATE ITNOCASE").arg(expression);
}

QString holdsAsRead(const QString& column, const QVariant& read, QVariantList& params) {
    if (!read.isValid())
        return quoted(column) + QStringLiteral(" IS NULL");
    params << read;
    return quoted(column) + QStringLiteral(" = ?");
}

QString quoted(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString dayNumberExpr(const QString& column) {
    // The text of the index's expression: a query uses the index only when it spells it the same.
    // Eighteen digits always fit a 64-bit number.
    return QStringLiteral("(CASE WHEN %1 <> '' AND LENGTH(%1) <= 18 AND "
                          "LTRIM(%1, '0123456789') = '' THEN CAST(%1 AS BIGINT) END)")
        .arg(column);
}

QString readableAmount(const QString& column) {
    // On a file text and bytes sort after every number, so the range leaves them out, and the
    // cast leaves out a real number with decimals; a server's column holds whole numbers only.
    return QStringLiteral("(%1 BETWEEN -%2 AND %2 AND %1 = CAST(%1 AS BIGINT))")
        .arg(column, QString::number(Amount::kStoredLimit - 1));
}

QString columnSql(const ColumnDef& column, Dialect dialect) {
    return quoted(column.name) + u' ' + columnType(column.kind, dialect);
}

QString dayNumberIndexSql(Dialect dialect) {
    // The server takes an expression index only in a second pair of brackets.
    const QString expr = dayNumberExpr(QStringLiteral("DateDiffer"));
    return QStringLiteral("CREATE INDEX FattiDayNumber ON Fatti(%1)")
        .arg(dialect == Dialect::Postgres ? u'(' + expr + u')' : expr);
}

QStringList programFileTables() {
    return {QStringLiteral("AgendaGiorni"), QStringLiteral("ElenchiPazienti"),
            QStringLiteral("Tariffario"), QStringLiteral("FileImportati")};
}

QStringList programFileIndexes() {
    // Each read of a day, a list or the price list is one lookup in its index. "IF NOT EXISTS":
    // the migration makes them also where a table was already there.
    return {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS AgendaGiorniGiorno "
                           "ON AgendaGiorni(Giorno)"),
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ElenchiPazientiLista "
                           "ON ElenchiPazienti(IDPaziente, Tipo)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS TariffarioPosizione "
                           "ON Tariffario(Posizione)"),
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS FileImportatiFile "
                           "ON FileImportati(Nome, Impronta, Dimensione, Modificato)")};
}

QString periodontalExamIndex() {
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS EsamiParodontaliData "
                          "ON EsamiParodontali(IDPaziente, Data)");
}

QString practiceTextIndex() {
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS TestiStudioVersione "
                          "ON TestiStudio(Chiave, Versione)");
}

QStringList consentTables() {
    return {QStringLiteral("ModuliConsenso"), QStringLiteral("ConsensiFirmati"),
            QStringLiteral("CategorieTariffario")};
}

QStringList consentIndexes() {
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS ConsensiFirmatiPaziente "
                           "ON ConsensiFirmati(IDPaziente)"),
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS CategorieTariffarioVoce "
                           "ON CategorieTariffario(Descrizione)")};
}

QString contactIndex() {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ContattiPaziente "
                          "ON Contatti(IDPaziente, Momento)");
}

QString accessLogIndex() {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS RegistroAccessiPaziente "
                          "ON RegistroAccessi(IDPaziente, Momento)");
}

QStringList accessLogGuards() {
    return {QStringLiteral("CREATE OR REPLACE FUNCTION registro_accessi_immutabile() RETURNS "
                           "trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                           "'Il registro degli accessi non si modifica (%)', TG_OP; END $$"),
            QStringLiteral(
                "CREATE OR REPLACE TRIGGER registro_accessi_righe BEFORE UPDATE OR DELETE ON "
                "RegistroAccessi FOR EACH ROW EXECUTE FUNCTION "
                "registro_accessi_immutabile()"),
            QStringLiteral("CREATE OR REPLACE TRIGGER registro_accessi_tabella BEFORE TRUNCATE ON "
                           "RegistroAccessi FOR EACH STATEMENT EXECUTE FUNCTION "
                           "registro_accessi_immutabile()")};
}

QString createTableSql(const TableDef& table, Dialect dialect) {
    QStringList cols;
    for (const ColumnDef& c : table.columns)
        cols << columnSql(c, dialect);
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoted(table.name), cols.join(QStringLiteral(", ")));
}

QStringList createStatements(Dialect dialect) {
    QStringList sql;
    for (const TableDef& t : tables())
        sql << createTableSql(t, dialect);
    sql << QStringLiteral("CREATE INDEX CodicePaziente ON Fatti(CodicePaziente)")
        << dayNumberIndexSql(dialect)
        << QStringLiteral("CREATE INDEX PazientiCognome ON Pazienti(cognome)")
        << QStringLiteral("CREATE INDEX PazientiNome ON Pazienti(Nome)")
        << QStringLiteral("CREATE INDEX AgendaGiorno ON Agenda(giorno)")
        << QStringLiteral("CREATE INDEX FattureEmesseData ON FattureEmesse(DataFattura)")
        << programFileIndexes() << periodontalExamIndex() << accessLogIndex() << practiceTextIndex()
        << consentIndexes() << contactIndex();
    for (const ViewDef& v : views())
        sql << QStringLiteral("CREATE VIEW %1 AS %2").arg(quoted(v.name), v.select);
    return sql;
}

} // namespace schema
