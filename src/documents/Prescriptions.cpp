// SPDX-License-Identifier: GPL-3.0-or-later

#include "documents/Prescriptions.h"

#include "app/App.h"
#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "common/PrintSurface.h"
#include "practice/PatientInHand.h"
#include "store/Recordset.h"
#include "store/StoreError.h"
#include "ui/Binder.h"
#include "ui/LayoutTable.h"
#include "ui/Twips.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

using form::Item;
using form::Kind;

namespace {

const QString kPhraseTip = QStringLiteral("Doppio click per inserire il testo");

QList<Item> practiceItems() {
    const form::Style header{.points = 9.75, .bold = true, .borderless = true, .readOnly = true};
    QList<Item> items;
    // The tops step by 312 twips, so header line i sits at 480 + 312 * i; for example, the third
    // line is at 1104.
    const int tops[] = {480, 792, 1104, 1416, 1728, 2040};
    for (int i = 0; i < 6; ++i)
        items.append({Kind::Line,
                      "",
                      QStringLiteral("intest%1").arg(i + 1),
                      120,
                      tops[i],
                      i == 3 || i == 5 ? 5175 : 5415,
                      240,
                      0,
                      {},
                      header});
    // Each caption label is placed 60 twips below its value box's top so the two line up. For
    // example, "Fax:" sits at 3360 beside the fax box at 3300.
    const struct {
        const char* caption;
        const char* column;
        int top;
    } data[] = {{"Partita IVA:", "partitaiva", 2400},
                {"Codice fiscale:", "codicefisc", 2700},
                {"Cellulare:", "cellulare", 3000},
                {"Fax:", "fax", 3300},
                {"Email:", "email", 3600}};
    const form::Style value{.borderless = true, .readOnly = true};
    for (const auto& d : data) {
        items.append({Kind::Label, QString::fromUtf8(d.caption), "", 120, d.top + 60, 1620, 255});
        items.append(
            {Kind::Line, "", QString::fromLatin1(d.column), 1800, d.top, 2295, 285, 0, {}, value});
    }
    // Phrase boxes are all 5175 wide. The seven at left 5760 fill the right-hand column, and the
    // two at left 240 lie under the prescription. They are named DT1 to DT9 in this order.
    const struct {
        int left, top, height;
    } phrases[] = {{5760, 120, 1455}, {5760, 1695, 1095}, {5760, 2910, 735},
                   {5760, 3765, 735}, {240, 6780, 495},   {240, 7395, 495},
                   {5760, 6780, 285}, {5760, 7185, 285},  {5760, 7605, 285}};
    // The count of 9 must match the entries of phrases above.
    for (int i = 0; i < 9; ++i)
        items.append({Kind::Plain, "", QStringLiteral("DT%1").arg(i + 1), phrases[i].left,
                      phrases[i].top, 5175, phrases[i].height});
    return items;
}

} // namespace

