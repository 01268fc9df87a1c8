// SPDX-License-Identifier: GPL-3.0-or-later

#include "clinical/PeriodontalChart.h"

#include "app/App.h"
#include "clinical/PeriodontalSheet.h"
#include "common/Clock.h"
#include "practice/PatientRecord.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "ui/Dialogs.h"
#include "ui/LayoutTable.h"
#include "ui/PeriodontalChartView.h"
#include "ui/ToothStatus.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPainter>
#include <QSpinBox>
#include <QStringListModel>

using perio::ToothValues;

// The full-mouth plaque and bleeding scores over the exams, oldest on the left.
class ScoreHistory : public QWidget {
public:
    explicit ScoreHistory(QWidget* parent)
        : QWidget(parent) {
        setAccessibleName(QStringLiteral("Storico dei punteggi"));
    }
    // Keeps its own copy of the list for painting, and gives screen readers the same figures as
    // text through the accessible description. update() only schedules a repaint.
    void setExams(const QList<periodontalexams::ExamDate>& exams) {
        m_exams = exams;
        setAccessibleDescription(periodontalsheet::historyText(exams));
        update();
    }

protected:
    // The drawing is done by periodontalsheet::paintHistory, which the printed sheet also uses, so
    // the screen and the paper show the same plot.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        periodontalsheet::paintHistory(painter, rect(), m_exams, font());
    }

private:
    // Held in the order readExams received it; paintHistory places the exams left to right by
    // their index in this list.
    QList<periodontalexams::ExamDate> m_exams;
};

namespace {

// Used for mobility and furcations. showTooth writes an empty value as -1, which shows as "-".
// storeToothPanel reads any negative value back as "not recorded". For example, an unrecorded
// mobility is shown as "-" and is stored again as empty.
QSpinBox* spinBox(QWidget* parent, const QString& name, int maximum) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(name);
    // The lowest value stands for "not recorded".
    box->setRange(-1, maximum);
    box->setSpecialValueText(QStringLiteral("-"));
    return box;
}

} // namespace

// The build order matters. buildToothPanel and buildControls look up the frames and labels that
// form::build creates inside buildControls, so buildControls must run first.
PeriodontalChart::PeriodontalChart(App& app)
    : Screen(app, kName, QStringLiteral("Cartella parodontale")) {
    fixClientSize(21000, 13500);
    buildControls();
    buildToothPanel();
    buildMenus();
}

