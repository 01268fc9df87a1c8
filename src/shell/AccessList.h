// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/AccessLog.h"
#include "ui/Screen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
template <class Row> class RowListModel;

// A list of the access log's rows, newest first, with the period to show ("Dal", "Al"), printed
// (and so saved as PDF) with "Stampa". The card's "Accessi" shows one patient's rows; the
// owner's "Registro degli accessi" every row, filtered by user, patient and event too.
class AccessList : public Screen {
    Q_OBJECT
public:
    // Most rows a list reads at once; older ones are named, not shown.
    static constexpr int kMostRows = 10000;

    // "Aggiorna": reads the rows the boxes ask for.
    void refresh();
    // "Stampa".
    bool print();
    const QList<accesslog::Row>& shown() const { return m_rows; }

protected:
    AccessList(App& app, const QString& name, const QString& caption, bool wholeLog);
    // The filter of the boxes; nothing (the user told why) when one cannot be read.
    virtual std::optional<accesslog::Filter> filter();
    // "Esci".
    virtual void leave() = 0;
    void closeBoxClicked() override;

    QLabel* m_heading;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_patient = nullptr;
    QComboBox* m_event = nullptr;

private:
    RowListModel<accesslog::Row>* m_model;
    QTableView* m_grid;
    QList<accesslog::Row> m_rows;
};

// "Accessi", from the card: every row of the patient in hand (who, when, what).
class PatientAccesses : public AccessList {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormAccessi");
    explicit PatientAccesses(App& app);
    bool takePatient(const PatientInHand& patient, Screen& from) override;

protected:
    std::optional<accesslog::Filter> filter() override;
    void leave() override;

private:
    qint64 m_patientId = 0;
};

// "Registro degli accessi", the owner's: every row of the log.
class AccessRegister : public AccessList {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormRegistroAccessi");
    explicit AccessRegister(App& app);
    void activated() override;

protected:
    void leave() override;
};