// m_cards is the patient record's row set, shared through patientRecord(). m_setup is a new Setup
// row set owned by this screen.
Prescriptions::Prescriptions(App& app)
    : Screen(app, kName, QStringLiteral("Ricettario"))
    , m_cards(&patientRecord().rows())
    , m_setup(new Recordset(this))
    , m_cardBinder(bindToPatientRecord())
    , m_setupBinder(new Binder(*m_setup, this)) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    twips::fixSize(this, 11550, 8310);
    twips::centreOnScreen(this);
    // The white background is set both by the style sheet and by the client's filled palette.
    setStyleSheet(QStringLiteral("Prescriptions { background: white; }"));
    m_setup->setRecordSource(QStringLiteral("Setup"));
    QWidget* client = centralWidget();
    client->setAutoFillBackground(true);
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);

    // From the bound practice widgets, the loop keeps the header lines (found by their "intest"
    // object name) in italics for print(). It also keeps the plain-text phrase boxes for
    // eventFilter().
    const QList<QWidget*> practice = form::build(client, practiceItems(), m_setupBinder);
    for (QWidget* w : practice) {
        if (auto* line = qobject_cast<QLineEdit*>(w);
            line && line->objectName().startsWith("intest")) {
            QFont f = line->font();
            f.setItalic(true);
            line->setFont(f);
            m_header << line;
        }
        if (auto* phrase = qobject_cast<QPlainTextEdit*>(w)) {
            phrase->setToolTip(kPhraseTip);
            phrase->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            phrase->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The filter goes on the viewport, because that is the widget a QPlainTextEdit's mouse
            // events reach.
            phrase->viewport()->installEventFilter(this);
            m_phrases << phrase;
        }
    }

    // The bound name boxes and the typed ones below take the same rectangles (2280,3960 and
    // 2280,4320). Only one pair is ever visible, and useUnboundNames swaps them.
    const QList<Item> names = {
        {Kind::Line, "Nome", "Nome", 2280, 3960, 3135, 285, 30},
        {Kind::Line, "Cognome", "cognome", 2280, 4320, 3135, 285, 30},
    };
    const QList<QWidget*> bound = form::build(client, names, m_cardBinder);
    // bound[0] and bound[1] are taken to be the widgets of the two items, in the order they were
    // listed.
    m_firstName = static_cast<QLineEdit*>(bound[0]);
    m_surname = static_cast<QLineEdit*>(bound[1]);
    const QList<Item> typed = {
        {Kind::Line, "Nome", "NomeDigitato", 2280, 3960, 3135, 285, 30},
        {Kind::Line, "Cognome", "cognomeDigitato", 2280, 4320, 3135, 285, 30},
        {Kind::Line, "Data", "Data", 4320, 0, 1335, 375},
        {Kind::Rich, "Ricetta", "Ricetta", 240, 4800, 7095, 1815},
    };
    // Built with no binder, so these four boxes are never read from or written to a record.
    const QList<QWidget*> unbound = form::build(client, typed);
    m_typedFirstName = static_cast<QLineEdit*>(unbound[0]);
    m_typedSurname = static_cast<QLineEdit*>(unbound[1]);
    m_date = static_cast<QLineEdit*>(unbound[2]);
    m_text = static_cast<QTextEdit*>(unbound[3]);
    m_text->setAcceptRichText(true);
    // The screen starts with the bound pair shown.
    useUnboundNames(false);

    // The Scheda, Diario and Menu actions are kept so that openForPatient, startNew and backToMenu
    // can show or hide them. Stampa is never hidden.
    m_card = addMenuItem(nullptr, QStringLiteral("&Scheda"));
    m_diary = addMenuItem(nullptr, QStringLiteral("&Diario"));
    connect(addMenuItem(nullptr, QStringLiteral("&Stampa")), &QAction::triggered, this,
            &Prescriptions::print);
    m_menu = addMenuItem(nullptr, QStringLiteral("&Menu"));
    connect(m_card, &QAction::triggered, this, &Prescriptions::backToCard);
    connect(m_diary, &QAction::triggered, this, &Prescriptions::backToDiary);
    connect(m_menu, &QAction::triggered, this, &Prescriptions::backToMenu);
}

// Opens the patient record and the Setup table, and puts today's date from the app clock into the
// date box.
void Prescriptions::load() {
    openPatientRecord();
    openOnDatabase(*m_setup);
    m_date->setText(fmt::dateText(app().clock().today()));
}

