// SPDX-License-Identifier: GPL-3.0-or-later

#include "practice/ContactConsents.h"

#include "store/Database.h"
#include "store/Schema.h"

namespace contactconsent {

namespace {

// Gives the suffix of a way's card columns, which differs from wayName's display name ("Email"
// against "e-mail", "Posta" against "posta").
QString columnWay(Way way) {
    switch (way) {
    case Way::Sms:
        return QStringLiteral("SMS");
    case Way::Email:
        return QStringLiteral("Email");
    case Way::Post:
        return QStringLiteral("Posta");
    }
    // A value outside the enum gives an empty suffix.
    return {};
}

// A stored date that is not one reads as no date: the consent stands, its date is unknown.
std::optional<QDate> storedDate(const QString& text) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

QString wayName(Way way) {
    switch (way) {
    case Way::Sms:
        return QStringLiteral("SMS");
    case Way::Email:
        return QStringLiteral("e-mail");
    case Way::Post:
        return QStringLiteral("posta");
    }
    return {};
}

QString consentColumn(Way way) {
    return QStringLiteral("Consenso") + columnWay(way);
}

QString dateColumn(Way way) {
    return QStringLiteral("DataConsenso") + columnWay(way);
}

const Consent& Consents::of(Way way) const {
    switch (way) {
    case Way::Sms:
        return sms;
    case Way::Email:
        return email;
    case Way::Post:
        // Post and any value outside the enum both fall through to post.
        break;
    }
    return post;
}

Consents read(Database& db, qint64 patientId) {
    QStringList columns;
    for (Way way : {Way::Sms, Way::Email, Way::Post})
        columns << schema::quoted(consentColumn(way)) << schema::quoted(dateColumn(way));
    // The selected columns come in pairs, flag then date, for SMS, email and post, at indices 0 to
    // 5, then the note at 6 and NonContattare at 7.
    Statement st(db, QStringLiteral("SELECT %1, NotaConsensi, NonContattare FROM Pazienti "
                                    "WHERE ID = ?")
                         .arg(columns.join(QStringLiteral(", "))));
    st.bind({patientId});
    Consents c;
    // With no card for that ID, every consent stays not given, there is no refusal and the note is
    // empty.
    if (!st.step())
        return c;
    const auto consent = [&](int i) {
        // i is a flag's index and i + 1 its date's; a null flag counts as not given.
        return Consent{st.wholeNumber(i).value_or(0) != 0, storedDate(st.text(i + 1))};
    };
    c.sms = consent(0);
    c.email = consent(2);
    c.post = consent(4);
    c.note = st.text(6);
    c.doNotContact = st.wholeNumber(7).value_or(0) != 0;
    return c;
}

} // namespace contactconsent
