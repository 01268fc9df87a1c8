// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "practice/Recalls.h"
#include "ui/Screen.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

// "Impostazioni dei richiami", the owner's: the kinds of recall and their intervals, the texts of
// the letter, the e-mail and the SMS (with the fields they may hold), and the label sheet.
class RecallSettings : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormImpostazioniRichiami");
    explicit RecallSettings(App& app);

    void activated() override;
    // "Salva tipo": the kind chosen in the list (or a new one) with the name and months typed.
    bool saveKind();
    // "Salva testo": the text shown as a new version of the text chosen; one naming an unknown
    // field is refused with the field named.
    bool saveText();
    // "Salva foglio".
    bool saveSheet();

protected:
    void closeBoxClicked() override;

private:
    void showKind(int row);
    void showText();
    QString chosenKey() const;

    QListWidget* m_kinds;
    QLineEdit* m_kindName;
    QSpinBox* m_months;
    QList<recalls::Kind> m_kindList;
    QComboBox* m_textChoice;
    QPlainTextEdit* m_text;
    QSpinBox* m_rows;
    QSpinBox* m_columns;
    QSpinBox* m_top;
    QSpinBox* m_side;
};
