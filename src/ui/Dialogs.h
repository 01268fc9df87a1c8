// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;
class QPrinter;

// Every message box, file chooser and print dialog of the program goes through Dialogs, so tests
// can answer them from a script.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, YesNo, OkCancel, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    struct Message {
        QString text;
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        // The button that Enter presses; the first one when unset.
        std::optional<Answer> defaultAnswer = std::nullopt;
    };

    static inline const QString kProgramTitle = QStringLiteral("Corvella");
    static inline const QString kQuestionTitle = QStringLiteral("Attenzione!");

    virtual ~Dialogs() = default;

    virtual Answer show(QWidget* parent, const Message& message) = 0;
    // The chosen file, or nothing when the dialog is cancelled. `filter` is in Qt's form.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title,
                                            const QString& filter, const QString& startPath) = 0;
    // Asks for a password, typed unseen; nothing when the user cancels. The answer is never
    // written anywhere.
    virtual std::optional<QString> askPassword(QWidget* parent, const QString& text) = 0;
    // Shows the print dialog for the printer; false when the user cancels.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;
    // Shows the document as `render` draws it on the chosen printer's pages, before printing;
    // true when the user goes on to print, false when the preview is cancelled or closed.
    virtual bool previewBeforePrinting(QWidget* parent, QPrinter& printer,
                                       const std::function<void(QPrinter&)>& render) = 0;

    // A message with an OK button, titled with the program's name unless told otherwise.
    void inform(QWidget* parent, const QString& text, Icon icon = Icon::None,
                const QString& title = kProgramTitle);
    // A Yes/No question; true for Yes.
    bool askYesNo(QWidget* parent, const QString& text, const QString& title = kQuestionTitle);
    // A Yes/No question whose default button is No, for answers that are hard to take back.
    bool askYesNoDefaultNo(QWidget* parent, const QString& text,
                           const QString& title = kQuestionTitle);
};
