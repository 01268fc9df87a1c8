// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/PatientSearch.h"

#include "app/App.h"
#include "store/Recordset.h"
#include "ui/Dialogs.h"
#include "ui/Fonts.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QStringListModel>

PatientSearch::PatientSearch(App& app)
    : Screen(app, kName, QStringLiteral("Cerca paziente"))
    , m_model(new QStringListModel(this)) {
    // The window has a title bar, a close button and a minimise button, and a fixed size of 10440
    // × 5220 twips.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    twips::fixWindowSize(this, 10440, 5220);
    twips::centreOnScreen(this);

    auto* frame = new QGroupBox(QStringLiteral("Scrivi alcune lettere  del cognome o del nome "
                                               "relativo alla scheda che vuoi visualizzare"),
                                centralWidget());
    frame->setObjectName(QStringLiteral("Frame1"));
    twips::place(frame, 120, 60, 10110, 4560);
    // A press on the frame clears the results (see eventFilter).
    frame->installEventFilter(this);
    m_frame = frame;

    m_box = new QComboBox(frame);
    m_box->setObjectName(QStringLiteral("Combo1"));
    m_box->setAccessibleName(QStringLiteral("Testo da cercare"));
    m_box->setEditable(true);
    // NoInsert stops Enter from adding entries. search() adds the history entries itself.
    m_box->setInsertPolicy(QComboBox::NoInsert);
    // Earlier searches are offered in the list only: inline completion would turn one typed
    // letter into an earlier search and run it.
    m_box->setCompleter(nullptr);
    twips::place(m_box, 240, 480, 2625, 375);
    connect(m_box, &QComboBox::editTextChanged, this, &PatientSearch::typed);

    m_bySurname = new QRadioButton(QStringLiteral("Cognome"), frame);
    twips::place(m_bySurname, 240, 1020, 1300, 300);
    m_byName = new QRadioButton(QStringLiteral("Nome"), frame);
    twips::place(m_byName, 1560, 1020, 1300, 300);
    m_bySurname->setChecked(true);
    // "Nome" always returns the cursor to the box. "Cognome" does so only when there is already
    // text to search.
    connect(m_byName, &QRadioButton::clicked, this, [this] { m_box->setFocus(); });
    connect(m_bySurname, &QRadioButton::clicked, this, [this] {
        if (!m_box->currentText().isEmpty())
            m_box->setFocus();
    });

    m_results = new QListView(frame);
    m_results->setObjectName(QStringLiteral("List1"));
    m_results->setAccessibleName(QStringLiteral("Pazienti trovati"));
    m_results->setModel(m_model);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setUniformItemSizes(true);
    // The list's key presses are handled in eventFilter so that Enter and F1 open the selection.
    m_results->installEventFilter(this);
    twips::place(m_results, 4200, 360, 5655, 3180);
    connect(m_results, &QListView::doubleClicked, this, &PatientSearch::openSelected);

    const QFont font = layoutFont(QStringLiteral("Comic Sans MS"), 18);
    const QString style = QStringLiteral("QPushButton { color: white; background: #2a5f9e; }");
    const struct {
        const char* caption;
        int top;
        // Each button is wired to its member function through this pointer.
        void (PatientSearch::*slot)();
    } buttons[] = {{"Cerca", 1560, &PatientSearch::search},
                   {"Scheda", 2400, &PatientSearch::openSelected},
                   {"Menu", 3240, &PatientSearch::goToMenu}};
    for (const auto& b : buttons) {
        QAbstractButton* button =
            addButton(QString::fromLatin1(b.caption), 240, b.top, 2625, 720, frame);
        button->setFont(font);
        button->setStyleSheet(style);
        connect(button, &QAbstractButton::clicked, this, b.slot);
    }
}

// The line reads like "Rossi,    Anna;     X;     ID:      42". The padding after "ID:" lets
// openSelected recover the ID from the line's last characters.
QString PatientSearch::resultLine(const QString& surname, const QString& name,
                                  const QString& status, qint64 id) {
    return surname + QStringLiteral(",    ") + name + QStringLiteral(";     ") + status +
           QStringLiteral(";     ") + QStringLiteral("ID:      ") + QString::number(id);
}

