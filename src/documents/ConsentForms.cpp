// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/ConsentForms.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "practice/ConsentDocument.h"
#include "practice/ContactConsents.h"
#include "practice/PatientInHand.h"
#include "practice/PatientLists.h"
#include "practice/PatientRecord.h"
#include "practice/PracticeTexts.h"
#include "practice/Scanner.h"
#include "practice/TextFields.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/AccessRoles.h"
#include "ui/Dialogs.h"
#include "ui/SignaturePad.h"
#include "ui/StoreMessages.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace consentforms;

namespace {

// Combo rows follow this order: showForm maps a form's kind to a row with indexOf and saveForm
// maps the row back with value, so both directions agree.
const QList<Kind> kKinds{Kind::Treatment, Kind::Privacy, Kind::Contacts};

// A caption a little wider than its text, so no font rounding cuts its last letter.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Six extra pixels of width over the measured advance of the text.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 6);
    return label;
}

// A row of a form: its caption, and the box heard by that name (unless it has one of its own).
template <class Field> void addCaptioned(QFormLayout* form, const QString& text, Field* field) {
    QLabel* label = caption(text, form->parentWidget());
    // The branch is compile-time because layouts are passed too (the version row, the signer row,
    // the contact ways), and a layout has no buddy or accessible name.
    if constexpr (std::is_base_of_v<QWidget, Field>) {
        label->setBuddy(field);
        if (field->accessibleName().isEmpty())
            field->setAccessibleName(text);
    }
    form->addRow(label, field);
}

QPushButton* button(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    // The object name is the caption as given, ampersand included, so it changes whenever the
    // caption does.
    b->setObjectName(caption);
    return b;
}

} // namespace

ConsentForms::ConsentForms(App& app)
    : Screen(app, kName, QStringLiteral("Moduli di consenso")) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(centralWidget());
    m_patientLabel = new QLabel(centralWidget());
    m_patientLabel->setObjectName(QStringLiteral("lblPaziente"));
    outer->addWidget(m_patientLabel);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);
    m_list = new QListWidget(centralWidget());
    m_list->setObjectName(QStringLiteral("lstModuli"));
    m_list->setAccessibleName(QStringLiteral("Moduli"));
    m_list->setMinimumWidth(260);
    body->addWidget(m_list);
    m_pages = new QTabWidget(centralWidget());
    m_pages->setObjectName(QStringLiteral("tabModuli"));
    body->addWidget(m_pages, 1);
    auto* formPage = new QWidget;
    auto* signingPage = new QWidget;
    auto* signedPage = new QWidget;
    // Tab indexes are fixed by this order: 0 signing, 1 form text, 2 signed consents;
    // chooseCategory, newForm and keep switch tabs by these numbers.
    m_pages->addTab(signingPage, QStringLiteral("Anteprima e firma"));
    m_pages->addTab(formPage, QStringLiteral("Testo del modulo"));
    m_pages->addTab(signedPage, QStringLiteral("Consensi firmati"));
    buildFormPage(formPage);
    buildSigningPage(signingPage);
    buildSignedPage(signedPage);
    auto* exit = button(QStringLiteral("&Esci"), centralWidget());
    connect(exit, &QPushButton::clicked, this, &ConsentForms::closeBoxClicked);
    outer->addWidget(exit, 0, Qt::AlignRight);
    // Connected after the pages are built, so every later change of row fills the form boxes
    // through showForm.
    connect(m_list, &QListWidget::currentRowChanged, this, &ConsentForms::showForm);
    resize(1180, 760);
}

