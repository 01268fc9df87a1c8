// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/PracticeSettings.h"

#include "shell/CopyPassphrase.h"

#include "app/App.h"
#include "practice/PracticeUsers.h"
#include "shell/BackupRestore.h"
#include "shell/MainMenu.h"
#include "store/CopySettings.h"
#include "store/Database.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Binder.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/TaxCodeBox.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

// The Setup recordset is not opened here; load and activated open it through ensureOpen.
PracticeSettings::PracticeSettings(App& app)
    : Screen(app, kName, QStringLiteral("Impostazioni generali"))
    , m_setup(new Recordset(this))
    , m_binder(new Binder(*m_setup, this)) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 17985, 10410);
    twips::centreOnScreen(this);
    m_setup->setRecordSource(QStringLiteral("Setup"));
    buildMenus();
    QWidget* client = centralWidget();
    buildPracticeFields(client);
    buildHealthExpenseFields(client);
    buildSwitchesAndTexts(client);
    // "Tariffario" leaves without saving, while "Utenti e accessi" and the categories button below
    // first call save and stay here if it fails.
    connect(addButton(QStringLiteral("Tariffario"), 8400, 5880, 2625, 615),
            &QAbstractButton::clicked, this, [this] { leaveFor(ScreenId::PriceListEditor); });
    connect(addButton(QStringLiteral("Esci"), 11400, 5880, 2625, 615), &QAbstractButton::clicked,
            this, &PracticeSettings::leave);
    connect(addButton(QStringLiteral("Utenti e accessi"), 14400, 5880, 2625, 615),
            &QAbstractButton::clicked, this, [this] {
                if (save())
                    leaveFor(ScreenId::UserAccounts);
            });
    // This button gets both the leadsTo link and a click handler that saves before leaving.
    QAbstractButton* categories =
        addButton(QStringLiteral("Categorie del tariffario"), 14400, 7260, 3135, 495);
    leadsTo(categories, ScreenId::PriceListCategories);
    connect(categories, &QAbstractButton::clicked, this, [this] {
        if (save())
            leaveFor(ScreenId::PriceListCategories);
    });
    // Its text is rebuilt by showAccess each time the window is activated.
    m_access = new QLabel(client);
    m_access->setObjectName(QStringLiteral("lblAccesso"));
    m_access->setWordWrap(true);
    twips::place(m_access, 8400, 8340, 9135, 600);
    buildCopyFields(client);
}

// Builds the safety-copy fields and the label that shows the last good copy. In the helper, each
// label sits 60 twips below its box's top, so the caption lines up with the box's text. For
// example, the first caption is at left 600 and top 8400, 1815 twips wide, and its box starts at
// 2520.
void PracticeSettings::buildCopyFields(QWidget* client) {
    // A caption with its box, bound to a settings column.
    const auto captioned = [this, client](const QString& caption, int labelWidth, int top,
                                          int boxLeft, int boxWidth, const QString& name,
                                          const QString& tip, const QString& column) {
        auto* label = new QLabel(caption, client);
        twips::place(label, 600, top + 60, labelWidth, 300);
        auto* box = new QLineEdit(client);
        box->setAccessibleName(name);
        box->setToolTip(tip);
        label->setBuddy(box);
        twips::place(box, boxLeft, top, boxWidth, 375);
        m_binder->bind(box, column);
    };
    captioned(QStringLiteral("Copie anche in:"), 1815, 8340, 2520, 5775,
              QStringLiteral("Secondo luogo delle copie"),
              QStringLiteral("Una seconda cartella (una chiavetta USB, una cartella di rete) in "
                             "cui scrivere anche ogni copia di sicurezza"),
              QStringLiteral("CopieSecondoLuogo"));
    captioned(QStringLiteral("Postazione delle copie (server):"), 2895, 9180, 3600, 2895,
              QStringLiteral("Postazione delle copie"),
              QStringLiteral("Il nome del computer che fa le copie di sicurezza di uno studio su "
                             "server, alla sua chiusura"),
              QStringLiteral("CopiePostazione"));
    m_lastGoodCopy = new QLabel(client);
    m_lastGoodCopy->setObjectName(QStringLiteral("lblUltimaCopia"));
    twips::place(m_lastGoodCopy, 600, 8820, 7695, 300);
}

// Opens its own Database on the program's path instead of going through m_setup, then reads the
// last-good time. An invalid time shows "nessuna", a valid one is shown as day/month/year
// hours:minutes, and a StoreError from opening or reading shows "non disponibile".
void PracticeSettings::showLastGoodCopy() {
    QString when;
    try {
        const QDateTime last = copysettings::read(*Database::open(app().databasePath())).lastGood;
        when = last.isValid() ? last.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                              : QStringLiteral("nessuna");
    } catch (const StoreError&) {
        when = QStringLiteral("non disponibile");
    }
    m_lastGoodCopy->setText(QStringLiteral("Ultima copia di sicurezza verificata: %1").arg(when));
}

