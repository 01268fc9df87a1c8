// SPDX-License-Identifier: GPL-3.0-or-later

#include "registry/CallerLookup.h"

#include "app/App.h"
#include "store/Recordset.h"
#include "store/Schema.h"
#include "ui/Binder.h"
#include "ui/Fonts.h"
#include "ui/RecordNavigator.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>

namespace {
const QString kMobileHint = QStringLiteral("Inserisci Numero Telefono Mobile");
const QString kHomeHint = QStringLiteral("Inserisci Numero Telefono Fisso");
} // namespace

// Four large boxes are bound through m_binder to columns of m_found, so they show the current
// found patient. Two entry boxes with Start buttons run the searches, and the navigator steps
// through the rows found.
CallerLookup::CallerLookup(App& app)
    : Screen(app, kName, QStringLiteral("Chi mi ha chiamato?"))
    , m_found(new Recordset(this))
    , m_binder(new Binder(*m_found, this)) {
    resize(twips::toPixels(6420 - 90), twips::toPixels(4560 - 435));
    QWidget* client = centralWidget();
    const QFont large = layoutFont(QStringLiteral("MS Sans Serif"), 12, true);
    const struct {
        const char* column;
        const char* name;
        int left;
        int top;
    } shown[] = {{"Nome", "Nome", 240, 120},
                 {"cognome", "Cognome", 3120, 120},
                 {"CELLULARE", "Cellulare", 240, 840},
                 {"PHone", "Telefono", 3120, 840}};
    // Each box is bound to its column name as written. The "Nome" box is kept in m_firstName so
    // load can clear it.
    for (const auto& f : shown) {
        auto* edit = new QLineEdit(client);
        edit->setFont(large);
        edit->setAlignment(Qt::AlignCenter);
        edit->setAccessibleName(QString::fromLatin1(f.name));
        twips::place(edit, f.left, f.top, 2655, 615);
        m_binder->bind(edit, QString::fromLatin1(f.column));
        if (QString::fromLatin1(f.column) == u"Nome")
            m_firstName = edit;
    }

    // The hint is the box's actual text, not a placeholder. If Start is pressed before the box is
    // clicked, the hint itself is searched for.
    auto entry = [this, client](const QString& hint, int left) {
        auto* edit = new QLineEdit(hint, client);
        edit->setAccessibleName(hint);
        edit->setAlignment(Qt::AlignCenter);
        edit->installEventFilter(this);
        twips::place(edit, left, 1680, 2655, 375);
        return edit;
    };
    m_mobileEntry = entry(kMobileHint, 240);
    m_mobileEntry->setObjectName(QStringLiteral("txtCellulare"));
    m_homeEntry = entry(kHomeHint, 3120);
    m_homeEntry->setObjectName(QStringLiteral("txtFisso"));

    QAbstractButton* startMobile = addButton(QStringLiteral("Start"), 840, 2160, 1455, 435);
    startMobile->setObjectName(QStringLiteral("StartCellulare"));
    connect(startMobile, &QAbstractButton::clicked, this, &CallerLookup::findByMobile);
    QAbstractButton* startHome = addButton(QStringLiteral("Start"), 3720, 2160, 1455, 435);
    startHome->setObjectName(QStringLiteral("StartFisso"));
    connect(startHome, &QAbstractButton::clicked, this, &CallerLookup::findByHome);

    auto* navigator = new RecordNavigator(QStringLiteral("Scorri nominativi"), client);
    navigator->setObjectName(QStringLiteral("Data1"));
    twips::place(navigator, 240, 2880, 3855, 375);
    // A store error while stepping is reported here rather than escaping the slot.
    navigator->onStep(this, [this](RecordNavigator::Step step) {
        try {
            RecordNavigator::move(*m_found, step);
        } catch (const StoreError& error) {
            reportStoreError(error);
        }
    });

    connect(addButton(QStringLiteral("ESCI"), 4320, 2880, 1695, 435), &QAbstractButton::clicked,
            this, &CallerLookup::leave);
}

// Points the recordset at the current database before any search, and clears the name left from a
// previous visit.
void CallerLookup::load() {
    m_found->setDatabaseName(app().databasePath());
    m_firstName->clear();
}

void CallerLookup::closing() {
    m_found->close();
}

// The number is wrapped in asterisks and matched by it_like, e.g. "333" becomes "*333*". An empty
// box gives "**". The column name goes into the SQL text, so it is passed through schema::quoted.
// Rows come in ID order.
void CallerLookup::find(const QString& column, const QString& number) {
    // The typed number is a bound value: any character in it is only looked for.
    try {
        m_found->setRecordSource(QStringLiteral("SELECT * FROM Pazienti WHERE it_like(?, %1) "
                                                "ORDER BY ID")
                                     .arg(schema::quoted(column)),
                                 {u'*' + number + u'*'});
        m_found->refresh();
    } catch (const StoreError& error) {
        reportStoreError(error);
    }
}

void CallerLookup::findByMobile() {
    find(QStringLiteral("CELLULARE"), m_mobileEntry->text());
}

void CallerLookup::findByHome() {
    find(QStringLiteral("PHone"), m_homeEntry->text());
}

void CallerLookup::leave() {
    leaveFor(ScreenId::AccountingHub);
}

void CallerLookup::closeBoxClicked() {
    leave();
}

bool CallerLookup::eventFilter(QObject* watched, QEvent* event) {
    // Clicking an entry box empties it for the number.
    if ((watched == m_mobileEntry || watched == m_homeEntry) &&
        event->type() == QEvent::MouseButtonPress) {
        auto* edit = static_cast<QLineEdit*>(watched);
        edit->clear();
        edit->setFocus();
    }
    return Screen::eventFilter(watched, event);
}