void ConsentForms::buildFormPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    m_formName = new QLineEdit(page);
    m_formName->setObjectName(QStringLiteral("txtNomeModulo"));
    m_formName->setMaxLength(100);
    addCaptioned(fields, QStringLiteral("Nome"), m_formName);
    m_kind = new QComboBox(page);
    m_kind->setObjectName(QStringLiteral("cboTipo"));
    for (Kind kind : kKinds)
        m_kind->addItem(kindName(kind));
    addCaptioned(fields, QStringLiteral("Tipo"), m_kind);
    m_categories = new QLineEdit(page);
    m_categories->setObjectName(QStringLiteral("txtCategorie"));
    m_categories->setToolTip(QStringLiteral("Le categorie di prestazioni coperte, separate da "
                                            "virgole (solo per i consensi a un trattamento)"));
    addCaptioned(fields, QStringLiteral("Categorie"), m_categories);
    m_guardianForm = new QCheckBox(QStringLiteral("Firmato da un genitore o tutore"), page);
    m_guardianForm->setObjectName(QStringLiteral("chkTutore"));
    fields->addRow(QString(), m_guardianForm);
    auto* versions = new QHBoxLayout;
    m_version = caption(QStringLiteral("versione 00000"), page);
    m_version->setObjectName(QStringLiteral("lblVersione"));
    versions->addWidget(m_version);
    versions->addStretch();
    versions->addWidget(caption(QStringLiteral("Da firmare di nuovo dalla versione"), page));
    m_resignFrom = new QSpinBox(page);
    m_resignFrom->setObjectName(QStringLiteral("spnRifirma"));
    m_resignFrom->setAccessibleName(QStringLiteral("Da firmare di nuovo dalla versione"));
    // Zero shows as nessuna through the special value text; any other value is a version number.
    m_resignFrom->setRange(0, 100000);
    m_resignFrom->setSpecialValueText(QStringLiteral("nessuna"));
    versions->addWidget(m_resignFrom);
    addCaptioned(fields, QStringLiteral("Versione"), versions);

    auto* editing = new QHBoxLayout;
    layout->addLayout(editing, 1);
    m_text = new QPlainTextEdit(page);
    m_text->setObjectName(QStringLiteral("txtTesto"));
    m_text->setAccessibleName(QStringLiteral("Testo del modulo"));
    editing->addWidget(m_text, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(caption(QStringLiteral("Campi (doppio clic per inserire)"), page));
    m_fields = new QListWidget(page);
    m_fields->setObjectName(QStringLiteral("lstCampi"));
    m_fields->setAccessibleName(QStringLiteral("Campi"));
    for (const textfields::Field& f : textfields::known()) {
        auto* item = new QListWidgetItem(QStringLiteral("{%1}  %2").arg(f.name, f.description));
        // The user role holds only the placeholder in braces, which a double click inserts; the
        // shown text adds the description.
        item->setData(Qt::UserRole, QStringLiteral("{%1}").arg(f.name));
        m_fields->addItem(item);
    }
    connect(m_fields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The text box is read-only when the user may not edit texts, and then the insertion is
        // ignored.
        if (!m_text->isReadOnly())
            m_text->insertPlainText(item->data(Qt::UserRole).toString());
    });
    side->addWidget(m_fields);
    editing->addLayout(side, 2);

    auto* commands = new QHBoxLayout;
    layout->addLayout(commands);
    auto* add = button(QStringLiteral("&Nuovo modulo"), page);
    m_save = button(QStringLiteral("&Salva modulo"), page);
    commands->addWidget(add);
    commands->addWidget(m_save);
    commands->addStretch();
    connect(add, &QPushButton::clicked, this, &ConsentForms::newForm);
    connect(m_save, &QPushButton::clicked, this, &ConsentForms::saveForm);
}

