// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/QtDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

// A message longer than this (a report naming hundreds of files) would push its buttons off the
// screen: the box shows these first lines, and the whole text in its details.
constexpr int kShownLines = 25;

} // namespace

// Translates a Message into a modal QMessageBox and its result back into an Answer.
Dialogs::Answer QtDialogs::show(QWidget* parent, const Message& message) {
    QMessageBox box(parent);
    box.setWindowTitle(message.title);
    const QStringList lines = message.text.split(u'\n');
    // A 40-line text shows its first 25 lines and a note of the other 15, and the details hold all
    // 40.
    if (lines.size() > kShownLines) {
        box.setText(lines.mid(0, kShownLines).join(u'\n') +
                    QStringLiteral("\n… e altre %1 righe: il testo completo è nei dettagli.")
                        .arg(lines.size() - kShownLines));
        box.setDetailedText(message.text);
    } else {
        box.setText(message.text);
    }
    switch (message.icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (message.buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Without a default answer the box keeps its own choice of default button.
    if (message.defaultAnswer) {
        switch (*message.defaultAnswer) {
        case Answer::Ok:
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case Answer::Cancel:
            box.setDefaultButton(QMessageBox::Cancel);
            break;
        case Answer::Yes:
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case Answer::No:
            box.setDefaultButton(QMessageBox::No);
            break;
        }
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Ok, and any other result, becomes No for a Yes/No box and Ok for every other set of
        // buttons.
        return message.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& title,
                                           const QString& filter, const QString& startPath) {
    // The patterns stay out of sight: filters may spell every case of an extension.
    const QString chosen = QFileDialog::getOpenFileName(parent, title, startPath, filter, nullptr,
                                                        QFileDialog::HideNameFilterDetails);
    // An empty path means the dialog was cancelled.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QtDialogs::askPassword(QWidget* parent, const QString& text) {
    bool ok = false;
    const QString password =
        QInputDialog::getText(parent, kProgramTitle, text, QLineEdit::Password, QString(), &ok);
    // Only a cancelled dialog gives nullopt; an accepted empty password returns an empty string.
    if (!ok)
        return std::nullopt;
    return password;
}

bool QtDialogs::choosePrinter(QWidget* parent, QPrinter& printer) {
    // On acceptance the dialog writes the chosen settings into printer itself.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::previewBeforePrinting(QWidget* parent, QPrinter& printer,
                                      const std::function<void(QPrinter&)>& render) {
    // Qt's preview widget on the printer already chosen, with our own two buttons: its own
    // dialog would ask for the printer or the PDF file a second time.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Anteprima di stampa"));
    // The preview and the buttons are children of the dialog and are destroyed with it at the end
    // of this function.
    auto* preview = new QPrintPreviewWidget(&printer, &dialog);
    // The preview asks for its pages through paintRequested, and render draws them into the
    // printer it is handed; render is held by reference, which is valid because exec() returns
    // before this function does.
    QObject::connect(preview, &QPrintPreviewWidget::paintRequested, &dialog,
                     [&render](QPrinter* pages) { render(*pages); });
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Stampa"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(preview);
    layout->addWidget(buttons);
    dialog.resize(800, 900);
    // True only when the Stampa button accepts; Annulla, or closing the window, rejects.
    return dialog.exec() == QDialog::Accepted;
}
