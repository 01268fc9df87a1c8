// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/Dialogs.h"

// Each helper builds a Message and passes it to the subclass's show; askYesNo leaves the default
// unset, so Enter presses the first button.
void Dialogs::inform(QWidget* parent, const QString& text, Icon icon, const QString& title) {
    show(parent, Message{text, title, icon, Buttons::Ok});
}

bool Dialogs::askYesNo(QWidget* parent, const QString& text, const QString& title) {
    return show(parent, Message{text, title, Icon::None, Buttons::YesNo}) == Answer::Yes;
}

bool Dialogs::askYesNoDefaultNo(QWidget* parent, const QString& text, const QString& title) {
    return show(parent, Message{text, title, Icon::None, Buttons::YesNo, Answer::No}) ==
           Answer::Yes;
}
