// SPDX-License-Identifier: GPL-3.0-or-later

#include "queries/RecallSettings.h"

#include "app/App.h"
#include "common/Clock.h"
#include "practice/PracticeTexts.h"
#include "practice/PracticeUsers.h"
#include "practice/RecallMailing.h"
#include "practice/TextFields.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

// Each caption is paired with the key its text is read and saved under. The combo box gets its
// items in this order, so an item's index is also its index here; chosenKey relies on that, and
// reordering entries changes which key each caption edits.
const struct {
    const char* caption;
    const QString& key;
} kTexts[] = {
    {"Lettera", recallmailing::kLetterKey},
    {"Oggetto dell'e-mail", recallmailing::kEmailSubjectKey},
    {"Messaggio e-mail", recallmailing::kEmailKey},
    {"SMS", recallmailing::kSmsKey},
};

// Builds the body of the "Campi" panel, one line per known field, such as "{name}  description",
// joined by newlines. Only the fields textfields::known returns are listed.
QString fieldList() {
    QStringList lines;
    for (const textfields::Field& f : textfields::known())
        lines << QStringLiteral("{%1}  %2").arg(f.name, f.description);
    return lines.join(u'\n');
}

} // namespace

// Lays out three groups (kinds, label sheet, texts) and an exit button, all in twips. No data is
// read here; activated fills the widgets each time the screen is shown.
RecallSettings::RecallSettings(App& app)
    : Screen(app, kName, QStringLiteral("Impostazioni dei richiami")) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 14400, 8400);
    twips::centreOnScreen(this);
    QWidget* client = centralWidget();
    // Places a caption label 60 twips below the box's top and directly to its left. The caption is
    // the box's buddy, so its & mnemonic focuses the box. The box's accessible name is the caption
    // without the ampersand: "&Nome" becomes "Nome".
    const auto captioned = [&](QWidget* parent, const QString& caption, QWidget* box, int left,
                               int top, int captionWidth, int width) {
        auto* label = new QLabel(caption, parent);
        twips::place(label, left, top + 60, captionWidth, 300);
        label->setBuddy(box);
        box->setAccessibleName(QString(caption).remove(u'&'));
        twips::place(box, left + captionWidth, top, width, 375);
    };

    auto* kinds = new QGroupBox(QStringLiteral("Tipi di richiamo"), client);
    twips::place(kinds, 240, 120, 4800, 3900);
    m_kinds = new QListWidget(kinds);
    m_kinds->setObjectName(QStringLiteral("lstTipi"));
    m_kinds->setAccessibleName(QStringLiteral("Tipi di richiamo"));
    twips::place(m_kinds, 180, 360, 4440, 1800);
    m_kindName = new QLineEdit(kinds);
    m_kindName->setObjectName(QStringLiteral("txtNomeTipo"));
    m_kindName->setMaxLength(recalls::kMaxKindName);
    captioned(kinds, QStringLiteral("&Nome"), m_kindName, 180, 2280, 900, 3540);
    m_months = new QSpinBox(kinds);
    m_months->setObjectName(QStringLiteral("spnMesi"));
    m_months->setRange(1, recalls::kMaxMonths);
    m_months->setSuffix(QStringLiteral(" mesi"));
    captioned(kinds, QStringLiteral("&Ogni"), m_months, 180, 2760, 900, 1500);
    // "Nuovo tipo" clears the selection and the fields through showKind(-1). The next saveKind
    // then sees row -1 and saves with id 0.
    connect(addButton(QStringLiteral("N&uovo tipo"), 180, 3300, 2100, 435, kinds),
            &QAbstractButton::clicked, this, [this] { showKind(-1); });
    connect(addButton(QStringLiteral("Salva &tipo"), 2520, 3300, 2100, 435, kinds),
            &QAbstractButton::clicked, this, &RecallSettings::saveKind);
    // A row's index is also its index in m_kindList, because activated adds the list rows in
    // m_kindList order.
    connect(m_kinds, &QListWidget::currentRowChanged, this, &RecallSettings::showKind);

    auto* sheet = new QGroupBox(QStringLiteral("Foglio di etichette (A4)"), client);
    twips::place(sheet, 240, 4200, 4800, 2700);
    // Every sheet spin box starts at 0, so zero rows, columns or margins can be entered;
    // sheetProblem decides whether they are accepted.
    const auto spin = [&](const QString& caption, const QString& name, int top, int high,
                          const QString& suffix) {
        auto* box = new QSpinBox(sheet);
        box->setObjectName(name);
        box->setRange(0, high);
        box->setSuffix(suffix);
        captioned(sheet, caption, box, 180, top, 2400, 1200);
        return box;
    };
    m_rows = spin(QStringLiteral("&Righe"), QStringLiteral("spnRighe"), 360, 20, {});
    m_columns = spin(QStringLiteral("&Colonne"), QStringLiteral("spnColonne"), 840, 6, {});
    m_top = spin(QStringLiteral("Margine &sopra e sotto"), QStringLiteral("spnMargineSup"), 1320,
                 140, QStringLiteral(" mm"));
    m_side = spin(QStringLiteral("Margine &ai lati"), QStringLiteral("spnMargineLat"), 1800, 100,
                  QStringLiteral(" mm"));
    connect(addButton(QStringLiteral("Salva &foglio"), 2520, 2220, 2100, 435, sheet),
            &QAbstractButton::clicked, this, &RecallSettings::saveSheet);

    auto* texts = new QGroupBox(QStringLiteral("Testi"), client);
    twips::place(texts, 5280, 120, 8880, 7500);
    m_textChoice = new QComboBox(texts);
    m_textChoice->setObjectName(QStringLiteral("cboTesto"));
    for (const auto& t : kTexts)
        m_textChoice->addItem(QString::fromUtf8(t.caption));
    captioned(texts, QStringLiteral("Testo &da modificare"), m_textChoice, 180, 360, 1900, 3000);
    m_text = new QPlainTextEdit(texts);
    m_text->setObjectName(QStringLiteral("txtTesto"));
    m_text->setAccessibleName(QStringLiteral("Testo"));
    twips::place(m_text, 180, 840, 5200, 5940);
    auto* fields = new QLabel(QStringLiteral("Campi:\n") + fieldList(), texts);
    fields->setObjectName(QStringLiteral("lblCampi"));
    fields->setWordWrap(true);
    fields->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    twips::place(fields, 5520, 840, 3240, 5940);
    // Changing the chosen text reloads it from the database, so unsaved edits in the editor are
    // lost.
    connect(m_textChoice, &QComboBox::currentIndexChanged, this, [this] { showText(); });
    connect(addButton(QStringLiteral("Salva te&sto"), 3280, 6900, 2100, 435, texts),
            &QAbstractButton::clicked, this, &RecallSettings::saveText);

    connect(addButton(QStringLiteral("&Esci"), 12460, 7800, 1700, 435), &QAbstractButton::clicked,
            this, [this] { leaveFor(ScreenId::RecallList); });
}