// The base sentence depends only on app().accessRequired(). The server warning is appended only
// when logUnguardedOnServer returns true on a freshly opened database.
void PracticeSettings::showAccess() {
    QString text = app().accessRequired()
                       ? QStringLiteral("Accesso protetto: ogni avvio chiede utente e password.")
                       : QStringLiteral("Accesso non protetto: chiunque usi il programma può "
                                        "aprire ogni scheda. Gli utenti si attivano da "
                                        "\"Utenti e accessi\".");
    try {
        if (users::logUnguardedOnServer(*Database::open(app().databasePath())))
            text += QStringLiteral(" Questa postazione si collega al server come proprietario "
                                   "delle tabelle: il server non protegge il registro degli "
                                   "accessi. Il manuale spiega come passare ai due ruoli, "
                                   "titolare e postazione.");
    } catch (const StoreError&) {
        // The server out of reach: the settings say what they know.
    }
    m_access->setText(text);
}

// All three File items are wired to leave or open a dialog without saving the Setup row first.
void PracticeSettings::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    connect(addMenuItem(file, QStringLiteral("Ripristina copia di sicurezza...")),
            &QAction::triggered, this, [this] { leaveFor(ScreenId::BackupRestore); });
    connect(addMenuItem(file, QStringLiteral("Cifra le copie di sicurezza...")),
            &QAction::triggered, this, [this] { copypassphrase::choose(*this); });
    // The one road to the import; like the settings, it is the owner's alone (ui/AccessRoles).
    connect(addMenuItem(file, QStringLiteral("Importa pazienti...")), &QAction::triggered, this,
            [this] { leaveFor(ScreenId::PatientImport); });
}

void PracticeSettings::buildPracticeFields(QWidget* client) {
    const QFont heading = layoutFont(QStringLiteral("MS Sans Serif"), 12);
    for (int line = 1; line <= 6; ++line) {
        auto* edit = new QLineEdit(client);
        edit->setFont(heading);
        edit->setAccessibleName(QStringLiteral("Intestazione, riga %1").arg(line));
        twips::place(edit, 600, 240 + (line - 1) * 480, 5655, 420);
        m_binder->bind(edit, QStringLiteral("intest%1").arg(line));
    }

    // The rows start at 3360 and move down 480 each, so "Bollo" is at 3360 + 5 × 480 = 5760. Only
    // the stamp field is narrower, at 1215 twips.
    const struct {
        const char* caption;
        const char* column;
        int width;
    } fields[] = {{"Partita IVA", "partitaiva", 2535},
                  {"Codice fiscale", "codicefisc", 2535},
                  {"Cellulare", "cellulare", 2535},
                  {"Fax", "fax", 2535},
                  {"Email", "email", 2535},
                  {"Bollo", "bollo", 1215}};
    int top = 3360;
    for (const auto& f : fields) {
        auto* label = new QLabel(QString::fromUtf8(f.caption), client);
        twips::place(label, 840, top + 60, 1620, 300);
        auto* edit = new QLineEdit(client);
        edit->setAccessibleName(label->text());
        label->setBuddy(edit);
        twips::place(edit, 2520, top, f.width, 375);
        m_binder->bind(edit, QString::fromLatin1(f.column));
        // The tax-code watcher is attached only when the edit's object name, read after binding,
        // is one of these two column names.
        if (edit->objectName() == QLatin1String("partitaiva") ||
            edit->objectName() == QLatin1String("codicefisc"))
            taxcodebox::watch(edit, app().dialogs());
        top += 480;
    }
}

// The certificate box is also filled by chooseCertificate through "Sfoglia...". The device number
// and the stamp-line switch are plain bound fields.
void PracticeSettings::buildHealthExpenseFields(QWidget* client) {
    // The health-expense export for the pre-filled tax return.
    auto* certificateLabel = new QLabel(QStringLiteral("Certificato Sistema TS:"), client);
    twips::place(certificateLabel, 8400, 6840, 2415, 300);
    m_certificate = new QLineEdit(client);
    m_certificate->setAccessibleName(QStringLiteral("Certificato Sistema TS"));
    certificateLabel->setBuddy(m_certificate);
    twips::place(m_certificate, 10920, 6780, 5415, 375);
    m_binder->bind(m_certificate, QStringLiteral("CertificatoTS"));
    connect(addButton(QStringLiteral("Sfoglia..."), 16440, 6780, 1095, 375),
            &QAbstractButton::clicked, this, &PracticeSettings::chooseCertificate);
    auto* deviceLabel = new QLabel(QStringLiteral("Numero dispositivo:"), client);
    twips::place(deviceLabel, 8400, 7320, 2415, 300);
    auto* device = new QLineEdit(client);
    device->setAccessibleName(QStringLiteral("Numero dispositivo"));
    deviceLabel->setBuddy(device);
    twips::place(device, 10920, 7260, 735, 375);
    m_binder->bind(device, QStringLiteral("DispositivoTS"));
    auto* stampLine =
        new QCheckBox(QStringLiteral("Bollo inviato come voce di spesa a sé"), client);
    stampLine->setAccessibleName(stampLine->text());
    twips::place(stampLine, 8400, 7800, 5415, 375);
    m_binder->bind(stampLine, QStringLiteral("BolloVoceSeparata"));
}