void ConsentForms::buildSigningPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    m_treatments = new QLineEdit(page);
    m_treatments->setObjectName(QStringLiteral("txtPrestazioni"));
    m_treatments->setToolTip(QStringLiteral("Le prestazioni del preventivo a cui il consenso si "
                                            "riferisce"));
    addCaptioned(fields, QStringLiteral("Prestazioni"), m_treatments);
    m_estimateLines = new QListWidget(page);
    m_estimateLines->setObjectName(QStringLiteral("lstPreventivo"));
    m_estimateLines->setToolTip(QStringLiteral("Le righe del preventivo del paziente: quelle "
                                               "spuntate diventano le prestazioni del modulo"));
    // Four text lines plus 8 pixels of frame.
    m_estimateLines->setFixedHeight(m_estimateLines->fontMetrics().lineSpacing() * 4 + 8);
    addCaptioned(fields, QStringLiteral("Dal preventivo"), m_estimateLines);
    // Each tick or untick rebuilds the treatments text from every ticked line, replacing whatever
    // was typed there; setting it fires textChanged, which refreshes the preview.
    connect(m_estimateLines, &QListWidget::itemChanged, this, [this] {
        QStringList ticked;
        for (int i = 0; i < m_estimateLines->count(); ++i)
            if (m_estimateLines->item(i)->checkState() == Qt::Checked)
                ticked << m_estimateLines->item(i)->text().trimmed();
        m_treatments->setText(ticked.join(QStringLiteral("; ")));
    });
    auto* signer = new QHBoxLayout;
    m_signer = new QComboBox(page);
    m_signer->setObjectName(QStringLiteral("cboFirmatario"));
    m_signer->setAccessibleName(QStringLiteral("Firma"));
    // Row 1 means a guardian signs: signerCaption and keep test this index.
    m_signer->addItems({QStringLiteral("Il paziente"), QStringLiteral("Un genitore o tutore")});
    signer->addWidget(m_signer);
    m_guardianName = new QLineEdit(page);
    m_guardianName->setObjectName(QStringLiteral("txtNomeTutore"));
    m_guardianName->setAccessibleName(QStringLiteral("Genitore o tutore"));
    m_guardianName->setPlaceholderText(QStringLiteral("nome e cognome del genitore o tutore"));
    m_guardianName->setMaxLength(100);
    signer->addWidget(m_guardianName, 1);
    addCaptioned(fields, QStringLiteral("Firma"), signer);
    auto* ways = new QHBoxLayout;
    m_sms = new QCheckBox(QStringLiteral("SMS"), page);
    m_email = new QCheckBox(QStringLiteral("e-mail"), page);
    m_post = new QCheckBox(QStringLiteral("posta"), page);
    for (QCheckBox* box : {m_sms, m_email, m_post}) {
        // Object names come from the captions, giving chkSMS, chke-mail and chkposta.
        box->setObjectName(QStringLiteral("chk") + box->text());
        ways->addWidget(box);
    }
    ways->addStretch();
    addCaptioned(fields, QStringLiteral("Contatti consentiti"), ways);
    m_preview = new QPlainTextEdit(page);
    m_preview->setObjectName(QStringLiteral("txtAnteprima"));
    m_preview->setAccessibleName(QStringLiteral("Anteprima"));
    m_preview->setReadOnly(true);
    layout->addWidget(m_preview, 1);
    auto* signing = new QHBoxLayout;
    layout->addLayout(signing);
    m_pad = new SignaturePad(page);
    m_pad->setObjectName(QStringLiteral("picFirma"));
    m_pad->setFixedSize(480, 150);
    signing->addWidget(m_pad);
    auto* commands = new QVBoxLayout;
    signing->addLayout(commands);
    // The helper captures page and commands by reference and is called only in this function,
    // while both are still in scope.
    const auto command = [&](const QString& caption, auto slot) {
        QPushButton* b = button(caption, page);
        commands->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    command(QStringLiteral("S&tampa..."), [this] { print(); });
    command(QStringLiteral("&Cancella firma"), [this] { m_pad->clear(); });
    command(QStringLiteral("&Registra firma"), [this] { signOnScreen(); });
    command(QStringLiteral("Firmato su carta, da &file..."), [this] { signFromFile(); });
    command(QStringLiteral("Firmato su carta, da scanne&r"), [this] { signFromScanner(); });
    commands->addStretch();
    // Any change to the treatments, the guardian's name or the signer redraws the preview with the
    // fields filled in again.
    for (QLineEdit* box : {m_treatments, m_guardianName})
        connect(box, &QLineEdit::textChanged, this, &ConsentForms::refreshPreview);
    connect(m_signer, &QComboBox::currentIndexChanged, this, &ConsentForms::refreshPreview);
}

void ConsentForms::buildSignedPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    // Seven columns, matching the seven cells readSigned builds per row.
    m_signedList = new QTableWidget(0, 7, page);
    m_signedList->setObjectName(QStringLiteral("grdFirmati"));
    m_signedList->setAccessibleName(QStringLiteral("Consensi firmati"));
    m_signedList->setHorizontalHeaderLabels(
        {QStringLiteral("Data"), QStringLiteral("Modulo"), QStringLiteral("Versione"),
         QStringLiteral("Firmato da"), QStringLiteral("Provenienza"), QStringLiteral("Revocato"),
         QStringLiteral("Impronta SHA-256")});
    m_signedList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_signedList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_signedList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_signedList->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_signedList, 1);
    auto* withdrawal = new QHBoxLayout;
    layout->addLayout(withdrawal);
    withdrawal->addWidget(caption(QStringLiteral("Nota della revoca"), page));
    m_withdrawalNote = new QLineEdit(page);
    m_withdrawalNote->setObjectName(QStringLiteral("txtNotaRevoca"));
    m_withdrawalNote->setAccessibleName(QStringLiteral("Nota della revoca"));
    m_withdrawalNote->setMaxLength(255);
    withdrawal->addWidget(m_withdrawalNote, 1);
    auto* withdraw = button(QStringLiteral("Re&voca"), page);
    withdrawal->addWidget(withdraw);
    connect(withdraw, &QPushButton::clicked, this, &ConsentForms::withdrawChosen);
}