void PeriodontalChart::buildControls() {
    QWidget* client = centralWidget();
    const QList<QWidget*> made =
        form::build(client, {{form::Kind::Label, QStringLiteral("Paziente:"),
                              QStringLiteral("LabelPaziente"), 120, 150, 1000, 285},
                             {form::Kind::Label,
                              QString(),
                              QStringLiteral("Paziente"),
                              1140,
                              150,
                              4200,
                              285,
                              0,
                              {},
                              {.bold = true}},
                             {form::Kind::Label, QStringLiteral("Esame &del"),
                              QStringLiteral("LabelEsame"), 5500, 150, 1000, 285},
                             {form::Kind::Label, QStringLiteral("&Confronta con"),
                              QStringLiteral("LabelConfronto"), 10350, 150, 1400, 285},
                             {form::Kind::Label, QStringLiteral("Inse&rimento"),
                              QStringLiteral("LabelInserimento"), 14100, 150, 1150, 285},
                             {form::Kind::Frame, QStringLiteral("Dente"),
                              QStringLiteral("FrameDente"), 13800, 600, 7080, 2700},
                             {form::Kind::Frame, QStringLiteral("Punteggi"),
                              QStringLiteral("FramePunteggi"), 13800, 3420, 7080, 2880},
                             {form::Kind::Frame, QStringLiteral("Confronto"),
                              QStringLiteral("FrameConfronto"), 13800, 6420, 7080, 5700}});
    // The patient-name label is found by its position: it is the second entry of the list above,
    // the bold one with no text.
    m_patientName = static_cast<QLabel*>(made[1]);
    m_patientName->setAccessibleName(QStringLiteral("Paziente"));

    // The label is found by its object name in the form list above, so its mnemonic moves focus to
    // the combo. Both names must stay in step.
    const auto combo = [&](const QString& name, const QString& label, int left, int width) {
        auto* box = new QComboBox(client);
        box->setObjectName(name);
        box->setAccessibleName(name);
        twips::place(box, left, 105, width, 345);
        client->findChild<QLabel*>(label)->setBuddy(box);
        return box;
    };
    m_exams = combo(QStringLiteral("Esame"), QStringLiteral("LabelEsame"), 6540, 1700);
    connect(addButton(QStringLiteral("&Nuovo esame"), 8400, 90, 1750, 375),
            &QAbstractButton::clicked, this, &PeriodontalChart::startExam);
    m_compareWith =
        combo(QStringLiteral("Confronta con"), QStringLiteral("LabelConfronto"), 11800, 2100);
    m_pass = combo(QStringLiteral("Inserimento"), QStringLiteral("LabelInserimento"), 15300, 2400);
    // The item order is depth first, then margin. The two connections further down map index 0 to
    // Pass::Depth and index 1 to Pass::Margin.
    m_pass->addItems({QStringLiteral("Profondità"), QStringLiteral("Margine gengivale")});

    m_chart = new PeriodontalChartView(client);
    m_chart->setObjectName(QStringLiteral("Disegno"));
    m_chart->setAccessibleName(QStringLiteral("Cartella parodontale: i siti lungo il percorso "
                                              "di sondaggio"));
    twips::place(m_chart, 120, 600, 13500, 11600);

    QWidget* scores = client->findChild<QWidget*>(QStringLiteral("FramePunteggi"));
    const QStringList& captions = periodontalsheet::scoreCaptions();
    // Each caption gets a caption label and a value label, in rows 360 twips apart. m_scores keeps
    // the caption order, so showScores and scoreText can find a value by its position in
    // scoreCaptions.
    for (int i = 0; i < captions.size(); ++i) {
        auto* caption = new QLabel(captions[i] + u':', scores);
        twips::place(caption, 150, 300 + i * 360, 3900, 285);
        auto* value = new QLabel(scores);
        value->setObjectName(captions[i]);
        value->setAccessibleName(captions[i]);
        twips::place(value, 4100, 300 + i * 360, 2800, 285);
        m_scores << value;
    }

    QWidget* comparisonFrame = client->findChild<QWidget*>(QStringLiteral("FrameConfronto"));
    auto* changesCaption =
        new QLabel(QStringLiteral("&Variazioni (▲: peggiorato di 2 mm o più)"), comparisonFrame);
    twips::place(changesCaption, 150, 270, 6800, 285);
    m_changes = new QListView(comparisonFrame);
    m_changes->setObjectName(QStringLiteral("Variazioni"));
    m_changes->setAccessibleName(QStringLiteral("Variazioni"));
    m_changes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The model is owned by the screen. changes() returns its lines.
    m_changeLines = new QStringListModel(this);
    m_changes->setModel(m_changeLines);
    changesCaption->setBuddy(m_changes);
    twips::place(m_changes, 150, 600, 6780, 2700);
    auto* historyCaption = new QLabel(
        QStringLiteral("Storico: placca (blu) e sanguinamento (rosso), %"), comparisonFrame);
    twips::place(historyCaption, 150, 3390, 6800, 285);
    m_history = new ScoreHistory(comparisonFrame);
    twips::place(m_history, 150, 3700, 6780, 1900);

    m_message = new QLabel(client);
    m_message->setObjectName(QStringLiteral("Messaggio"));
    m_message->setAccessibleName(QStringLiteral("Messaggio"));
    m_message->setWordWrap(true);
    twips::place(m_message, 120, 12300, 20760, 420);
    auto* keys = new QLabel(
        QStringLiteral("Tasti: una cifra inserisce il valore del sito e passa al successivo; + e "
                       "una cifra: da 10 a 15; - e una cifra: margine negativo; S o spazio: "
                       "sanguinamento, P: placca, U: suppurazione (sul sito appena inserito); M: "
                       "profondità/margine; frecce e Backspace: spostarsi; Canc: svuota il sito."),
        client);
    keys->setWordWrap(true);
    twips::place(keys, 120, 12780, 20760, 600);

    // These connections use activated, which is emitted only when the user picks an item. Because
    // of that, the clear, addItem and setCurrentIndex calls in readExams do not re-enter showExam
    // or showComparison; readExams calls showExam itself.
    connect(m_exams, &QComboBox::activated, this, [this] { showExam(); });
    connect(m_compareWith, &QComboBox::activated, this, [this] { showComparison(); });
    connect(m_pass, &QComboBox::activated, this, [this](int index) {
        m_chart->setPass(index == 0 ? PeriodontalChartView::Pass::Depth
                                    : PeriodontalChartView::Pass::Margin);
    });
    // This keeps the combo in step when the pass is changed from the chart's keyboard (the M key).
    // setCurrentIndex does not emit activated, so the two connections cannot loop.
    connect(m_chart, &PeriodontalChartView::passChanged, this, [this] {
        m_pass->setCurrentIndex(m_chart->pass() == PeriodontalChartView::Pass::Depth ? 0 : 1);
    });
    // Every value typed on the chart is written at once by storeTooth. No save step is pending for
    // these values.
    connect(m_chart, &PeriodontalChartView::toothTyped, this, &PeriodontalChart::storeTooth);
    connect(m_chart, &PeriodontalChartView::cursorMoved, this, [this] {
        m_message->clear();
        showTooth();
    });
    // A refusal text from the chart stays in the message line until the cursor moves, which clears
    // it.
    connect(m_chart, &PeriodontalChartView::refused, m_message, &QLabel::setText);
}