// Setup is refreshed only once it is open, so an activation before load() does not touch it. A
// store failure is reported, not thrown.
void Prescriptions::activated() {
    m_text->setFocus();
    try {
        if (m_setup->isOpen())
            m_setup->refresh();
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

// Setup is closed before the pending names are written.
void Prescriptions::closing() {
    m_setup->close();
    // What was typed in the names stays pending in the patient record, written with its row.
    m_cardBinder->writeChanged();
}

// Which pair is used follows m_unbound, which only useUnboundNames sets.
QLineEdit* Prescriptions::firstNameBox() const {
    return m_unbound ? m_typedFirstName : m_firstName;
}

QLineEdit* Prescriptions::surnameBox() const {
    return m_unbound ? m_typedSurname : m_surname;
}

// Switching either way clears the typed boxes, so a typed name never carries into the next
// prescription. The bound boxes keep their record's values.
void Prescriptions::useUnboundNames(bool unbound) {
    m_unbound = unbound;
    m_firstName->setVisible(!unbound);
    m_surname->setVisible(!unbound);
    m_typedFirstName->setVisible(unbound);
    m_typedSurname->setVisible(unbound);
    m_typedFirstName->clear();
    m_typedSurname->clear();
}

// The diary is remembered before the seek, so it is kept even if the seek fails. On failure, the
// error is reported and neither screen changes.
void Prescriptions::openForPatient(Screen& diary, qint64 id) {
    m_diaryScreen = &diary;
    useUnboundNames(false);
    for (QAction* a : {m_card, m_diary, m_menu})
        a->setVisible(true);
    try {
        m_cards->seek(Recordset::Index::PrimaryKey, id);
    } catch (const StoreError& error) {
        reportStoreError(error);
        return;
    }
    // This screen is shown before the diary is hidden.
    app().show(*this);
    app().hide(diary);
}

// With typed names there is no patient row or diary to return to, so only Menu stays visible. The
// main menu is hidden only if it is loaded.
void Prescriptions::startNew() {
    useUnboundNames(true);
    m_card->setVisible(false);
    m_diary->setVisible(false);
    m_menu->setVisible(true);
    app().show(*this);
    app().hideIfLoaded(ScreenId::MainMenu);
}

// Everything printed is read into locals before app().print, and the lambda captures them by
// reference.
void Prescriptions::print() {
    const QString date = m_date->text();
    QStringList header;
    for (QLineEdit* line : m_header)
        header << line->text();
    // With no current Setup row, each of the five captions prints with nothing after it.
    const QStringList data = {m_setup->hasCurrent() ? m_setup->text("partitaiva") : QString(),
                              m_setup->hasCurrent() ? m_setup->text("codicefisc") : QString(),
                              m_setup->hasCurrent() ? m_setup->text("cellulare") : QString(),
                              m_setup->hasCurrent() ? m_setup->text("fax") : QString(),
                              m_setup->hasCurrent() ? m_setup->text("email") : QString()};
    const QString firstName = firstNameBox()->text();
    const QString surname = surnameBox()->text();
    // Only the first 3000 characters of the plain text are printed, so rich formatting does not
    // reach the paper.
    const QString text = m_text->toPlainText().left(kPrintedCharacters);
    app().print(this, [&](PrintSurface& s) {
        s.setFont(QStringLiteral("times new roman"), 14, true, Qt::blue);
        s.blankLine();
        s.blankLine();
        // A date that would pass the paper's edge at its column is moved left until it fits.
        const int fits = (s.pageWidthTwips() - s.textWidthTwips(date)) / s.columnWidthTwips() + 1;
        s.printLine({PrintSurface::tab(std::clamp(fits, 1, kDateColumn)), {date}});
        for (const QString& line : header)
            s.printLine(line);
        s.setFont(QStringLiteral("times new roman"), 11, true, Qt::blue);
        const QStringList captions = {
            "Partita iva:  ", "Codice fiscale:  ", "Cellulare:  ", "Fax:  ", "Email:  "};
        for (int i = 0; i < captions.size(); ++i)
            s.printLine(captions[i] + data[i]);
        for (int i = 0; i < 3; ++i)
            s.blankLine();
        s.printLine({PrintSurface::tab(kNameColumn), {firstName}});
        s.printLine({PrintSurface::tab(kNameColumn), {surname}});
        for (int i = 0; i < 4; ++i)
            s.blankLine();
        s.setFont(QStringLiteral("times new roman"), 13, true, Qt::blue);
        s.printWrapped(text);
        s.blankLine();
    });
}

// The patient row is saved first. If the save fails, the screen stays open and false is returned.
bool Prescriptions::leaveTo(Screen& target) {
    if (!saveRow(*m_cards))
        return false;
    app().show(target);
    app().hide(*this);
    return true;
}

void Prescriptions::backToCard() {
    leaveTo(app().screen(ScreenId::PatientCard));
}

// m_diaryScreen is a QPointer, so nothing happens once the diary screen no longer exists.
void Prescriptions::backToDiary() {
    if (m_diaryScreen)
        leaveTo(*m_diaryScreen);
}

// Restores the menus to their patient state and drops unsaved edits to the bound names when there
// is a current row. It then switches back to bound names, clearing any typed ones, and leaves
// without saving.
void Prescriptions::backToMenu() {
    m_menu->setVisible(false);
    m_card->setVisible(true);
    m_diary->setVisible(true);
    if (m_cards->hasCurrent())
        m_cardBinder->discardChanges();
    useUnboundNames(false);
    leaveFor(ScreenId::MainMenu);
}

void Prescriptions::closeBoxClicked() {
    app().show(ScreenId::MainMenu);
    app().closeScreen(*this);
}

// Only a double click on a phrase's viewport is consumed. It replaces the whole prescription with
// the phrase as plain text, and every other event is passed on.
bool Prescriptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QPlainTextEdit* phrase : m_phrases)
            if (phrase->viewport() == watched) {
                m_text->setPlainText(phrase->toPlainText());
                return true;
            }
    }
    return Screen::eventFilter(watched, event);
}

// Always accepts the patient, and treats the screen it came from as the diary to return to.
bool Prescriptions::takePatient(const PatientInHand& patient, Screen& from) {
    openForPatient(from, patient.id);
    return true;
}