void ConsentForms::load() {
    // Rights are read each time the screen loads, so a change of user takes effect on the next
    // load.
    const bool editing = mayEdit();
    m_save->setEnabled(editing);
    m_text->setReadOnly(!editing);
    if (!editing)
        m_save->setToolTip(accessroles::disabledTip(ScreenId::PracticeSettings));
    // Id 0 is passed so no form is kept, and readForms falls back to the first row.
    readForms(0);
}

bool ConsentForms::mayEdit() const {
    const auto& user = app().user();
    // When access control is off, every user may edit; otherwise there must be a user whose role
    // allows it.
    return !app().accessRequired() || (user && accessroles::mayEditPracticeTexts(user->role));
}

bool ConsentForms::takePatient(const PatientInHand& patient, Screen& from) {
    // The screen the patient came from, where the exit button returns.
    m_openedFrom = &from;
    m_patientId = patient.id;
    // Trimmed so a missing first name leaves no trailing blank.
    m_patientName = QStringLiteral("%1 %2").arg(patient.surname, patient.firstName).trimmed();
    m_patientLabel->setText(
        QStringLiteral("Paziente: %1 (ID %2)").arg(m_patientName).arg(patient.id));
    // The previous patient's treatments, guardian and drawn signature are cleared before this
    // patient's data is read.
    m_treatments->clear();
    m_guardianName->clear();
    m_pad->clear();
    readEstimateLines();
    readSigned();
    refreshPreview();
    app().show(*this);
    return true;
}