void PeriodontalChart::buildToothPanel() {
    QWidget* frame = centralWidget()->findChild<QWidget*>(QStringLiteral("FrameDente"));
    m_toothCaption = new QLabel(frame);
    m_toothCaption->setObjectName(QStringLiteral("DenteInEsame"));
    m_toothCaption->setAccessibleName(QStringLiteral("Dente in esame"));
    twips::place(m_toothCaption, 150, 270, 6800, 285);
    m_missing = new QCheckBox(QStringLiteral("&Assente"), frame);
    m_implant = new QCheckBox(QStringLiteral("&Impianto"), frame);
    for (QCheckBox* box : {m_missing, m_implant})
        box->setObjectName(box->text());
    twips::place(m_missing, 150, 640, 1700, 285);
    twips::place(m_implant, 2000, 640, 1700, 285);
    auto* mobilityCaption = new QLabel(QStringLiteral("&Mobilità"), frame);
    twips::place(mobilityCaption, 150, 1080, 1300, 285);
    m_mobility = spinBox(frame, QStringLiteral("Mobilità"), perio::kMobilityMax);
    mobilityCaption->setBuddy(m_mobility);
    twips::place(m_mobility, 1500, 1020, 900, 345);
    auto* furcationCaption = new QLabel(QStringLiteral("&Forcazioni"), frame);
    twips::place(furcationCaption, 2600, 1080, 1300, 285);
    // One box per furcation, 1000 twips apart. Only the first box is the buddy of the
    // "&Forcazioni" label. showTooth later disables any box beyond the furcations the current
    // tooth has.
    for (int f = 0; f < perio::kFurcations; ++f) {
        m_furcations << spinBox(frame, QStringLiteral("Forcazione %1").arg(f + 1),
                                perio::kFurcationMax);
        twips::place(m_furcations[f], 3900 + f * 1000, 1020, 900, 345);
    }
    furcationCaption->setBuddy(m_furcations[0]);
    auto* noteCaption = new QLabel(QStringLiteral("N&ota"), frame);
    twips::place(noteCaption, 150, 1560, 900, 285);
    m_note = new QLineEdit(frame);
    m_note->setObjectName(QStringLiteral("Nota"));
    m_note->setAccessibleName(QStringLiteral("Nota"));
    m_note->setMaxLength(200);
    noteCaption->setBuddy(m_note);
    twips::place(m_note, 1100, 1500, 5800, 345);

    // toggled and valueChanged also fire when showTooth fills these widgets in code.
    // storeToothPanel relies on m_showing to ignore those signals.
    for (QCheckBox* box : {m_missing, m_implant})
        connect(box, &QCheckBox::toggled, this, &PeriodontalChart::storeToothPanel);
    for (QSpinBox* box : m_furcations + QList<QSpinBox*>{m_mobility})
        connect(box, &QSpinBox::valueChanged, this, &PeriodontalChart::storeToothPanel);
    // The note is stored only when editing finishes. While the user is typing it, closing,
    // writePendingEdits and backToPrevious call storeToothPanel so that the note is not lost.
    connect(m_note, &QLineEdit::editingFinished, this, &PeriodontalChart::storeToothPanel);
}

