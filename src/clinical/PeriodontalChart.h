// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/PatientInHand.h"
#include "practice/PeriodontalExams.h"
#include "ui/Screen.h"

#include <QPointer>

class PeriodontalChartView;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QSpinBox;
class QStringListModel;
class ScoreHistory;

// "Cartella parodontale": the periodontal exams of the patient in hand, one per date, typed at
// the chair by keyboard alone on the drawn chart and stored as they are typed; the current tooth's
// own values, the scores, the comparison with another exam and the scores' history beside it.
class PeriodontalChart : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("frmParodontale");
    explicit PeriodontalChart(App& app);

    void load() override;
    bool takePatient(const PatientInHand& patient, Screen& from) override;
    // Every value is stored as it is typed; a note still being typed is stored here.
    void closing() override;
    bool writePendingEdits() override;

    PeriodontalChartView* chart() const { return m_chart; }
    QComboBox* exams() const { return m_exams; }
    QComboBox* comparison() const { return m_compareWith; }
    QLabel* message() const { return m_message; }
    // The sites that changed since the exam compared with, a line each.
    QStringList changes() const;
    // The score shown beside the chart, by its caption ("Indice di placca (FMPS)").
    QString scoreText(const QString& caption) const;

    void startExam();      // "&Nuovo esame"
    void print();          // "&Stampa"
    void backToPrevious(); // "&Esci"

protected:
    void closeBoxClicked() override;

private:
    void buildControls();
    void buildToothPanel();
    void buildMenus();
    void readExams(qint64 selectId);
    void showExam();
    void showComparison();
    void showTooth();
    void showScores();
    void storeTooth(int tooth, const perio::ToothValues& typed);
    void storeToothPanel();
    QList<int> missingTeethToOffer();

    PatientInHand m_patient;
    QPointer<Screen> m_from;
    QList<periodontalexams::ExamDate> m_examDates;
    std::optional<perio::Exam> m_compared;
    bool m_showing = false;

    QLabel* m_patientName;
    QComboBox* m_exams;
    QComboBox* m_compareWith;
    QComboBox* m_pass;
    PeriodontalChartView* m_chart;
    QLabel* m_toothCaption;
    QCheckBox* m_missing;
    QCheckBox* m_implant;
    QSpinBox* m_mobility;
    QList<QSpinBox*> m_furcations;
    QLineEdit* m_note;
    QList<QLabel*> m_scores;
    QLabel* m_message;
    QListView* m_changes;
    QStringListModel* m_changeLines;
    ScoreHistory* m_history;
};
