// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/PracticeRegisters.h"

#include "app/App.h"
#include "common/PrintSurface.h"
#include "shell/MainMenu.h"
#include "store/Recordset.h"
#include "ui/Binder.h"
#include "ui/Twips.h"

#include <QMenuBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// An empty register starts from a ruled table of six columns (right edges at 1615, 3300, 4985,
// 6670, 8355 and 10040 twips).
QString emptyRegister() {
    // Each row holds one empty cell per column, and each cell's width is the gap from the previous
    // right edge, converted to pixels. For example, the first cell is 1615 twips wide and the
    // second is 3300 − 1615 = 1685.
    QString row = QStringLiteral("<tr>");
    int left = 0;
    for (int right : {1615, 3300, 4985, 6670, 8355, 10040}) {
        row += QStringLiteral("<td width=\"%1\"></td>").arg(twips::toPixels(right - left));
        left = right;
    }
    row += QStringLiteral("</tr>");
    // The same row is repeated eight times, so the table starts with eight empty ruled rows.
    QString rows;
    for (int i = 0; i < 8; ++i)
        rows += row;
    return QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" "
                          "style=\"border-collapse: collapse;\">%1</table>")
        .arg(rows);
}

} // namespace

// The screen has four tabs, one per register, and each tab's text box is bound to a column of the
// single Setup row through the shared recordset and binder.
PracticeRegisters::PracticeRegisters(App& app)
    : Screen(app, kName, QStringLiteral("Corvella"))
    , m_setup(new Recordset(this))
    , m_binder(new Binder(*m_setup, this)) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    twips::fixSize(this, 10245, 7005);
    twips::centreOnScreen(this);
    m_setup->setRecordSource(QStringLiteral("Setup"));

    m_tabs = new QTabWidget(centralWidget());
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    twips::place(m_tabs, 240, 120, 9765, 6360);
    const struct {
        const char* caption;
        const char* column;
    } registers[] = {{"Scadenziario", "Scadenziario"},
                     {"Prodotti in esaurimento", "InEsaurimento"},
                     {"Magazzino", "Magazzino"},
                     {"Odontotecnici", "Odontotecnici"}};
    // The empty table is built once and passed to all four bindings.
    const QString empty = emptyRegister();
    for (const auto& r : registers) {
        auto* page = new QWidget;
        auto* text = new QTextEdit(page);
        text->setAccessibleName(QString::fromUtf8(r.caption));
        twips::place(text, 120, 120, 7455, 4695);
        m_binder->bind(text, QString::fromLatin1(r.column), empty);
        m_tabs->addTab(page, QString::fromUtf8(r.caption));
    }

    QAction* leaveAction = menuBar()->addAction(QStringLiteral("&Esci"));
    leaveAction->setObjectName(QStringLiteral("&Esci"));
    connect(leaveAction, &QAction::triggered, this, &PracticeRegisters::leave);
    QAction* printAction = menuBar()->addAction(QStringLiteral("&Stampa"));
    printAction->setObjectName(QStringLiteral("&Stampa"));
    connect(printAction, &QAction::triggered, this, &PracticeRegisters::print);
}

void PracticeRegisters::load() {
    openOnDatabase(*m_setup);
}

void PracticeRegisters::closing() {
    m_setup->close();
}

// The Setup row is written first; if the save is refused, the screen stays open.
void PracticeRegisters::leave() {
    if (!saveRow(*m_setup))
        return;
    leaveFor(ScreenId::MainMenu);
}

void PracticeRegisters::print() {
    // The tab's page holds only the one QTextEdit, so the first child found is the visible
    // register.
    auto* text = m_tabs->currentWidget()->findChild<QTextEdit*>();
    // A clone is printed so that the inserted title never reaches the edited text; the unique_ptr
    // frees the clone when print returns.
    std::unique_ptr<QTextDocument> document(text->document()->clone());
    QTextCursor cursor(document.get());
    cursor.movePosition(QTextCursor::Start);
    QTextCharFormat title;
    title.setFontPointSize(16);
    title.setFontWeight(QFont::Bold);
    cursor.insertText(m_tabs->tabText(m_tabs->currentIndex()), title);
    // The new block ends the title's paragraph, and the empty formats keep the register's text
    // from taking on the bold 16-point title format.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    app().print(this, [&](PrintSurface& surface) { surface.printDocument(*document); });
}

// Unlike leave, the close box goes back to the main menu without calling saveRow.
void PracticeRegisters::closeBoxClicked() {
    leaveFor(ScreenId::MainMenu);
}
