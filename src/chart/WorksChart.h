// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/Screen.h"

#include <QHash>
#include <QRect>
#include <memory>

class Binder;
class Odontogram;
class QAction;
class QLabel;
class QRadioButton;
class QTextEdit;
class Recordset;
class ToothSlots;

// "Analisi stomatognatica - Lavori eseguiti - Lavori da eseguire": the works chart of the card's
// patient. Its 52 tooth boxes, and the drawing of the mouth shown in their place on "Disegno",
// are coloured by their newest entry each time it becomes active. A view of the patient record.
class WorksChart : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormLavori");
    static constexpr int kEnlargedWidth = 5550;
    static constexpr int kEnlargedHeight = 2550;
    explicit WorksChart(App& app);
    ~WorksChart() override;

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    void activated() override;
    void closing() override;

    Recordset& records() const { return *m_rows; }
    // The slots, notes box and "Fine Ciclo" flag, as other screens write them.
    ToothSlots& toothSlots() const { return *m_slots; }

    void backToCard(); // "&Scheda", F2
    void goToDiary();  // "Diario", F1: the diary on the card's patient, unsaved edits pending
    void print();      // "&Stampa"
    // "Preventivo / Piano di trattamento": the chart's edits saved, the card and the estimate
    // positioned on the patient, the estimate shown.
    void goToEstimate();
    void openPeriodontalChart(); // "&Cartella parodontale"
    void discardEdits();         // "Annulla Modifiche": the row as stored now
    // A click on a tooth box shows its whole history; a double-click gives back its place.
    void enlarge(QTextEdit* box);
    void restore(QTextEdit* box);

    // "Slot" shows the text boxes, "Disegno" the drawing; the user's choice is remembered in the
    // program folder's preferences and shown each time the chart becomes active.
    enum class View { Slots, Drawing };
    View view() const;
    void showView(View view);
    Odontogram* drawing() const { return m_drawing; }
    // A tooth of the drawing opened: the text boxes shown, that tooth's box enlarged, with the
    // focus.
    void openSlot(const QString& fdi);

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void buildMenus();
    QTextEdit* boxOfViewport(QObject* viewport) const;
    void refreshDrawing();
    View rememberedView() const;
    void rememberView(View view);
    // Every card whose chart was shown has a memo in the store: an empty one when it had none.
    void keepMemo(qint64 id);

    Recordset* m_rows;
    Binder* m_binder;
    std::unique_ptr<ToothSlots> m_slots;
    QHash<QTextEdit*, QRect> m_normal;
    QLabel* m_picture = nullptr;
    Odontogram* m_drawing = nullptr;
    QList<QWidget*> m_slotView; // everything the drawing takes the place of
    QRadioButton* m_showSlots = nullptr;
    QRadioButton* m_showDrawing = nullptr;
    QAction* m_printDrawing = nullptr;
};
