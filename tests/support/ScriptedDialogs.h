// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

// Dialogs answered from a script. Every message is recorded; answers come from the queues, and an
// empty queue gives OK to messages, No to questions, a cancelled file dialog and a confirmed
// print dialog that prints to a PDF file in `pdfFolder`.
class ScriptedDialogs : public Dialogs {
public:
    explicit ScriptedDialogs(QString pdfFolder)
        : m_pdfFolder(std::move(pdfFolder)) {}

    Answer show(QWidget* parent, const Message& message) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& startPath) override;
    // Answers from `passwords`; an empty queue cancels.
    std::optional<QString> askPassword(QWidget* parent, const QString& text) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
    // Draws the document once, as the preview would (drawing must have no side effects), then
    // answers from `previewAnswers`: an empty queue goes on to print.
    bool previewBeforePrinting(QWidget* parent, QPrinter& printer,
                               const std::function<void(QPrinter&)>& render) override;

    QList<Message> messages;
    QList<Answer> answers;
    QList<std::optional<QString>> files;
    QList<std::optional<QString>> passwords;
    QStringList passwordPrompts;
    QList<bool> printAnswers;
    QList<bool> previewAnswers;
    int previews = 0;
    QStringList fileTitles;
    QStringList filters;
    int printDialogs = 0;
    // Where a confirmed print dialog sends the PDF; empty: a new file in the PDF folder.
    QString printTo;
    QString lastPdf;

    QStringList texts() const;
    void clear();

private:
    QString m_pdfFolder;
};