// Reloads the kinds and the label sheet, then resets the kind form and reloads the chosen text. If
// labelSheet throws, the kinds are already new but the sheet boxes keep their old values. If kinds
// throws, m_kindList keeps its previous contents.
void RecallSettings::activated() {
    try {
        auto db = Database::open(app().databasePath());
        m_kindList = recalls::kinds(*db);
        const recallmailing::LabelSheet sheet = recallmailing::labelSheet(*db);
        m_rows->setValue(sheet.rows);
        m_columns->setValue(sheet.columns);
        m_top->setValue(sheet.topMm);
        m_side->setValue(sheet.sideMm);
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
    // The list is rebuilt even after a store error, from whatever m_kindList holds, e.g.
    // "Controllo (ogni 6 mesi)".
    m_kinds->clear();
    for (const recalls::Kind& k : m_kindList)
        m_kinds->addItem(QStringLiteral("%1 (ogni %2 mesi)").arg(k.name).arg(k.months));
    showKind(-1);
    showText();
}

void RecallSettings::showKind(int row) {
    // Any row outside m_kindList, including the -1 from "Nuovo tipo" or from clearing the list,
    // gives a blank name, the default months and no selection.
    if (row < 0 || row >= m_kindList.size()) {
        m_kinds->setCurrentRow(-1);
        m_kindName->clear();
        m_months->setValue(recalls::kDefaultMonths);
        return;
    }
    m_kindName->setText(m_kindList[row].name);
    m_months->setValue(m_kindList[row].months);
}

// Reads the selected row before anything else, because the reload at the end clears the selection.
// kindProblem checks the kind against the database before it is saved.
bool RecallSettings::saveKind() {
    const int row = m_kinds->currentRow();
    recalls::Kind kind;
    // With row 2 selected, the existing kind's id is used, so that kind is saved over. With no row
    // selected the id is 0.
    kind.id = row >= 0 && row < m_kindList.size() ? m_kindList[row].id : 0;
    kind.name = m_kindName->text().trimmed();
    kind.months = m_months->value();
    try {
        auto db = Database::open(app().databasePath());
        if (const std::optional<QString> problem = recalls::kindProblem(*db, kind)) {
            app().dialogs().inform(this, *problem, Dialogs::Icon::Warning);
            return false;
        }
        recalls::saveKind(*db, kind);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    // After the reload no row is selected, so pressing "Salva tipo" again without choosing a row
    // saves with id 0.
    activated();
    return true;
}

// Clamps the combo index into kTexts, so -1 (no current item) reads the first key and never
// indexes outside the array.
QString RecallSettings::chosenKey() const {
    return kTexts[std::clamp(m_textChoice->currentIndex(), 0, int(std::size(kTexts)) - 1)].key;
}

// On a store error the editor keeps the text it had before.
void RecallSettings::showText() {
    try {
        m_text->setPlainText(
            recallmailing::text(*Database::open(app().databasePath()), chosenKey()));
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

// The text is checked before the database is opened, so a refused text never touches the store.
// The saving user's name is empty when no user is set, and the clock's current time goes with the
// version.
bool RecallSettings::saveText() {
    const QString text = m_text->toPlainText();
    if (const std::optional<QString> problem = textfields::textProblem(text)) {
        app().dialogs().inform(this, *problem, Dialogs::Icon::Warning);
        return false;
    }
    try {
        practicetexts::save(*Database::open(app().databasePath()), chosenKey(), text,
                            app().user() ? app().user()->name : QString(), app().clock().now());
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    return true;
}

// Fields are filled in the order rows, columns, top margin, side margin.
bool RecallSettings::saveSheet() {
    const recallmailing::LabelSheet sheet{m_rows->value(), m_columns->value(), m_top->value(),
                                          m_side->value()};
    if (const std::optional<QString> problem = recallmailing::sheetProblem(sheet)) {
        app().dialogs().inform(this, *problem, Dialogs::Icon::Warning);
        return false;
    }
    try {
        recallmailing::saveLabelSheet(*Database::open(app().databasePath()), sheet);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return false;
    }
    return true;
}

// Closing the window leads back to the recall list, the same as "Esci".
void RecallSettings::closeBoxClicked() {
    leaveFor(ScreenId::RecallList);
}
