// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LengthLimit.h"

#include "ui/Dialogs.h"
#include "ui/Screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>

namespace lengthlimit {

namespace {

// Refusing the change lets the line edit take it back itself, cursor and undo history included.
class LengthValidator : public QValidator {
public:
    LengthValidator(int limit, QObject* parent)
        : QValidator(parent)
        , m_limit(limit) {}
    // Only the length is judged. Over-long text is Invalid, so the line edit drops the whole edit
    // and emits inputRejected; anything within the limit is Acceptable.
    State validate(QString& input, int&) const override {
        return input.size() > m_limit ? Invalid : Acceptable;
    }

private:
    int m_limit;
};

// A dynamic property on the box that marks a message as queued but not yet shown.
const char* const kTellingPending = "corvellaLengthMessagePending";

// The name shown in the message: the box's accessible name, else that of an editable combo box
// holding it, else its objectName.
QString captionOf(const QWidget* box) {
    if (!box->accessibleName().isEmpty())
        return box->accessibleName();
    if (const auto* combo = qobject_cast<const QComboBox*>(box->parentWidget());
        combo && !combo->accessibleName().isEmpty())
        return combo->accessibleName();
    return box->objectName();
}

// The message waits for the box's own handling of the key or paste to finish, and one burst of
// refused keys gets one message.
void tell(QWidget* box, int limit) {
    // A refusal arriving while a message is still queued adds nothing, so a burst of refused keys
    // gives one message.
    if (box->property(kTellingPending).toBool())
        return;
    box->setProperty(kTellingPending, true);
    // The box is the timer's context, so the message is dropped if the box is destroyed first.
    // Only a box in a Screen window gets the warning; elsewhere the flag is just cleared.
    QTimer::singleShot(0, box, [box, limit] {
        box->setProperty(kTellingPending, false);
        if (auto* screen = qobject_cast<Screen*>(box->window()))
            screen->navigation().dialogs().inform(screen, message(captionOf(box), limit),
                                                  Dialogs::Icon::Warning);
    });
}

} // namespace

QString message(const QString& caption, int limit) {
    return QStringLiteral(
               "Il testo è troppo lungo per la casella \"%1\", che ne accetta al massimo "
               "%2 caratteri: la casella è rimasta com'era.")
        .arg(caption)
        .arg(limit);
}

void hold(QLineEdit* edit, int limit) {
    edit->setValidator(new LengthValidator(limit, edit));
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, limit] { tell(edit, limit); });
}

// The text at construction is the first restore point, with the cursor at 0.
PlainTextLimit::PlainTextLimit(QPlainTextEdit* edit, int limit)
    : QObject(edit)
    , m_edit(edit)
    , m_limit(limit)
    , m_kept(edit->toPlainText()) {}

// Text set by the program, any text when the limit is 0 or less, and text within the limit all
// become the new restore point together with the cursor's place. An over-long user edit brings
// back the kept text with the edit's signals blocked, and the cursor is clamped to the kept text's
// length.
bool PlainTextLimit::admit(bool byProgram) {
    const QString text = m_edit->toPlainText();
    if (byProgram || m_limit <= 0 || text.size() <= m_limit) {
        m_kept = text;
        m_keptCursor = m_edit->textCursor().position();
        return true;
    }
    {
        const QSignalBlocker quiet(m_edit);
        m_edit->setPlainText(m_kept);
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(std::min(m_keptCursor, int(m_kept.size())));
        m_edit->setTextCursor(cursor);
    }
    tell(m_edit, m_limit);
    return false;
}

} // namespace lengthlimit
