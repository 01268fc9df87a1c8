// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TaxCodeBox.h"

#include "common/TaxCode.h"
#include "ui/Dialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace taxcodebox {

namespace {

class Watcher : public QObject {
public:
    Watcher(QLineEdit* edit, Dialogs& dialogs)
        : QObject(edit)
        , m_edit(edit)
        , m_dialogs(dialogs) {
        edit->installEventFilter(this);
        // Codes hold no blanks and are stored upper case, however they were typed or pasted.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            const QString code = taxcode::normalized(text);
            if (code == text)
                return;
            const int cursor = taxcode::normalized(text.left(m_edit->cursorPosition())).size();
            m_edit->setText(code);
            m_edit->setCursorPosition(cursor);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_edit && event->type() == QEvent::FocusOut && !m_telling)
            tell();
        return QObject::eventFilter(watched, event);
    }

private:
    void tell() {
        const QString code = taxcode::normalized(m_edit->text());
        const QString problem = taxcode::problem(code);
        if (problem.isEmpty() || code == m_told)
            return;
        m_told = code;
        // The message box takes the focus from the box: that focus loss must not ask again.
        m_telling = true;
        QPointer<QLineEdit> edit = m_edit;
        m_dialogs.inform(m_edit->window(), problem, Dialogs::Icon::Warning);
        if (edit)
            m_telling = false;
    }

    QLineEdit* m_edit;
    Dialogs& m_dialogs;
    QString m_told;
    bool m_telling = false;
};

} // namespace

void watch(QLineEdit* edit, Dialogs& dialogs) {
    new Watcher(edit, dialogs);
}

} // namespace taxcodebox