// The two switches read by other screens are bound to the columns C24 and C25, and m_disabled to
// "Disattiva"; the getters below report these boxes.
void PracticeSettings::buildSwitchesAndTexts(QWidget* client) {
    m_annualRecall = new QCheckBox(QStringLiteral("Ricordami il richiamo annuale"), client);
    twips::place(m_annualRecall, 5280, 3360, 3000, 375);
    m_binder->bind(m_annualRecall, QStringLiteral("C24"));
    m_remember = new QCheckBox(QStringLiteral("Memorizza posizione DataBase."), client);
    twips::place(m_remember, 5280, 3840, 3000, 375);
    m_binder->bind(m_remember, QStringLiteral("C25"));
    for (QCheckBox* box : {m_annualRecall, m_remember})
        box->setAccessibleName(box->text());

    m_disabled = new QCheckBox(client);
    m_disabled->setAccessibleName(QStringLiteral("Disattiva"));
    twips::place(m_disabled, 600, 6360, 300, 375);
    m_binder->bind(m_disabled, QStringLiteral("Disattiva"));
    auto* label = new QTextEdit(client);
    twips::place(label, 960, 6240, 6735, 855);
    m_binder->bind(label, QStringLiteral("Label"));

    auto* exemption = new QPlainTextEdit(client);
    twips::place(exemption, 600, 7320, 7695, 735);
    m_binder->bind(exemption, QStringLiteral("esentiva"));

    // The box is never shown, yet it is bound, so numeroprogr belongs to the row this window loads
    // and writes.
    auto* invoiceNumber = new QLineEdit(client);
    invoiceNumber->setVisible(false);
    m_binder->bind(invoiceNumber, QStringLiteral("numeroprogr"));

    auto* cycleEnd = new QTextEdit(client);
    twips::place(cycleEnd, 8400, 240, 9135, 5295);
    m_binder->bind(cycleEnd, QStringLiteral("fineciclo"));
}

// Nothing happens without a current Setup row. The dialog starts from the present path, and a
// cancelled dialog leaves the box unchanged.
void PracticeSettings::chooseCertificate() {
    if (!m_setup->hasCurrent())
        return;
    const std::optional<QString> chosen = app().dialogs().openFile(
        this, QStringLiteral("Certificato del Sistema Tessera Sanitaria"),
        QStringLiteral("Certificati (*.cer *.crt *.pem);;Tutti i file (*)"), m_certificate->text());
    if (chosen)
        m_certificate->setText(*chosen);
}

void PracticeSettings::load() {
    ensureOpen();
}

// When the recordset is already open, the only answer is whether a current row exists. Otherwise
// the database path is set and the recordset refreshed, and a StoreError from either step returns
// false.
bool PracticeSettings::ensureOpen() {
    if (m_setup->isOpen())
        return m_setup->hasCurrent();
    try {
        m_setup->setDatabaseName(app().databasePath());
        m_setup->refresh();
    } catch (const StoreError&) {
        // A path that names no usable database: every switch reads as not set.
        return false;
    }
    return m_setup->hasCurrent();
}

QString PracticeSettings::databaseName() const {
    return m_setup->databaseName();
}

// The row is opened if needed, then both status labels are read again on each activation.
void PracticeSettings::activated() {
    ensureOpen();
    showAccess();
    showLastGoodCopy();
}

// ensureOpen's result is ignored by each switch getter, so the check box's present state is
// returned whether or not a row was loaded.
bool PracticeSettings::annualRecall() {
    ensureOpen();
    return m_annualRecall->isChecked();
}

bool PracticeSettings::rememberPosition() {
    ensureOpen();
    return m_remember->isChecked();
}

// Only the box changes here; the stored value changes when save writes the row.
void PracticeSettings::setRememberPosition(bool on) {
    ensureOpen();
    m_remember->setChecked(on);
}

bool PracticeSettings::deletionDisabled() {
    ensureOpen();
    return m_disabled->isChecked();
}

bool PracticeSettings::save() {
    return saveRow(*m_setup);
}

void PracticeSettings::closing() {
    m_setup->close();
}

void PracticeSettings::leave() {
    // A refused save keeps the window open, showing what is stored.
    if (!save())
        return;
    leaveFor(ScreenId::MainMenu);
}

// Unlike leave, a successful save here also closes this screen after switching to the main menu; a
// failed save keeps it open.
void PracticeSettings::closeBoxClicked() {
    if (!save())
        return;
    leaveFor(ScreenId::MainMenu);
    app().closeScreen(*this);
}
