// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/ScriptedDialogs.h"

#include <QPrinter>

// Every message is recorded first. A queued answer is used even if it does not fit the message's
// buttons; with none, an Ok-only message gets Ok and any other gets No.
Dialogs::Answer ScriptedDialogs::show(QWidget*, const Message& message) {
    messages << message;
    if (!answers.isEmpty())
        return answers.takeFirst();
    return message.buttons == Buttons::Ok ? Answer::Ok : Answer::No;
}

// Title and filter are recorded on every call and the start path is ignored; an empty queue, or a
// queued nullopt, acts as a cancelled dialog.
std::optional<QString> ScriptedDialogs::openFile(QWidget*, const QString& title,
                                                 const QString& filter, const QString&) {
    fileTitles << title;
    filters << filter;
    return files.isEmpty() ? std::nullopt : files.takeFirst();
}

std::optional<QString> ScriptedDialogs::askPassword(QWidget*, const QString& text) {
    passwordPrompts << text;
    return passwords.isEmpty() ? std::nullopt : passwords.takeFirst();
}

bool ScriptedDialogs::choosePrinter(QWidget*, QPrinter& printer) {
    ++printDialogs;
    // An empty queue confirms; a false entry leaves the printer untouched and returns false.
    const bool confirm = printAnswers.isEmpty() || printAnswers.takeFirst();
    if (confirm) {
        // Without printTo, the file is numbered by the count of print dialogs so far, e.g. the
        // second dialog writes print2.pdf in the PDF folder.
        lastPdf = printTo.isEmpty()
                      ? QStringLiteral("%1/print%2.pdf").arg(m_pdfFolder).arg(printDialogs)
                      : printTo;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(lastPdf);
    }
    return confirm;
}

bool ScriptedDialogs::previewBeforePrinting(QWidget*, QPrinter& printer,
                                            const std::function<void(QPrinter&)>& render) {
    ++previews;
    // The preview draws on pages of its own, never on the chosen printer or file.
    QPrinter pages(QPrinter::HighResolution);
    pages.setOutputFormat(QPrinter::PdfFormat);
    pages.setOutputFileName(QStringLiteral("%1/preview%2.pdf").arg(m_pdfFolder).arg(previews));
    // Only the page layout comes from the chosen printer, so the preview pages keep its size and
    // margins.
    pages.setPageLayout(printer.pageLayout());
    render(pages);
    return previewAnswers.isEmpty() || previewAnswers.takeFirst();
}

QStringList ScriptedDialogs::texts() const {
    QStringList list;
    for (const Message& m : messages)
        list << m.text;
    return list;
}

// Passwords, prompts, file titles, filters, both counters, printTo and lastPdf are kept across a
// clear.
void ScriptedDialogs::clear() {
    messages.clear();
    answers.clear();
    files.clear();
    printAnswers.clear();
    previewAnswers.clear();
}
