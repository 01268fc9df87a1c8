#pragma once

#include "ui/Screen.h"

#include <QHash>
#include <QRect>
#include <memory>

class Binder;
class QLabel;
class QTextEdit;
class Recordset;
class ToothSlots;

// "Analisi stomatognatica - Lavori eseguiti - Lavori da eseguire": the works chart of the card's
// patient. Its 52 tooth boxes are coloured by their newest entry each time it becomes active.
// Openers position it on the patient (seek on records()) before showing it.
class FormLavori : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormLavori");
    static constexpr int kEnlargedWidth = 5550;
    static constexpr int kEnlargedHeight = 2550;
    explicit FormLavori(App& app);
    ~FormLavori() override;

    void load() override;
    void activated() override;
    void closing() override;

    Recordset& records() const { return *m_rows; }
    // The slots, notes box and "Fine Ciclo" flag, as other screens write them.
    ToothSlots& toothSlots() const { return *m_slots; }

    void backToCard();   // "&Scheda", F2
    void goToDiary();    // "Diario", F1: the diary on the card's patient, unsaved edits pending
    void print();        // "&Stampa"
    // "Preventivo / Piano di trattamento": the chart's edits saved, the card and the estimate
    // positioned on the patient, the estimate shown.
    void goToEstimate();
    void discardEdits(); // "Annulla Modifiche": the row as stored now
    // A click on a tooth box shows its whole history; a double-click gives back its place.
    void enlarge(QTextEdit* box);
    void restore(QTextEdit* box);

protected:
    void closeBoxClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void buildMenus();
    QTextEdit* boxOfViewport(QObject* viewport) const;

    Recordset* m_rows;
    Binder* m_binder;
    std::unique_ptr<ToothSlots> m_slots;
    QHash<QTextEdit*, QRect> m_normal;
    QLabel* m_picture = nullptr;
};