void PeriodontalChart::buildMenus() {
    connect(addMenuItem(nullptr, QStringLiteral("&Stampa")), &QAction::triggered, this,
            &PeriodontalChart::print);
    connect(addMenuItem(nullptr, QStringLiteral("&Esci")), &QAction::triggered, this,
            &PeriodontalChart::backToPrevious);
}

// load only opens the patient record. The exams themselves are read in takePatient.
void PeriodontalChart::load() {
    openPatientRecord();
}

// The patient is kept before readExams, because readExams and the later stores use m_patient.id.
// readExams(0) selects the last listed exam unless one exam has id 0. When showPatientRow fails,
// the screen reports false and focus is not moved to the chart.
bool PeriodontalChart::takePatient(const PatientInHand& patient, Screen& from) {
    m_patient = patient;
    m_from = &from;
    m_patientName->setText(patient.surname + u' ' + patient.firstName);
    m_compared.reset();
    readExams(0);
    if (!showPatientRow(patientRecord().rows(), patient.id))
        return false;
    m_chart->setFocus();
    return true;
}

// On a store error the list is emptied, so both combos show no exams. selected defaults to the
// last index, or to -1 when there are none, and -1 leaves the exam combo without a selection. Item
// 0 of the comparison combo is "Nessuno", so comparison index i+1 is m_examDates[i]. For example,
// with three exams and selectId equal to the second exam's id, selected becomes 1.
void PeriodontalChart::readExams(qint64 selectId) {
    try {
        m_examDates = periodontalexams::listOf(*Database::open(app().databasePath()), m_patient.id);
    } catch (const StoreError& error) {
        m_examDates.clear();
        reportStoreError(error);
    }
    m_exams->clear();
    m_compareWith->clear();
    m_compareWith->addItem(QStringLiteral("Nessuno"));
    int selected = int(m_examDates.size()) - 1;
    for (int i = 0; i < m_examDates.size(); ++i) {
        const QString date = m_examDates[i].date.toString(QStringLiteral("dd/MM/yyyy"));
        m_exams->addItem(date);
        m_compareWith->addItem(date);
        if (m_examDates[i].id == selectId)
            selected = i;
    }
    m_exams->setCurrentIndex(selected);
    m_history->setExams(m_examDates);
    showExam();
}

// An out-of-range index or a read error gives an empty exam to the chart. The comparison is
// refreshed first because it sets m_compared, which print uses. The tooth panel and the scores are
// refreshed after it.
void PeriodontalChart::showExam() {
    const int index = m_exams->currentIndex();
    std::optional<perio::Exam> exam;
    if (index >= 0 && index < m_examDates.size()) {
        try {
            exam = periodontalexams::read(*Database::open(app().databasePath()),
                                          m_examDates[index].id);
        } catch (const StoreError& error) {
            reportStoreError(error);
        }
    }
    m_chart->setExam(exam);
    showComparison();
    showTooth();
    showScores();
}

