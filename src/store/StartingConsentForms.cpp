// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/StartingConsentForms.h"

#include "store/Database.h"
#include "store/Schema.h"

#include <QStringList>

namespace {

// Holds one starting form as the two inserts below write it: name, kind and categories go to
// ModuliConsenso's Nome, Tipo and Categorie, guardian goes to Tutore as 1 or 0, and text becomes
// version 1 of the form's practice text in TestiStudio.
struct StartingForm {
    QString name;
    QString kind;
    QString categories; // one per line
    bool guardian;
    QString text;
};

// The opening that names the patient by placeholders in braces, which this code leaves as written.
// It ends with a comma and a blank line, so the sentence that follows it continues the
// declaration. The treatment forms and the contact consent share it; the minor's form writes its
// own opening, which names {tutore} as the signer.
const QString kPatient = QStringLiteral(
    "Il/La sottoscritto/a {cognome} {nome}, nato/a il {data_nascita}, codice fiscale "
    "{codice_fiscale}, residente in {indirizzo},\n\n");

// The shared ending: the planned treatments ({prestazioni}), the declaration of having understood
// and of being free to withdraw, and the signature line with {studio}, {medico} and {data}. Every
// treatment form and the minor's form end with it; the privacy notice and the contact consent
// close with their own "Data: {data}" instead.
const QString kClosing = QStringLiteral(
    "\n\nPrestazioni previste: {prestazioni}\n\n"
    "Dichiara di aver letto e compreso quanto sopra, di aver potuto porre domande e di aver "
    "ricevuto risposte chiare; sa di poter revocare in qualsiasi momento il consenso, senza che "
    "ciò pregiudichi le cure già eseguite. Con la firma acconsente liberamente al trattamento "
    "descritto.\n\n{studio} - {medico}\nData: {data}");

// Builds a treatment form from a display name, one category and the paragraph that describes the
// treatment. The form's name is the display name prefixed with "Consenso informato: ", its kind is
// always "trattamento" and it never asks for a guardian. The text is a heading with the name in
// capitals, then kPatient, a fixed sentence, the paragraph and kClosing. For example, ("Igiene
// orale", "Igiene", …) gives the name "Consenso informato: Igiene orale", the heading "CONSENSO
// INFORMATO - IGIENE ORALE" and the category "Igiene", so the category need not match the name.
StartingForm treatment(const QString& name, const QString& category, const QString& what) {
    return {QStringLiteral("Consenso informato: ") + name, QStringLiteral("trattamento"), category,
            false,
            QStringLiteral("CONSENSO INFORMATO - %1\n\n").arg(name.toUpper()) + kPatient +
                QStringLiteral("dichiara di essere stato/a informato/a in modo chiaro e "
                               "comprensibile dal medico curante su quanto segue.\n\n") +
                what + kClosing};
}

// Lists the fourteen starting forms in the order they are inserted, and so in the order their IDs
// are reserved. There are eleven treatment forms, each with one category, then the minor's form
// (kind "trattamento", no category, guardian set), the privacy notice (kind "privacy") and the
// contact consent (kind "contatti"). The last three have an empty category text.
QList<StartingForm> startingForms() {
    // The list is built again on each call, and only insertStartingConsentForms calls this, once
    // per run.
    QList<StartingForm> forms{
        treatment(
            QStringLiteral("Conservativa"), QStringLiteral("Conservativa"),
            QStringLiteral(
                "Le cure conservative rimuovono il tessuto dentale cariato e ricostruiscono il "
                "dente con materiali da otturazione (compositi, cementi). Dopo la cura il dente "
                "può essere sensibile al caldo e al freddo per alcuni giorni. Se la carie è "
                "profonda, la polpa può infiammarsi anche in seguito e rendere necessaria la "
                "terapia canalare. Un'otturazione non è eterna: va controllata nel tempo. "
                "L'alternativa è non curare, con il progredire della carie fino alla perdita "
                "del dente.")),
        treatment(
            QStringLiteral("Endodonzia"), QStringLiteral("Endodonzia"),
            QStringLiteral(
                "La terapia canalare (devitalizzazione) rimuove la polpa infiammata o infetta, "
                "deterge e sagoma i canali della radice e li sigilla. Richiede più radiografie e "
                "talvolta più sedute. Possibili inconvenienti: dolore o gonfiore nei giorni "
                "successivi, frattura di uno strumento nel canale, perforazione della radice, "
                "insuccesso con necessità di ritrattamento, di chirurgia della radice o di "
                "estrazione. Il dente trattato è più fragile e di norma va protetto con una "
                "ricostruzione o una corona. L'alternativa è l'estrazione del dente.")),
        treatment(
            QStringLiteral("Estrazioni e chirurgia orale"),
            QStringLiteral("Estrazioni e chirurgia orale"),
            QStringLiteral(
                "L'estrazione e gli interventi di chirurgia orale si eseguono in anestesia "
                "locale. Dopo l'intervento sono normali dolore, gonfiore, piccolo sanguinamento "
                "e limitazione dell'apertura della bocca per alcuni giorni. Possibili "
                "complicanze: infezione o alveolite, emorragia, frattura della radice o "
                "dell'osso, comunicazione con il seno mascellare, lesione di un nervo con "
                "alterazione della sensibilità del labbro, del mento o della lingua, di solito "
                "temporanea, raramente permanente. È necessario seguire le istruzioni date dopo "
                "l'intervento e riferire i farmaci assunti, in particolare anticoagulanti e "
                "farmaci per le ossa.")),
        treatment(
            QStringLiteral("Implantologia"), QStringLiteral("Implantologia"),
            QStringLiteral(
                "L'implantologia sostituisce i denti mancanti con viti in titanio inserite "
                "nell'osso, su cui, dopo la guarigione, si fissa la protesi. Possono essere "
                "necessari innesti d'osso o il rialzo del seno mascellare. Possibili "
                "complicanze: dolore, gonfiore ed ecchimosi, infezione, mancata integrazione "
                "dell'impianto con la sua rimozione, lesione di un nervo con alterazione della "
                "sensibilità, perdita dell'impianto negli anni per infiammazione dei tessuti "
                "(perimplantite). Fumo, diabete non controllato e scarsa igiene orale ne "
                "riducono il successo. Alternative: protesi fissa su denti naturali, protesi "
                "rimovibile, nessuna sostituzione.")),
        treatment(
            QStringLiteral("Protesi"), QStringLiteral("Protesi"),
            QStringLiteral(
                "La protesi (corone, ponti, protesi rimovibili) richiede la preparazione dei "
                "denti, le impronte, prove e una fase di adattamento. I denti preparati possono "
                "diventare sensibili o richiedere in seguito la terapia canalare. La protesi "
                "può scheggiarsi, staccarsi o richiedere ribasature e riparazioni; va "
                "controllata periodicamente. Colore e forma vengono concordati, ma possono "
                "differire in parte dai denti naturali.")),
        treatment(
            QStringLiteral("Parodontologia"), QStringLiteral("Parodontologia"),
            QStringLiteral(
                "Le cure parodontali (levigature delle radici, chirurgia parodontale) "
                "controllano l'infiammazione di gengive e osso che sostengono i denti. Dopo le "
                "cure sono possibili sensibilità, retrazione delle gengive con denti che "
                "appaiono più lunghi, lieve mobilità temporanea. Il risultato dipende in gran "
                "parte dall'igiene quotidiana, dall'astensione dal fumo e dai controlli "
                "periodici; senza cure la malattia progredisce fino alla perdita dei denti.")),
        treatment(
            QStringLiteral("Ortodonzia"), QStringLiteral("Ortodonzia"),
            QStringLiteral(
                "La terapia ortodontica sposta i denti con apparecchi fissi o mobili o con "
                "allineatori, per mesi o anni. Sono possibili fastidio nei primi giorni, "
                "decalcificazioni e carie se l'igiene è scarsa, riassorbimento delle radici, "
                "problemi dell'articolazione. Al termine è necessaria la contenzione: senza di "
                "essa i denti tendono a tornare nella posizione iniziale. La durata dipende "
                "anche dalla collaborazione del paziente.")),
        treatment(
            QStringLiteral("Igiene orale"), QStringLiteral("Igiene"),
            QStringLiteral(
                "L'igiene orale professionale rimuove placca e tartaro sopra e sotto la "
                "gengiva con strumenti manuali e ad ultrasuoni. Può causare sensibilità "
                "transitoria e un lieve sanguinamento delle gengive. Vanno comunicati portatori "
                "di pacemaker, malattie cardiache e farmaci assunti.")),
        treatment(
            QStringLiteral("Sbiancamento"), QStringLiteral("Sbiancamento"),
            QStringLiteral(
                "Lo sbiancamento schiarisce i denti con gel a base di perossidi, in studio o a "
                "domicilio con mascherine. Sono frequenti sensibilità dentale e irritazione "
                "delle gengive, transitorie. Il risultato varia da persona a persona e non è "
                "permanente; otturazioni e protesi non cambiano colore e possono dover essere "
                "rifatte. È sconsigliato in gravidanza e durante l'allattamento.")),
        treatment(
            QStringLiteral("Anestesia locale"), QStringLiteral("Anestesia locale"),
            QStringLiteral(
                "L'anestesia locale si ottiene iniettando un anestetico vicino al dente da "
                "curare. Per alcune ore labbra e lingua restano insensibili: non mangiare e "
                "fare attenzione a non mordersi. Raramente si hanno ematoma, palpitazioni, "
                "svenimento, reazioni allergiche o un'alterazione temporanea della sensibilità. "
                "Vanno comunicati allergie, malattie cardiache, gravidanza e farmaci assunti.")),
        treatment(
            QStringLiteral("Radiografie"), QStringLiteral("Radiografie"),
            QStringLiteral(
                "Le radiografie (endorali, ortopanoramica, tomografia) sono necessarie per la "
                "diagnosi e la cura e comportano una bassa esposizione a radiazioni ionizzanti, "
                "limitata al minimo necessario. È indispensabile comunicare una gravidanza, "
                "anche solo sospetta.")),
        {QStringLiteral("Consenso informato: cure a paziente minorenne"),
         QStringLiteral("trattamento"), QString(), true,
         QStringLiteral(
             "CONSENSO INFORMATO - CURE A PAZIENTE MINORENNE\n\n"
             "Il/La sottoscritto/a {tutore}, genitore o tutore del/della minore {cognome} "
             "{nome}, nato/a il {data_nascita}, codice fiscale {codice_fiscale}, residente in "
             "{indirizzo},\n\n"
             "dichiara di essere stato/a informato/a dal medico curante sulla natura delle cure "
             "proposte per il/la minore, sui benefici attesi, sui possibili rischi e sulle "
             "alternative, tenendo conto anche della volontà del/della minore secondo la sua età "
             "e maturità, e di esercitare la responsabilità genitoriale d'intesa con l'altro "
             "genitore.") +
             kClosing},
        {QStringLiteral("Informativa sul trattamento dei dati personali"),
         QStringLiteral("privacy"), QString(), false,
         QStringLiteral(
             "INFORMATIVA SUL TRATTAMENTO DEI DATI PERSONALI\n"
             "(art. 13 del Regolamento UE 2016/679)\n\n"
             "Gentile {nome} {cognome}, il titolare del trattamento, {studio} - {medico}, tratta "
             "i Suoi dati personali, compresi quelli relativi alla salute, per la prevenzione, "
             "la diagnosi e la cura, per la tenuta della cartella clinica e per gli adempimenti "
             "amministrativi, fiscali e di legge (fatturazione, invio al Sistema Tessera "
             "Sanitaria salvo Sua opposizione).\n\n"
             "I dati sono conservati nello studio su sistemi protetti, per il tempo previsto "
             "dalla legge per la documentazione sanitaria e fiscale, e comunicati solo a chi ne "
             "ha titolo (laboratori odontotecnici per le protesi, consulenti fiscali, "
             "autorità). Il conferimento è necessario per ricevere le cure.\n\n"
             "Lei ha diritto di accedere ai Suoi dati, di chiederne la rettifica, la limitazione "
             "o, nei casi previsti, la cancellazione, di opporsi al trattamento e di proporre "
             "reclamo al Garante per la protezione dei dati personali.\n\n"
             "Per presa visione.\n\nData: {data}")},
        {QStringLiteral("Consenso ai contatti"), QStringLiteral("contatti"), QString(), false,
         QStringLiteral("CONSENSO AI CONTATTI\n\n") + kPatient +
             QStringLiteral(
                 "acconsente a essere contattato/a dallo studio {studio} per promemoria degli "
                 "appuntamenti e richiami ai controlli periodici nei modi indicati qui sotto "
                 "(barrare):\n\n"
                 "[ ] SMS al numero {cellulare}\n"
                 "[ ] e-mail all'indirizzo {email}\n"
                 "[ ] posta all'indirizzo {indirizzo}\n\n"
                 "Il consenso è facoltativo e si può revocare in qualsiasi momento.\n\nData: "
                 "{data}")},
    };
    // The forms go back by value; the caller only reads them.
    return forms;
}

} // namespace