void ConsentForms::readEstimateLines() {
    // Signals are blocked while items are added and ticked, so itemChanged does not rewrite the
    // treatments text during the refill.
    const QSignalBlocker block(m_estimateLines);
    m_estimateLines->clear();
    try {
        const patientlists::StoredList lines = patientlists::read(
            *Database::open(app().databasePath()), m_patientId, patientlists::Kind::WorksToDo);
        for (const QString& line : lines.items) {
            // Blank lines of the works-to-do list are left out; the others are trimmed and start
            // unticked.
            if (line.trimmed().isEmpty())
                continue;
            auto* item = new QListWidgetItem(line.trimmed(), m_estimateLines);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const StoreError& error) {
        // On a store error the list stays empty and the reason is reported.
        reportStoreError(error);
    }
}

void ConsentForms::readForms(qint64 keep) {
    try {
        // m_forms is assigned only when reading succeeds; on failure the list and the boxes keep
        // what they showed.
        m_forms = consentforms::forms(*Database::open(app().databasePath()));
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    // With signals blocked, clearing and refilling the list calls showForm only once, explicitly
    // below.
    const QSignalBlocker block(m_list);
    m_list->clear();
    int chosen = 0;
    for (int i = 0; i < m_forms.size(); ++i) {
        m_list->addItem(m_forms[i].name);
        if (m_forms[i].id == keep)
            chosen = i;
    }
    // Row -1 when there are no forms; showForm then returns at once and the boxes keep their
    // previous content.
    m_list->setCurrentRow(m_forms.isEmpty() ? -1 : chosen);
    showForm(m_list->currentRow());
}

void ConsentForms::readSigned() {
    try {
        m_signed = signedBy(*Database::open(app().databasePath()), m_patientId);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    // Rows are sized first and filled in the order of m_signed, so a table row is also an index
    // into m_signed for withdrawChosen.
    m_signedList->setRowCount(int(m_signed.size()));
    for (int r = 0; r < m_signed.size(); ++r) {
        const Signed& s = m_signed[r];
        const QStringList cells{
            fmt::dateText(s.date),
            s.formName,
            QString::number(s.version),
            s.signer == Signer::Guardian ? s.guardianName + QStringLiteral(" (tutore)")
                                         : QStringLiteral("il paziente"),
            sourceName(s.source),
            s.withdrawn ? fmt::dateText(*s.withdrawn) + QStringLiteral(" ") + s.withdrawalNote
                        : QString(),
            s.hash};
        for (int c = 0; c < cells.size(); ++c)
            m_signedList->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_signedList->resizeColumnsToContents();
}

std::optional<Form> ConsentForms::chosenForm() const {
    const int row = m_list->currentRow();
    // The list is filled in the order of m_forms, so the current row indexes it directly.
    if (row < 0 || row >= m_forms.size())
        return std::nullopt;
    return m_forms[row];
}

void ConsentForms::showForm(int row) {
    if (row < 0 || row >= m_forms.size())
        return;
    const Form& f = m_forms[row];
    m_formName->setText(f.name);
    // A kind missing from kKinds gives -1 and leaves the combo with no selection.
    m_kind->setCurrentIndex(int(kKinds.indexOf(f.kind)));
    m_categories->setText(f.categories.join(QStringLiteral(", ")));
    m_guardianForm->setChecked(f.guardian);
    m_resignFrom->setValue(f.resignFrom);
    m_version->setText(QStringLiteral("versione %1").arg(f.version));
    try {
        const auto text =
            practicetexts::current(*Database::open(app().databasePath()), textKey(f.id));
        m_text->setPlainText(text ? text->text : QString());
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    // The signer follows the form's guardian flag; its change of index refreshes the preview as
    // well.
    m_signer->setCurrentIndex(f.guardian ? 1 : 0);
    for (QCheckBox* box : {m_sms, m_email, m_post})
        box->setEnabled(f.kind == Kind::Contacts);
    refreshPreview();
}

// Setting the row emits currentRowChanged, which runs showForm; when the form's row is already
// current nothing is emitted and the boxes stay as they are.
void ConsentForms::chooseForm(qint64 formId) {
    for (int i = 0; i < m_forms.size(); ++i)
        if (m_forms[i].id == formId)
            m_list->setCurrentRow(i);
}

// The first form whose categories hold this one, ignoring case, is chosen; with no match nothing
// changes.
void ConsentForms::chooseCategory(const QString& category) {
    for (const Form& f : m_forms)
        if (f.categories.contains(category, Qt::CaseInsensitive)) {
            chooseForm(f.id);
            // Set after choosing the form, so the preview is filled from the new form with the
            // category as the treatment.
            m_treatments->setText(category);
            m_pages->setCurrentIndex(0);
            return;
        }
}

QString ConsentForms::signerCaption() const {
    if (m_signer->currentIndex() == 1)
        return QStringLiteral("Firma del genitore o tutore (%1)").arg(m_guardianName->text());
    return QStringLiteral("Firma del paziente");
}

// The template is filled with the card's values for today plus two entries taken from the boxes,
// prestazioni and tutore, which override any card value of the same name.
QString ConsentForms::filledText() const {
    const std::optional<Form> f = chosenForm();
    if (!f)
        return {};
    try {
        Database& db = *Database::open(app().databasePath());
        const auto text = practicetexts::current(db, textKey(f->id));
        textfields::Values values = textfields::cardValues(db, m_patientId, app().clock().today());
        values[QStringLiteral("prestazioni")] = m_treatments->text().trimmed();
        values[QStringLiteral("tutore")] = m_guardianName->text().trimmed();
        return textfields::fill(text ? text->text : QString(), values);
    } catch (const StoreError&) {
        return {};
    }
}

void ConsentForms::refreshPreview() {
    m_preview->setPlainText(filledText());
}

void ConsentForms::newForm() {
    // Blocking keeps showForm from running on the row change; with no current row chosenForm is
    // empty, so the next save starts from a blank Form.
    const QSignalBlocker block(m_list);
    m_list->setCurrentRow(-1);
    m_formName->clear();
    m_kind->setCurrentIndex(0);
    m_categories->clear();
    m_guardianForm->setChecked(false);
    m_resignFrom->setValue(0);
    m_version->setText(QStringLiteral("nuovo"));
    m_text->clear();
    m_pages->setCurrentIndex(1);
    m_formName->setFocus();
}

bool ConsentForms::saveForm() {
    if (!mayEdit())
        return false;
    // An existing form keeps its id and other stored fields, so saving updates it; with no form
    // chosen a new one is made.
    Form f = chosenForm().value_or(Form{});
    f.name = m_formName->text();
    // An index outside kKinds falls back to a treatment consent.
    f.kind = kKinds.value(m_kind->currentIndex(), Kind::Treatment);
    f.categories.clear();
    // Pieces are split on commas and trimmed, blank ones dropped: a, ,b, gives a and b.
    for (const QString& c : m_categories->text().split(u',', Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            f.categories << c.trimmed();
    f.guardian = m_guardianForm->isChecked();
    f.resignFrom = m_resignFrom->value();
    const auto& user = app().user();
    try {
        const Form saved = save(*Database::open(app().databasePath()), f, m_text->toPlainText(),
                                user ? user->name : QString(), app().clock().now());
        // Reading the forms again reselects the saved form by id, showing its new version number.
        readForms(saved.id);
        return true;
    } catch (const Refused& refused) {
        app().dialogs().inform(this, refused.message(), Dialogs::Icon::Warning);
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    return false;
}

bool ConsentForms::print() {
    const std::optional<Form> f = chosenForm();
    // Nothing is printed without a chosen form and a patient taken through takePatient.
    if (!f || m_patientId == 0)
        return false;
    // An empty image: the printed sheet carries the signer's caption but no drawn signature.
    const consentdocument::Page page{filledText(), signerCaption(),
                                     QStringLiteral("%1, versione %2").arg(f->name).arg(f->version),
                                     QImage()};
    // When printing does not go through, no event is recorded.
    if (!app().print(this, [&](PrintSurface& surface) { consentdocument::draw(surface, page); }))
        return false;
    app().recordEvent(QStringLiteral("Stampa consenso"), m_patientId,
                      QStringLiteral("%1, versione %2").arg(f->name).arg(f->version));
    return true;
}

// The common end of the three ways of signing: screen, file and scanner all store their document
// here.
bool ConsentForms::keep(Source source, const QByteArray& document) {
    const std::optional<Form> f = chosenForm();
    if (!f || m_patientId == 0)
        return false;
    Signing s;
    s.patient = m_patientId;
    s.form = f->id;
    s.version = f->version;
    s.date = app().clock().today();
    // Row 1 of the signer box makes a guardian signature; the guardian's name is stored either
    // way.
    s.signer = m_signer->currentIndex() == 1 ? Signer::Guardian : Signer::Patient;
    s.guardianName = m_guardianName->text();
    s.source = source;
    s.document = document;
    const auto& user = app().user();
    s.user = user ? user->name : QString();
    const QString detail =
        QStringLiteral("%1, versione %2, %3").arg(f->name).arg(f->version).arg(sourceName(source));
    try {
        // The event entry is handed to sign together with the signature, so the event goes with
        // the stored signing.
        sign(*Database::open(app().databasePath()), s,
             app().eventEntry(QStringLiteral("Consenso firmato"), m_patientId, detail));
    } catch (const Refused& refused) {
        app().dialogs().inform(this, refused.message(), Dialogs::Icon::Warning);
        return false;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    // Only after the signature is stored are the contact consents written: each way gets 1 or 0
    // and today's date, so with only SMS ticked the consents read 1, 0, 0 and all three dates are
    // today.
    if (f->kind == Kind::Contacts) {
        const QString today = fmt::dateText(s.date);
        const QList<std::pair<contactconsent::Way, QCheckBox*>> ways{
            {contactconsent::Way::Sms, m_sms},
            {contactconsent::Way::Email, m_email},
            {contactconsent::Way::Post, m_post}};
        try {
            for (const auto& [way, box] : ways) {
                patientRecord().writeColumn(m_patientId, contactconsent::consentColumn(way),
                                            box->isChecked() ? QStringLiteral("1")
                                                             : QStringLiteral("0"));
                patientRecord().writeColumn(m_patientId, contactconsent::dateColumn(way), today);
            }
        } catch (const StoreError& error) {
            // A failure here is reported, yet the signature stays stored and the call still
            // returns true.
            reportStoreError(error);
        }
    }
    // After a signing the pad is emptied, the signed list reread and its tab shown.
    m_pad->clear();
    readSigned();
    m_pages->setCurrentIndex(2);
    return true;
}

bool ConsentForms::signOnScreen() {
    // An empty pad is refused before anything else is checked.
    if (m_pad->isEmpty()) {
        app().dialogs().inform(this,
                               QStringLiteral("Il riquadro della firma è vuoto: firmare nel "
                                              "riquadro prima di registrare."),
                               Dialogs::Icon::Warning);
        return false;
    }
    const std::optional<Form> f = chosenForm();
    if (!f)
        return false;
    const consentdocument::Page page{filledText(), signerCaption(),
                                     QStringLiteral("%1, versione %2, firmato a schermo il %3")
                                         .arg(f->name)
                                         .arg(f->version)
                                         .arg(fmt::dateText(app().clock().today())),
                                     m_pad->drawing()};
    // The filled text, caption, signing line and drawing become one PDF, which is what gets
    // stored.
    return keep(Source::Screen, consentdocument::pdf(page));
}

bool ConsentForms::signFromFile() {
    const std::optional<QString> path = app().dialogs().openFile(
        this, QStringLiteral("Modulo firmato (PDF o immagine)"),
        QStringLiteral("PDF o immagini (*.pdf *.png *.jpg *.jpeg *.tif *.tiff *.bmp);;Tutti i "
                       "file (*)"),
        QString());
    if (!path)
        return false;
    const QFileInfo info(*path);
    QByteArray bytes;
    // A file larger than the limit yields a buffer one byte over it, so documentProblem judges the
    // size without the file being opened.
    if (info.size() > kMaxDocumentBytes) {
        // Not read at all: the message names the limit.
        bytes = QByteArray(kMaxDocumentBytes + 1, '\0');
    } else {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) {
            app().dialogs().inform(this,
                                   QStringLiteral("Impossibile leggere il file %1.").arg(*path),
                                   Dialogs::Icon::Warning);
            return false;
        }
        bytes = file.readAll();
    }
    // Any problem stops the signing, and the user is told nothing was stored.
    if (const std::optional<QString> problem = documentProblem(bytes)) {
        app().dialogs().inform(this, *problem + QStringLiteral("\nNulla è stato registrato."),
                               Dialogs::Icon::Warning);
        return false;
    }
    return keep(Source::File, bytes);
}

bool ConsentForms::signFromScanner() {
    // Only the first scanner found is used.
    const QList<scanner::Device> found = scanner::devices();
    if (found.isEmpty()) {
        app().dialogs().inform(this,
                               QStringLiteral("Nessuno scanner collegato a questa postazione. "
                                              "Scansionare il modulo firmato in un file e usare "
                                              "\"da file\"."),
                               Dialogs::Icon::Warning);
        return false;
    }
    QString error;
    const std::optional<QImage> page = scanner::scanPage(found.first().name, &error);
    if (!page) {
        app().dialogs().inform(this, error + QStringLiteral("\nNulla è stato registrato."),
                               Dialogs::Icon::Warning);
        return false;
    }
    QByteArray png;
    // The scanned page is encoded as PNG into memory and stored as those bytes.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    page->save(&buffer, "PNG");
    return keep(Source::Scanner, png);
}

bool ConsentForms::withdrawChosen() {
    const int row = m_signedList->currentRow();
    // Table rows follow m_signed, so the current row picks the signing to withdraw.
    if (row < 0 || row >= m_signed.size())
        return false;
    const Signed& s = m_signed[row];
    // The question defaults to No, so pressing Enter withdraws nothing.
    if (!app().dialogs().askYesNoDefaultNo(
            this, QStringLiteral("Revocare il consenso \"%1\" firmato il %2?")
                      .arg(s.formName, fmt::dateText(s.date))))
        return false;
    try {
        // The withdrawal carries today's date and the typed note, and its event names the form,
        // the version and the note.
        withdraw(*Database::open(app().databasePath()), s.id, app().clock().today(),
                 m_withdrawalNote->text(),
                 app().eventEntry(QStringLiteral("Consenso revocato"), m_patientId,
                                  QStringLiteral("%1, versione %2: %3")
                                      .arg(s.formName)
                                      .arg(s.version)
                                      .arg(m_withdrawalNote->text())));
    } catch (const Refused& refused) {
        app().dialogs().inform(this, refused.message(), Dialogs::Icon::Warning);
        return false;
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    // The note is cleared only after a successful withdrawal, so a refused one keeps what was
    // typed.
    m_withdrawalNote->clear();
    readSigned();
    return true;
}

void ConsentForms::closeBoxClicked() {
    // Goes back to the screen recorded by takePatient.
    returnTo(m_openedFrom);
}