void PeriodontalChart::showComparison() {
    // The minus one removes the "Nessuno" entry. Index 0 becomes -1, which means no comparison.
    // With no exam shown, nothing is read, and compare then returns no lines and no worsened
    // sites.
    const int index = m_compareWith->currentIndex() - 1;
    m_compared.reset();
    if (m_chart->hasExam() && index >= 0 && index < m_examDates.size()) {
        try {
            m_compared = periodontalexams::read(*Database::open(app().databasePath()),
                                                m_examDates[index].id);
        } catch (const StoreError& error) {
            reportStoreError(error);
        }
    }
    const periodontalsheet::Comparison comparison =
        periodontalsheet::compare(m_chart->exam(), m_compared);
    m_changeLines->setStringList(comparison.lines);
    m_chart->setWorsened(comparison.worsened);
}

QStringList PeriodontalChart::changes() const {
    return m_changeLines->stringList();
}

// A caption's position in scoreCaptions is the position of its value label. A caption that is not
// in the list gives an empty string.
QString PeriodontalChart::scoreText(const QString& caption) const {
    const int index = int(periodontalsheet::scoreCaptions().indexOf(caption));
    return index >= 0 ? m_scores[index]->text() : QString();
}

// With no exam, values is empty, and value(i) gives an empty string for every label, which clears
// them all.
void PeriodontalChart::showScores() {
    const QStringList values = m_chart->hasExam()
                                   ? periodontalsheet::scoreValues(perio::score(m_chart->exam()))
                                   : QStringList();
    for (int i = 0; i < m_scores.size(); ++i)
        m_scores[i]->setText(values.value(i));
}

// The panel is disabled when no exam is shown. m_showing is raised while the widgets are set in
// code, so the signals this fires do not write back through storeToothPanel. The note is not
// overwritten while it has focus, so a note still being typed survives a refresh after another
// value is stored.
void PeriodontalChart::showTooth() {
    const bool enabled = m_chart->hasExam();
    for (QWidget* box : std::initializer_list<QWidget*>{m_missing, m_implant, m_mobility, m_note})
        box->setEnabled(enabled);
    const perio::SiteRef site = m_chart->cursorSite();
    const ToothValues& tooth = m_chart->exam().teeth[site.tooth];
    m_showing = true;
    m_toothCaption->setText(enabled ? periodontal::siteText(m_chart->exam(), site) : QString());
    m_missing->setChecked(tooth.missing);
    m_implant->setChecked(tooth.implant);
    m_mobility->setValue(tooth.mobility.value_or(-1));
    for (int f = 0; f < perio::kFurcations; ++f) {
        m_furcations[f]->setValue(tooth.furcation[f].value_or(-1));
        m_furcations[f]->setEnabled(enabled && f < perio::furcationCount(site.tooth));
    }
    if (!m_note->hasFocus())
        m_note->setText(tooth.note);
    m_showing = false;
}

// The stored tooth is copied and the panel's fields are laid over it. The copy is written only if
// it differs from what the chart holds. For example, the note losing focus unchanged writes
// nothing.
void PeriodontalChart::storeToothPanel() {
    if (m_showing || !m_chart->hasExam())
        return;
    const int tooth = m_chart->cursorSite().tooth;
    ToothValues typed = m_chart->exam().teeth[tooth];
    typed.missing = m_missing->isChecked();
    typed.implant = m_implant->isChecked();
    const auto value = [](const QSpinBox* box) {
        return box->value() < 0 ? std::nullopt : std::optional<int>(box->value());
    };
    typed.mobility = value(m_mobility);
    for (int f = 0; f < perio::kFurcations; ++f)
        typed.furcation[f] = value(m_furcations[f]);
    typed.note = m_note->text();
    if (typed != m_chart->exam().teeth[tooth])
        storeTooth(tooth, typed);
}

// writeTooth receives both the chart's current values for the tooth and the typed ones. The chart
// then takes written.stored, the values the store kept. Any refused part is reported as changed
// elsewhere. If the exam's row is gone, the exam list is read again. All three views are refreshed
// whether the write worked or not.
void PeriodontalChart::storeTooth(int tooth, const ToothValues& typed) {
    try {
        const periodontalexams::Written written =
            periodontalexams::writeTooth(*Database::open(app().databasePath()), m_chart->exam().id,
                                         tooth, m_chart->exam().teeth[tooth], typed);
        m_chart->setTooth(tooth, written.stored);
        if (!written.refused.isEmpty())
            reportStoreError(
                StoreError(StoreErrorCode::ChangedElsewhere, QString(), written.refused));
    } catch (const StoreError& error) {
        reportStoreError(error);
        if (error.code() == StoreErrorCode::RowMissing)
            readExams(0);
    }
    showComparison();
    showTooth();
    showScores();
}

