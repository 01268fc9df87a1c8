// SPDX-License-Identifier: GPL-3.0-or-later

#include "clinical/ClinicalForm.h"

#include <QHash>

namespace clinicalform {

namespace {

using form::Item;
using form::Kind;
using form::Style;

// Background colours of the highlighted controls: pale yellow serves the "Abitudini viziate"
// notes, the yellow panel and the plaque index caption, and light cyan serves the cyan panel and
// the bleeding index caption.
const QColor kPaleYellow(0xFF, 0xFF, 0x80);
const QColor kPaleGreen(0x80, 0xFF, 0x80);
const QColor kLightCyan(0x80, 0xFF, 0xFF);
const QColor kPink(0xFF, 0x80, 0xFF);
const QColor kGrey(0xC0, 0xC0, 0xC0);

// The tab captions, each also the parent name of the rows placed straight on that tab;
// tabCaptions() returns them in this order, which is the order the record adds its pages.
const QString kAnamnesi = QStringLiteral("Esame anamnestico");
const QString kModelli = QStringLiteral("Analisi dei modelli");
const QString kFunzionale = QStringLiteral("Esame funzionale");
const QString kOrtodonzia = QStringLiteral("Ortodonzia");
const QString kTrattamento = QStringLiteral("Trattamento in corso");
const QString kParodonto = QStringLiteral("Parodontologia");
const QString kPiano = QStringLiteral("Piano di trattamento");
const QString kProtesi = QStringLiteral("Protesi");
const QString kChirurgia = QStringLiteral("Chirurgia");

// Combo choices: kJudgements feeds "Collaborazione" and "Igiene orale", kClasses the four dental
// class boxes of "Analisi dei modelli".
const QStringList kJudgements = {"Pessima", "Scadente", "Sufficiente", "Buona", "Ottima"};
const QStringList kClasses = {"I", "II", "III"};

// Builds "Esame anamnestico": one frame holding ten caption-and-text pairs in two columns of five,
// then two check boxes set on the tab itself.
QList<Item> anamnesis() {
    const QString frame = QStringLiteral("Esame anamnestico generale");
    // Item fields in order: kind, caption, bound column, left, top, width, height, a zero every
    // item here carries, the parent's caption and an optional style.
    QList<Item> rows = {{Kind::Frame, frame, "", 480, 1080, 10335, 5655, 0, kAnamnesi}};
    const struct {
        const char* caption;
        const char* column;
    } fields[] = {{"Malattie dichiarate:", "testo1"},
                  {"Anestesia:", "testo2"},
                  {"Sanguinamento:", "testo3"},
                  {"Malattie infettive:", "testo4"},
                  {"Allergia:", "testo5"},
                  {"Diabete:", "testo6"},
                  {"Ipertensione:", "testo7"},
                  {"Cardiopatia:", "testo8"},
                  {"Farmaci assunti:", "testo9"},
                  {"Altro:", "testo10"}};
    // Row tops inside the frame, 990 apart; the first five fields take them in the left column and
    // the last five reuse them in the right column.
    const int tops[] = {360, 1350, 2340, 3330, 4320};
    // For i = 7 ("Cardiopatia:"), right is true and top is tops[2] = 2340, so the caption goes to
    // 4920, 2400 and its text box to 6600, 2340; captions sit 60 lower to line up with their box.
    for (int i = 0; i < 10; ++i) {
        const bool right = i >= 5;
        const int top = tops[i % 5];
        rows.append({Kind::Label, fields[i].caption, "", right ? 4920 : 120, top + 60, 1680, 255, 0,
                     frame});
        // Boxes are 2895 wide, so a left box ends at 1920 + 2895 = 4815, just short of the right
        // column's captions at 4920.
        rows.append({Kind::Plain,
                     "",
                     fields[i].column,
                     right ? 6600 : 1920,
                     top,
                     2895,
                     735,
                     0,
                     frame,
                     {.borderless = true}});
    }
    // These sit on the tab, not in the frame: the frame ends at 1080 + 5655 = 6735, just above
    // their top of 6840.
    rows += QList<Item>{
        {Kind::Check, "Lichen", "Lichen", 2400, 6840, 1815, 375, 0, kAnamnesi},
        {Kind::Check, "Soggetto ansioso", "ansia", 7440, 6840, 2295, 375, 0, kAnamnesi},
    };
    return rows;
}

// Builds "Analisi dei modelli". Rows name their frame by the literal caption ("Classe dentale",
// "Cross bite"), so a frame's caption and its rows' parent text must change together.
QList<Item> models() {
    // One Style shared by the four class combo boxes, all offering "I", "II" and "III".
    const Style classes{.items = kClasses};
    return {
        {Kind::Frame, "Classe dentale", "", 600, 1680, 5055, 2175, 0, kModelli},
        {Kind::Label, "Classe molare Dx", "", 240, 420, 2055, 255, 0, "Classe dentale"},
        {Kind::Combo, "", "clmoldx", 2400, 360, 1215, 315, 0, "Classe dentale", classes},
        {Kind::Label, "Classe molare Sx", "", 240, 840, 2055, 255, 0, "Classe dentale"},
        {Kind::Combo, "", "clmolsx", 2400, 780, 1215, 315, 0, "Classe dentale", classes},
        {Kind::Label, "Classe canina Dx", "", 240, 1260, 2055, 255, 0, "Classe dentale"},
        {Kind::Combo, "", "clcandx", 2400, 1200, 1215, 315, 0, "Classe dentale", classes},
        {Kind::Label, "Classe caninaSx", "", 240, 1680, 2055, 255, 0, "Classe dentale"},
        {Kind::Combo, "", "clcansx", 2400, 1620, 1215, 315, 0, "Classe dentale", classes},
        {Kind::Frame, "Cross bite", "", 6720, 1560, 2895, 1695, 0, kModelli},
        {Kind::Check, "Anteriore", "cbant", 240, 360, 2415, 375, 0, "Cross bite"},
        {Kind::Check, "Dx", "cbdx", 240, 780, 2415, 375, 0, "Cross bite"},
        {Kind::Check, "Sx", "cbsx", 240, 1200, 2415, 375, 0, "Cross bite"},
        {Kind::Check, "Deviazione linea mediana", "devlineamed", 600, 4080, 3135, 375, 0, kModelli},
        {Kind::Check, "Presenza asimmetrie", "asimm", 600, 4800, 3135, 375, 0, kModelli},
        {Kind::Label, "Leeway", "", 6720, 5475, 2895, 255, 0, kModelli},
        {Kind::Plain, "", "leeway", 6720, 4320, 2895, 1095, 0, kModelli},
    };
}

// Builds "Esame funzionale": a lips frame of four checks, a column of twelve checks, the
// "Abitudini viziate" frame with its notes box, and two text boxes with captions.
QList<Item> functional() {
    const QString lips = QStringLiteral("Tessuti molli:  labbra");
    QList<Item> rows = {
        {Kind::Frame, lips, "", 240, 1320, 2415, 2055, 0, kFunzionale},
        {Kind::Check, "Ipertoniche", "ipert", 120, 300, 2175, 375, 0, lips},
        {Kind::Check, "Ipotoniche", "ipot", 120, 700, 2175, 375, 0, lips},
        {Kind::Check, "Competenti", "compet", 120, 1100, 2175, 375, 0, lips},
        {Kind::Check, "Incompetenti", "incompet", 120, 1500, 2175, 375, 0, lips},
    };
    // The twelve checks stand at left 2880, 404 apart from 1320: check 2 lands at 1320 + 808 =
    // 2128 and is 2400 wide, check 6 at 1320 + 2424 = 3744 and is 3015 wide.
    const struct {
        const char* caption;
        const char* column;
    } checks[] = {{"Respirazione orale", "respor"},
                  {"Deglutizione atipica", "deglutat"},
                  {"Alterazione della fonesi", "fonesi"},
                  {"Postura linguale bassa", "postlingbass"},
                  {"Vegetazioni adenoidee", "aden"},
                  {"Precontatti", "precont"},
                  {"Incoordinazione condilo-discale", "incoord"},
                  {"Click", "click"},
                  {"Dolore", "dolore"},
                  {"Dislocazione della mandibola", "disloc"},
                  {"Limitazione funzionale", "limitaz"},
                  {"Ipermobilità", "ipermob"}};
    // Those under the frame "Abitudini viziate" have room for their longer captions.
    for (int i = 0; i < 12; ++i)
        rows.append({Kind::Check, checks[i].caption, checks[i].column, 2880, 1320 + i * 404,
                     i < 6 ? 2400 : 3015, 375, 0, kFunzionale});
    // The frame spans tops 1200 to 3720 from left 5280; its only row, the "Prev2" box, fills it in
    // 12-point text on pale yellow.
    const QString habits = QStringLiteral("Abitudini viziate");
    rows += QList<Item>{
        // It ends above the row of "Incoordinazione condilo-discale", whose caption passes
        // under its left edge.
        {Kind::Frame, habits, "", 5280, 1200, 5895, 2520, 0, kFunzionale},
        {Kind::Plain,
         "",
         "Prev2",
         120,
         300,
         5655,
         2100,
         0,
         habits,
         {.background = kPaleYellow, .points = 12}},
        {Kind::Label, "Posizione di riposo", "", 7080, 3960, 3135, 255, 0, kFunzionale},
        {Kind::Plain, "", "posizrip", 7080, 4200, 3135, 735, 0, kFunzionale},
        {Kind::Label, "Occlusione abituale", "", 7080, 5040, 3135, 255, 0, kFunzionale},
        {Kind::Plain, "", "occlabituale", 7080, 5280, 3135, 735, 0, kFunzionale},
    };
    return rows;
}

// Builds "Ortodonzia": a rich text for conclusions and five frames of checks. "Dx", "Sx" and
// "Sospesa" repeat across frames, which is why items() gives those boxes a heardAs.
QList<Item> orthodontics() {
    const QString elastics = QStringLiteral("Elastici intermascellari");
    const QString therapy = QStringLiteral("Terapia funzionale");
    const QString devices = QStringLiteral("Dispositivi ortopedici");
    const QString skull = QStringLiteral("Telecranio");
    const QString extractions = QStringLiteral("Estrazioni");
    // Only the TEO and Delaire checks take this style; the status checks beside them in the same
    // frame keep the default.
    const Style left{.captionLeft = true};
    return {
        {Kind::Label, "Conclusioni diagnostiche e prognosi", "", 480, 960, 9495, 255, 0,
         kOrtodonzia},
        {Kind::Rich, "", "ConclusioniDiaPro", 480, 1200, 9495, 1335, 0, kOrtodonzia},
        {Kind::Frame, elastics, "", 600, 3120, 3135, 1695, 0, kOrtodonzia},
        {Kind::Label, "Elastici     2^ classe", "", 120, 420, 1755, 255, 0, elastics},
        {Kind::Check, "Dx", "el2d", 1920, 360, 555, 375, 0, elastics},
        {Kind::Check, "Sx", "el2s", 2520, 360, 555, 375, 0, elastics},
        {Kind::Label, "Elastici     3^ classe", "", 120, 1020, 1755, 255, 0, elastics},
        {Kind::Check, "Dx", "el3d", 1920, 960, 555, 375, 0, elastics},
        {Kind::Check, "Sx", "el3s", 2520, 960, 555, 375, 0, elastics},
        {Kind::Frame, therapy, "", 3960, 3120, 2895, 1695, 0, kOrtodonzia},
        {Kind::Check, "In atto", "tfinatto", 240, 360, 2415, 375, 0, therapy},
        {Kind::Check, "Sospesa", "tfsost", 240, 780, 2415, 375, 0, therapy},
        {Kind::Check, "Da attuare", "tfdaatt", 240, 1200, 2415, 375, 0, therapy},
        {Kind::Frame, devices, "", 7200, 3120, 3615, 1695, 0, kOrtodonzia},
        {Kind::Check, "TEO", "teo", 120, 360, 1095, 375, 0, devices, left},
        {Kind::Check, "Delaire", "del", 120, 780, 1095, 375, 0, devices, left},
        {Kind::Check, "In uso", "inusoteo", 1680, 360, 1815, 375, 0, devices},
        {Kind::Check, "Sospesa", "sospteo", 1680, 780, 1815, 375, 0, devices},
        {Kind::Check, "Da applicare", "daapplteo", 1680, 1200, 1815, 375, 0, devices},
        {Kind::Frame, skull, "", 600, 5400, 3135, 1695, 0, kOrtodonzia},
        {Kind::Check, "Da richiedere", "rxmanodarich", 240, 360, 2655, 375, 0, skull},
        {Kind::Check, "Richiesto", "rxmrich", 240, 780, 2655, 375, 0, skull},
        {Kind::Check, "Eseguito", "rxmeseg", 240, 1200, 2655, 375, 0, skull},
        {Kind::Frame, extractions, "", 3960, 6000, 2895, 1215, 0, kOrtodonzia},
        {Kind::Check, "Eseguite", "estreseg", 240, 360, 2415, 375, 0, extractions},
        {Kind::Check, "Da eseguire", "estrdaeseg", 240, 780, 2415, 375, 0, extractions},
    };
}

// Builds "Trattamento in corso". "ContenzBite" is read-only here, and "remember" is the notes box
// ClinicalRecord looks up by that object name.
QList<Item> currentTreatment() {
    const QString attention = QStringLiteral("Necessarie attenzioni particolari");
    const QString notes = QStringLiteral("Note");
    const Style judgements{.items = kJudgements};
    return {
        {Kind::Label, "Collaborazione", "", 360, 1080, 1935, 255, 0, kTrattamento},
        {Kind::Combo, "", "collab", 360, 1320, 1935, 315, 0, kTrattamento, judgements},
        {Kind::Label, "Igiene orale", "", 360, 2400, 1935, 255, 0, kTrattamento},
        {Kind::Combo, "", "igiene", 360, 2640, 1935, 315, 0, kTrattamento, judgements},
        {Kind::Label, "Conclusioni diagnostiche,  prognosi e prescrizioni", "", 3000, 840, 6855,
         255, 0, kTrattamento},
        {Kind::Rich, "", "tipologia", 3000, 1080, 6855, 1335, 0, kTrattamento},
        {Kind::Frame, attention, "", 3000, 3120, 2655, 1095, 0, kTrattamento},
        {Kind::Check, "Sì", "semaforoSI", 240, 420, 855, 375, 0, attention},
        {Kind::Check, "No", "semaforoNo", 1320, 420, 855, 375, 0, attention},
        {Kind::Label, "Appunti dalla scheda", "", 5880, 3000, 3975, 255, 0, kTrattamento},
        {Kind::Plain,
         "",
         "ContenzBite",
         5880,
         3240,
         3975,
         975,
         0,
         kTrattamento,
         {.readOnly = true}},
        {Kind::Frame, notes, "", 360, 4440, 9975, 2775, 0, kTrattamento},
        {Kind::Rich, "", "remember", 240, 300, 9495, 2295, 0, notes},
    };
}

// Builds "Parodontologia": four coloured panels in a two-by-two grid (lefts 120 and 5640, tops 840
// and 4080, each 5535 by 3255), 32 tooth lines over them, and the two index boxes.
QList<Item> periodontology() {
    QList<Item> rows = {
        {Kind::Panel,
         "",
         "pnlGiallo",
         120,
         840,
         5535,
         3255,
         0,
         kParodonto,
         {.background = kPaleYellow, .foreground = Qt::white}},
        {Kind::Panel,
         "",
         "pnlVerde",
         5640,
         840,
         5535,
         3255,
         0,
         kParodonto,
         {.background = kPaleGreen, .foreground = Qt::white}},
        {Kind::Panel,
         "",
         "pnlAzzurro",
         120,
         4080,
         5535,
         3255,
         0,
         kParodonto,
         {.background = kLightCyan, .foreground = Qt::white}},
        {Kind::Panel,
         "",
         "pnlRosa",
         5640,
         4080,
         5535,
         3255,
         0,
         kParodonto,
         {.background = kPink, .foreground = Qt::white}},
    };
    // Tooth positions by FDI number: quadrants 1 and 4 fill the left half, and quadrants 2 and 3
    // mirror them in the right half.
    const struct {
        int tooth;
        int left;
        int top;
    } teeth[] = {{11, 3120, 1200}, {12, 2670, 1560}, {13, 2235, 1920}, {14, 1785, 2280},
                 {15, 1335, 2640}, {16, 960, 3000},  {17, 480, 3360},  {18, 240, 3720},
                 {48, 240, 4200},  {47, 450, 4560},  {46, 960, 4920},  {45, 1335, 5280},
                 {44, 1785, 5640}, {43, 2235, 6000}, {42, 2670, 6360}, {41, 3120, 6720},
                 {21, 5760, 1200}, {22, 6210, 1560}, {23, 6645, 1920}, {24, 7095, 2280},
                 {25, 7545, 2640}, {26, 7995, 3000}, {27, 8430, 3360}, {28, 8760, 3720},
                 {38, 8760, 4200}, {37, 8430, 4560}, {36, 7995, 4920}, {35, 7545, 5280},
                 {34, 7095, 5640}, {33, 6645, 6000}, {32, 6210, 6360}, {31, 5760, 6720}};
    // Each tooth gives a line bound to its number plus "cc", so 18 gives "18cc"; teeth ending in 8
    // (18, 28, 38, 48) are 2295 wide, the rest 2415.
    for (const auto& t : teeth)
        rows.append({Kind::Line, "", QString::number(t.tooth) + "cc", t.left, t.top,
                     t.tooth % 10 == 8 ? 2295 : 2415, 285, 0, kParodonto});
    // Both index boxes start at 3840 and are 3615 wide, so they straddle the panels' vertical
    // boundary at 5640; the captions take the colours of the yellow and cyan panels.
    rows += QList<Item>{
        {Kind::Label,
         "Indice di placca",
         "",
         3840,
         2640,
         3615,
         255,
         0,
         kParodonto,
         {.background = kPaleYellow}},
        {Kind::Plain,
         "",
         "IndicePlacca",
         3840,
         2880,
         3615,
         1095,
         0,
         kParodonto,
         {.borderless = true}},
        {Kind::Label,
         "Indice di sanguinamento",
         "",
         3840,
         4200,
         3615,
         255,
         0,
         kParodonto,
         {.background = kLightCyan}},
        {Kind::Plain,
         "",
         "IndiceSanguinam",
         3840,
         4440,
         3615,
         1095,
         0,
         kParodonto,
         {.borderless = true}},
    };
    return rows;
}

// "Piano di trattamento" is a single rich text box bound to "piano di tratt".
QList<Item> plan() {
    return {
        {Kind::Rich, "Piano di trattamento", "piano di tratt", 960, 1320, 9495, 5535, 0, kPiano}};
}

// Builds "Protesi". "occlabituale" and "posizrip" are bound here as well as on "Esame funzionale",
// so both tabs show and edit the same columns.
QList<Item> prosthetics() {
    const QString vertical = QStringLiteral("Dimensione verticale");
    const QString opening = QStringLiteral("Apertura orale");
    return {
        {Kind::Frame, vertical, "", 360, 1080, 3015, 1695, 0, kProtesi},
        {Kind::Check, "Ridotta", "Ipermax", 240, 360, 2535, 375, 0, vertical},
        {Kind::Check, "Normale", "Normomax", 240, 780, 2535, 375, 0, vertical},
        {Kind::Check, "Aumentata", "Ipomax", 240, 1200, 2535, 375, 0, vertical},
        {Kind::Frame, opening, "", 3720, 1080, 3015, 1695, 0, kProtesi},
        {Kind::Check, "Ridotta", "Aperturaorridotta", 240, 360, 2535, 375, 0, opening},
        {Kind::Check, "Normale", "Aperturaornorm", 240, 780, 2535, 375, 0, opening},
        {Kind::Check, "Aumentata", "Aperturaoraum", 240, 1200, 2535, 375, 0, opening},
        {Kind::Check, "Bruxista", "Bruxomania", 7200, 2040, 1815, 375, 0, kProtesi},
        {Kind::Label, "Occlusione abituale", "", 360, 3930, 4335, 255, 0, kProtesi},
        {Kind::Plain, "", "occlabituale", 360, 4170, 4335, 975, 0, kProtesi},
        {Kind::Label, "Posizione di riposo", "", 360, 5160, 4335, 255, 0, kProtesi},
        {Kind::Plain, "", "posizrip", 360, 5400, 4335, 975, 0, kProtesi},
        {Kind::Label, "Tipo di lega \\ colore", "", 5160, 4680, 5175, 255, 0, kProtesi},
        {Kind::Plain, "", "LegaColore", 5160, 4920, 5175, 1455, 0, kProtesi, {.background = kGrey}},
    };
}

// "Chirurgia" holds one caption and one borderless text box bound to "testo11".
QList<Item> surgery() {
    return {
        {Kind::Label, "Note sul trattamento chirurgico:", "", 1680, 1800, 5295, 255, 0, kChirurgia},
        {Kind::Plain, "", "testo11", 1680, 2040, 5295, 2295, 0, kChirurgia, {.borderless = true}},
    };
}

} // namespace

// Page captions in tab order, the same strings the top-level items give as their parent.
QStringList tabCaptions() {
    return {kAnamnesi,  kModelli, kFunzionale, kOrtodonzia, kTrattamento,
            kParodonto, kPiano,   kProtesi,    kChirurgia};
}

// Concatenates the items of all nine tabs and gives each its spoken name where its caption alone
// would be ambiguous.
QList<Item> items() {
    // Boxes whose captions repeat on the record ("Dx" on two rows, "Ridotta" in two frames) are
    // heard with what tells them apart.
    static const QHash<QString, QString> heardAs = {
        {"el2d", "Elastici 2^ classe: Dx"},
        {"el2s", "Elastici 2^ classe: Sx"},
        {"el3d", "Elastici 3^ classe: Dx"},
        {"el3s", "Elastici 3^ classe: Sx"},
        {"tfsost", "Terapia funzionale: Sospesa"},
        {"sospteo", "Dispositivi ortopedici: Sospesa"},
        {"Ipermax", "Dimensione verticale: Ridotta"},
        {"Normomax", "Dimensione verticale: Normale"},
        {"Ipomax", "Dimensione verticale: Aumentata"},
        {"Aperturaorridotta", "Apertura orale: Ridotta"},
        {"Aperturaornorm", "Apertura orale: Normale"},
        {"Aperturaoraum", "Apertura orale: Aumentata"},
    };
    // Tab order is kept; within each builder a frame comes before the rows that name it as parent.
    QList<Item> all = anamnesis() + models() + functional() + orthodontics() + currentTreatment() +
                      periodontology() + plan() + prosthetics() + surgery();
    // Items without an entry, including every label and frame since their name is empty, get
    // QHash::value's default: an empty string.
    for (Item& item : all)
        item.heardAs = heardAs.value(item.name);
    return all;
}

} // namespace clinicalform