QStringList PatientSearch::lines() const {
    return m_model->stringList();
}

void PatientSearch::activated() {
    // Earlier results are cleared. Text left in the box is searched again, so the list reflects
    // the current data.
    m_model->setStringList({});
    m_box->setFocus();
    if (!m_box->currentText().isEmpty())
        search();
}

void PatientSearch::typed(const QString& text) {
    // Adding the history entry in search() changes the edit text and calls this again, so the
    // m_searching flag stops that recursion.
    if (m_searching)
        return;
    m_results->show();
    // Fewer than three characters only shows the list. From three upward, every keystroke searches
    // and selects the first hit, ready for "Scheda" or Enter.
    if (text.size() < 3)
        return;
    search();
    if (m_model->rowCount() > 0)
        m_results->setCurrentIndex(m_model->index(0));
}

void PatientSearch::search() {
    const QString text = m_box->currentText();
    m_searching = true;
    // Every search adds the text to the box's history. setEditText then restores the typed text in
    // case adding the item changed the current entry.
    m_box->addItem(text);
    m_box->setEditText(text);
    m_searching = false;
    m_model->setStringList({});

    // The typed text is a bound value: an apostrophe is a letter like any other.
    const bool bySurname = m_bySurname->isChecked();
    // A surname search lists the newest IDs first and a name search the oldest first. The text is
    // wrapped in asterisks before it_like matches it against the column.
    const QString sql = bySurname ? QStringLiteral("SELECT ID, cognome, Nome, spee FROM Pazienti "
                                                   "WHERE it_like(?, cognome) ORDER BY ID DESC")
                                  : QStringLiteral("SELECT ID, cognome, Nome, spee FROM Pazienti "
                                                   "WHERE it_like(?, Nome) ORDER BY ID");
    QStringList found;
    try {
        Recordset rs;
        rs.setDatabaseName(app().databasePath());
        rs.setRecordSource(sql, {u'*' + text + u'*'});
        rs.refresh();
        // Read by position in the SELECT's order (ID, cognome, Nome, spee), without moving the
        // cursor row by row.
        const int rows = rs.recordCount();
        found.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            const QString surname = rs.textAt(r, 1);
            // Rows with an empty surname are left out of the list.
            if (!surname.isEmpty())
                found << resultLine(surname, rs.textAt(r, 2), rs.textAt(r, 3),
                                    rs.textAt(r, 0).toLongLong());
        }
    } catch (const StoreError& error) {
        // After a store error the list stays empty and the "no match" warning is not shown.
        reportStoreError(error);
        return;
    }
    m_model->setStringList(found);
    if (found.isEmpty())
        app().dialogs().inform(
            this,
            bySurname ? QStringLiteral("Nessun cognome contiene in sequenza queste lettere! ")
                      : QStringLiteral("Nessun nome contiene in sequenza queste lettere!  "),
            Dialogs::Icon::Warning, QStringLiteral(" Nessuna corrispondenza!"));
}

void PatientSearch::openSelected() {
    const QModelIndex current = m_results->currentIndex();
    if (!current.isValid()) {
        app().dialogs().inform(this,
                               QStringLiteral(" E' necessario prima selezionare un paziente. "),
                               Dialogs::Icon::Warning, QStringLiteral(" Richiesta dati"));
        return;
    }
    // The ID is taken from the line's last five characters, trimmed. For example, "...ID:      42"
    // gives "   42", which becomes 42.
    const qint64 id = current.data().toString().right(5).trimmed().toLongLong();
    leaveForCard(id);
}

void PatientSearch::goToMenu() {
    leaveFor(ScreenId::MainMenu);
}

void PatientSearch::closeBoxClicked() {
    leaveFor(ScreenId::MainMenu);
}

bool PatientSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_frame && event->type() == QEvent::MouseButtonPress) {
        m_model->setStringList({});
    } else if (watched == m_results && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return, Enter and F1 in the list open the selected patient and are consumed. Every other
        // key passes through.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F1) {
            openSelected();
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}
