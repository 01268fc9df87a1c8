// SPDX-License-Identifier: GPL-3.0-or-later

#include "common/Cp1252.h"

namespace cp1252 {

namespace {

// 0x80-0x9F; 0 marks the five unassigned bytes, which are read as the C1 control of that value.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

// Bytes below 0x80 and from 0xA0 up keep their value as the code point; those in 0x80 to 0x9F are
// looked up in kHigh. Each byte gives one character, so the text is exactly as long as the input.
QString decode(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] != 0)
            text += QChar(kHigh[u - 0x80]);
        else
            text += QChar(char16_t(u));
    }
    return text;
}

QByteArray encode(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes += char(u);
            continue;
        }
        char out = '?';
        // A character outside both direct ranges is searched for in kHigh; if nothing matches it
        // becomes '?', and each half of a surrogate pair gives its own '?'.
        for (int i = 0; i < 32; ++i) {
            if (kHigh[i] == u && u != 0) {
                out = char(0x80 + i);
                break;
            }
        }
        bytes += out;
    }
    return bytes;
}

} // namespace cp1252