// The teeth are found by reading the works chart card of the current patient row, one text slot
// per permanent tooth, lowercased and matched against word stems. The list is empty when the card
// is not open or has no current row.
QList<int> PeriodontalChart::missingTeethToOffer() {
    QList<int> missing;
    const Recordset& card = patientRecord().rows();
    if (!card.isOpen() || !card.hasCurrent())
        return missing;
    for (int t = 0; t < perio::kPermanentTeeth; ++t) {
        const QString slot = teeth::plainText(card.text(perio::teeth()[t])).toLower();
        if (slot.contains(QStringLiteral("estra")) || slot.contains(QStringLiteral("assent")) ||
            slot.contains(QStringLiteral("mancan")))
            missing << t;
    }
    return missing;
}

// This does nothing for a patient not yet stored. Teeth marked missing in the exam shown on the
// chart are carried forward without asking.
void PeriodontalChart::startExam() {
    if (!m_patient.isStored())
        return;
    QList<int> missing;
    // The teeth missing at the last exam stay missing; those the works chart names as extracted
    // or missing are offered.
    if (m_chart->hasExam() && !m_examDates.isEmpty()) {
        for (int t = 0; t < perio::kPermanentTeeth; ++t)
            if (m_chart->exam().teeth[t].missing)
                missing << t;
    }
    // Only card teeth that are not already carried forward are offered. They are added only if the
    // user answers yes.
    QStringList offered;
    QList<int> fromChart;
    for (int t : missingTeethToOffer())
        if (!missing.contains(t)) {
            fromChart << t;
            offered << perio::teeth()[t];
        }
    if (!offered.isEmpty() &&
        app().dialogs().askYesNo(this, QStringLiteral("Nella cartella dei lavori risultano "
                                                      "estratti o assenti i denti %1: segnarli "
                                                      "come assenti nel nuovo esame?")
                                           .arg(offered.join(QStringLiteral(", ")))))
        missing += fromChart;
    // The new exam is dated today. readExams(id) then selects it. On failure the list stays as it
    // was.
    try {
        const qint64 id = periodontalexams::start(*Database::open(app().databasePath()),
                                                  m_patient.id, app().clock().today(), missing);
        readExams(id);
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    m_chart->setFocus();
}

// This does nothing without a shown exam. A failure to read the practice header stops the print.
// The sheet takes m_compared, so it prints the comparison currently shown.
void PeriodontalChart::print() {
    if (!m_chart->hasExam())
        return;
    periodontalsheet::Sheet sheet;
    try {
        sheet.practice = periodontalsheet::practiceHeader(*Database::open(app().databasePath()));
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    sheet.patient = m_patient.surname + u' ' + m_patient.firstName;
    sheet.birthDate = m_patient.birthDate;
    sheet.exam = m_chart->exam();
    sheet.compared = m_compared;
    sheet.history = m_examDates;
    app().print(this, [&](PrintSurface& surface) { periodontalsheet::draw(surface, sheet); });
}

void PeriodontalChart::closing() {
    storeToothPanel();
}

// This always reports success, because storeToothPanel reports its own store errors and does not
// fail.
bool PeriodontalChart::writePendingEdits() {
    storeToothPanel();
    return true;
}

// Pending panel edits are stored before the screen returns to the screen it came from. m_from is a
// QPointer, so it becomes null if that screen was destroyed.
void PeriodontalChart::backToPrevious() {
    storeToothPanel();
    returnTo(m_from);
}

// The close box behaves like "&Esci".
void PeriodontalChart::closeBoxClicked() {
    backToPrevious();
}
