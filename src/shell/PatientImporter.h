// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "common/CsvFile.h"
#include "practice/PatientImport.h"
#include "ui/Screen.h"

#include <optional>

class QComboBox;
class QLabel;
class QListView;
class QStandardItemModel;
class QStringListModel;
class QTableView;

// "Importa pazienti...", from the settings window's "File" menu: another program's spreadsheet
// of patients saved as CSV, each of its columns taken into a box of the card (guessed from the
// headings, changeable), the first rows shown as they would be stored, a dry run listing every
// row's fate, then the import in one transaction after a question.
class PatientImporter : public Screen {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("FormImportaPazienti");
    explicit PatientImporter(App& app);

    // "Scegli il file...": the file chooser, then the file read.
    void chooseFile();
    // Reads the file and guesses its mapping; a file that cannot be read is named with why.
    void openFile(const QString& path);
    // The box of the card the file's column goes to.
    void mapColumn(int column, patientimport::Field field);
    // "&Prova": every row judged, nothing stored.
    void dryRun();
    // "&Importa": the dry run's figures asked to be confirmed, then the new cards stored.
    void importRows();
    // "&Esci": back to the settings.
    void leave();

    const QList<patientimport::Field>& mapping() const { return m_mapping; }
    QStandardItemModel* preview() const { return m_preview; }
    QStringList report() const;
    QString summary() const;

protected:
    void closeBoxClicked() override;

private:
    void showColumns();
    void showPreview();
    void showChosenColumn();
    void showPlan(const patientimport::Plan& plan, const QString& summary);

    QLabel* m_file;
    QTableView* m_columnsView;
    QStandardItemModel* m_columns;
    QComboBox* m_field;
    QTableView* m_previewView;
    QStandardItemModel* m_preview;
    QLabel* m_summary;
    QListView* m_reportView;
    QStringListModel* m_report;
    QAbstractButton* m_dryRun;
    QAbstractButton* m_import;
    std::optional<csv::Table> m_table;
    QList<patientimport::Field> m_mapping;
};
