// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TaxCode.h"

#include <gtest/gtest.h>

namespace {

// Fictional people; the control characters were worked out by hand from the odd/even tables.
TEST(TaxCode, ChecksPersonalCodesAndVatNumbers) {
    const struct {
        const char* code;
        const char* problem; // empty: valid
    } cases[] = {
        {"RSSMRA80A01H501U", ""},
        {"VRDLCU75M45F205U", ""},
        {"BNCGPP90T10L219N", ""},
        // Homonym codes: digits replaced by L M N P Q R S T U V, control character worked out anew.
        {"RSSMRA80A01H50MM", ""},
        {"RSSMRAULALMH5LMI", ""},
        {"BNCGPP90T10L2MVN", ""},
        {"RSSMRA80A01H501K",
         "Il codice fiscale non è valido: il carattere di controllo dovrebbe essere U."},
        {"RSSMRA80A01H50MU",
         "Il codice fiscale non è valido: il carattere di controllo dovrebbe essere M."},
        // A letter that stands for no digit where a digit belongs, a month letter that names no
        // month.
        {"RSSMRA8AA01H501U",
         "Il codice fiscale non è valido: il carattere 8 (\"A\") non è ammesso in quella "
         "posizione."},
        {"RSSMRA80Z01H501U",
         "Il codice fiscale non è valido: il carattere 9 (\"Z\") non è ammesso in quella "
         "posizione."},
        {"RSSMRA80A01H501", "Il codice fiscale non è valido: deve avere 16 caratteri, non 15."},
        {"RSSMRA80A01H501UX", "Il codice fiscale non è valido: deve avere 16 caratteri, non 17."},
        {"12345678903", ""},
        {"01234567897", ""},
        {"12345678901", "La partita IVA non è valida: la cifra di controllo dovrebbe essere 3."},
        {"1234567890", "La partita IVA non è valida: deve avere 11 cifre, non 10."},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(taxcode::problem(code), QString::fromUtf8(c.problem)) << c.code;
        EXPECT_EQ(taxcode::isValid(code), !code.isEmpty() && *c.problem == '\0') << c.code;
    }
}

TEST(TaxCode, NormalizedIsUpperCaseWithoutBlanks) {
    EXPECT_EQ(taxcode::normalized(QStringLiteral(" rssmra80a01 h501u ")),
              QStringLiteral("RSSMRA80A01H501U"));
    EXPECT_EQ(taxcode::personalControlCharacter(QStringLiteral("RSSMRA80A01H50")), QChar());
    EXPECT_EQ(taxcode::personalControlCharacter(QStringLiteral("RSSMRA80A01H50*")), QChar());
}

} // namespace
