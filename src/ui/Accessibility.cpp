// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>

namespace accessibility {

namespace {

// A label showing a value: named by its caption, the value as its description and value, read
// from the label each time so it is always the one shown.
class ValueLabel : public QAccessibleWidget {
public:
    explicit ValueLabel(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Description:
            if (!widget()->accessibleDescription().isEmpty())
                return widget()->accessibleDescription();
            [[fallthrough]];
        case QAccessible::Value: {
            const QString value = shown();
            return value == widget()->accessibleName() ? QString() : value;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

private:
    QString shown() const {
        const auto* label = static_cast<const QLabel*>(widget());
        return label->textFormat() == Qt::PlainText
                   ? label->text()
                   : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    }
};

// A drop-down: named by its caption; the item shown is its value. Its list and, when it takes
// typing, its line are its children, as the toolkit's own interface has them.
class CaptionedComboBox : public QAccessibleWidget {
public:
    explicit CaptionedComboBox(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        // The base gives the accessible name, or the caption of the label whose buddy it is.
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    if (className == u"QComboBox")
        if (auto* box = qobject_cast<QComboBox*>(object))
            return new CaptionedComboBox(box);
    if (className == u"QLabel")
        if (auto* label = qobject_cast<QLabel*>(object);
            label && !label->accessibleName().isEmpty() && label->pixmap().isNull())
            return new ValueLabel(label);
    return nullptr;
}

} // namespace

void install() {
    QAccessible::installFactory(interfaceFor);
}

} // namespace accessibility
