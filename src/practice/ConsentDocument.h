// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class PrintSurface;

// A consent form as printed and as kept when signed on screen: its filled words, the line naming
// the form and version, and the places for the signatures of the patient (or the guardian) and of
// the dentist, the patient's drawn into its place when there is one.
namespace consentdocument {

struct Page {
    QString text;          // the form filled from the card; its first line is the title
    QString signerCaption; // "Firma del paziente", "Firma del genitore o tutore (Maria Verdi)"
    QString footer;        // "Modulo: ..., versione 3"
    QImage signature;      // the patient's or guardian's drawing; null: an empty place
};

void draw(PrintSurface& surface, const Page& page);
// The page as a PDF file's bytes (A4).
QByteArray pdf(const Page& page);

} // namespace consentdocument
