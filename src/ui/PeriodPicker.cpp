// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/PeriodPicker.h"

#include "common/Clock.h"
#include "common/ItalianFormats.h"
#include "ui/Dialogs.h"
#include "ui/Logo.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>

qint64 Period::fromDay() const {
    // Both day numbers come from fmt::dayNumber of the period's dates as they stand.
    return fmt::dayNumber(first);
}

qint64 Period::toDay() const {
    return fmt::dayNumber(last);
}

QString Period::caption() const {
    return fmt::dateText(first) + QStringLiteral("  -  ") + fmt::dateText(last);
}

PeriodPicker::PeriodPicker(Navigation& navigation, const QString& name, const QString& caption,
                           const Form& form)
    : Screen(navigation, name, caption)
    , m_form(form) {
    // A borderless form is a tool window with an "&Annulla" menu action that leaves, at a fixed
    // size; otherwise only an initial size is set.
    if (form.borderless) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        QAction* cancel = menuBar()->addAction(QStringLiteral("&Annulla"));
        // The action's object name is its caption.
        cancel->setObjectName(QStringLiteral("&Annulla"));
        connect(cancel, &QAction::triggered, this, &PeriodPicker::leave);
        setFixedSize(twips::toPixels(6885), twips::toPixels(3510));
    } else {
        resize(twips::toPixels(6840 - 90), twips::toPixels(3495 - 435));
    }

    m_frame = new QFrame(centralWidget());
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Mouse tracking delivers MouseMove without a button held, and the filter routes those moves
    // to eventFilter.
    m_frame->setMouseTracking(true);
    m_frame->installEventFilter(this);
    twips::place(m_frame, 240, 240, 4815, 2055);
    auto* title = new QLabel(
        QStringLiteral("Indicare  in quale intervallo deve essere effettuata la ricerca"), m_frame);
    title->setWordWrap(true);
    twips::place(title, 120, 120, 4575, 480);

    auto dateBox = [this](const QString& name, const QString& caption, int left) {
        auto* label = new QLabel(caption, m_frame);
        twips::place(label, left, 600, 1215, 240);
        auto* box = new QLineEdit(m_frame);
        box->setObjectName(name);
        // Accessible names are the captions without their colon: "Dal" and "Al".
        box->setAccessibleName(QString(caption).remove(u':'));
        label->setBuddy(box);
        twips::place(box, left, 840, 1215, 375);
        return box;
    };
    m_from = dateBox(QStringLiteral("txtDal"), QStringLiteral("Dal:"), 480);
    m_to = dateBox(QStringLiteral("txtAl"), QStringLiteral("Al:"), 3000);

    QAbstractButton* show = addPictureButton(
        QStringLiteral("&Visualizza"), glyphIcon(QStringLiteral("▶"), QColor(0x2e, 0x7d, 0x32)),
        5160, 480, 1455, 855);
    connect(show, &QAbstractButton::clicked, this, &PeriodPicker::showResult);

    const struct {
        QString caption;
        int left;
        int top;
        int days;
    } presets[] = {{QStringLiteral("Ultimo giorno"), 5160, 1680, 0},
                   {QStringLiteral("Ultimo anno"), 360, 2400, 365},
                   {QStringLiteral("Ultimi  sei mesi"), 1920, 2400, 183},
                   {form.thirdPreset, 3480, 2400, form.thirdDays},
                   {QStringLiteral("Ultimi sette giorni"), 5160, 2400, 6}};
    // Each button captures its own day count: "Ultimi sette giorni" goes 6 days back, so with
    // today it covers seven days.
    for (const auto& p : presets)
        connect(addPictureButton(p.caption, QIcon(), p.left, p.top, 1455, 495),
                &QAbstractButton::clicked, this, [this, days = p.days] { preset(days); });
}

void PeriodPicker::load() {
    const QDate today = navigation().clock().today();
    m_to->setText(fmt::dateText(today));
    // "from" is today minus defaultDays, so the period is valid from the start.
    m_from->setText(fmt::dateText(today.addDays(-m_form.defaultDays)));
    computeDayNumbers();
}

void PeriodPicker::computeDayNumbers() {
    const std::optional<QDate> from = fmt::parseDate(m_from->text());
    const std::optional<QDate> to = fmt::parseDate(m_to->text());
    // If either date fails to parse, the previous period stays.
    if (from && to)
        m_period = Period{*from, *to};
}

void PeriodPicker::refreshDayNumbers() {
    computeDayNumbers();
}

bool PeriodPicker::checkWrongDates() {
    // checkDates does nothing while this is set, so no second check starts while the messages of
    // this one are being shown.
    m_checking = true;
    bool passed = true;
    // "to" is checked before "from"; both can fail, each gets its message, and focus ends on
    // "from" when both were wrong. An empty box passes here.
    for (const auto& [box, message] : {std::pair{m_to, kBadTo}, std::pair{m_from, kBadFrom}}) {
        const QString text = box->text().trimmed();
        if (!text.isEmpty() && !fmt::parseDate(text)) {
            navigation().dialogs().inform(this, message);
            box->clear();
            box->setFocus();
            passed = false;
        }
    }
    m_checking = false;
    return passed;
}

void PeriodPicker::checkDates() {
    if (m_checking)
        return;
    checkWrongDates();
    computeDayNumbers();
}

bool PeriodPicker::showResult() {
    if (!checkWrongDates())
        return false;
    // Only reached when no date is wrong; a box emptied by the check above returned false there
    // instead.
    for (QLineEdit* box : {m_to, m_from}) {
        if (box->text().trimmed().isEmpty()) {
            navigation().dialogs().inform(this, kBothDates);
            box->setFocus();
            return false;
        }
    }
    // Recomputed so the result screen reads the period of the dates now shown.
    computeDayNumbers();
    // The result is opened before the picker is hidden.
    openResult();
    navigation().hide(*this);
    return true;
}

void PeriodPicker::preset(int days) {
    const QDate today = navigation().clock().today();
    m_to->setText(fmt::dateText(today));
    m_from->setText(fmt::dateText(today.addDays(-days)));
    // The preset's dates are always valid, so this opens the result unless the result screen
    // refuses.
    showResult();
}

void PeriodPicker::leave() {
    // The hub is shown before this screen is closed.
    navigation().show(navigation().screen(ScreenId::AccountingHub));
    navigation().closeScreen(*this);
}

void PeriodPicker::closeBoxClicked() {
    leave();
}

bool PeriodPicker::eventFilter(QObject* watched, QEvent* event) {
    // Only pointer moves over the frame count, and only for forms that ask for it; every event
    // still goes on to Screen.
    if (watched == m_frame && event->type() == QEvent::MouseMove && m_form.checkOnPointer)
        checkDates();
    return Screen::eventFilter(watched, event);
}