// Writes each starting form as a ModuliConsenso row plus version 1 of its text in TestiStudio,
// keyed by the row's ID. The one timestamp computed below is shared by every text.
void insertStartingConsentForms(Database& db, const QDateTime& now) {
    // Any row already in the forms table, even one the user added, stops the whole insertion. A
    // second call therefore adds nothing. Only ModuliConsenso is checked; TestiStudio is not.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM ModuliConsenso")).toLongLong() > 0)
        return;
    // This relies on the catalogue listing ModuliConsenso, because the pointer from schema::table
    // is used without a null check. The definition is passed to reserveId, which is given the
    // table's ID limit along with it.
    const TableDef& forms = *schema::table(QStringLiteral("ModuliConsenso"));
    // Computed once before the loop, so every text gets the same save time: `now` in UTC as ISO
    // 8601 text.
    const QString saved = now.toUTC().toString(Qt::ISODate);
    for (const StartingForm& f : startingForms()) {
        // The ID is reserved before either insert because both rows need it: the form's ID column
        // and the text's key "modulo/<id>".
        const qint64 id = db.reserveId(forms);
        // RifirmaDa is always written as 0 for starting forms. The guardian flag is stored as the
        // integer 1 or 0.
        db.exec(QStringLiteral("INSERT INTO ModuliConsenso (ID, Nome, Tipo, Categorie, Tutore, "
                               "RifirmaDa) VALUES (?, ?, ?, ?, ?, 0)"),
                {id, f.name, f.kind, f.categories, f.guardian ? 1 : 0});
        // The text is saved as version 1 under the key "modulo/" followed by the form's ID, for
        // example "modulo/7" for ID 7. Utente is an empty string because no user wrote these
        // texts.
        db.exec(QStringLiteral("INSERT INTO TestiStudio (Chiave, Versione, Testo, Salvato, Utente) "
                               "VALUES (?, 1, ?, ?, '')"),
                {QStringLiteral("modulo/%1").arg(id), f.text, saved});
    }
}
