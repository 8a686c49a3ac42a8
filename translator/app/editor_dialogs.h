// The editing dialogs of the burn job: burn ranges (321), rolling code (312) and the
// burning-parameters window (313: the writer options page with "Save modify" and the
// burning-parameters page with the passwords). Each dialog runs its editor on OK or "Save
// modify"; a refusal shows the editor's text and the dialog stays with the job unchanged.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <array>
#include <vector>

#include "translator/job/burn_editors.h"

namespace qx {

// What every editing dialog shares: the job it edits and how it tells about a refusal.
class JobDialog : public QDialog {
    Q_OBJECT
public:
    JobDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env, QWidget* parent);
    bool quietMessages = false;  // tests: texts are recorded in `shown`, no box
    QStringList shown;

protected:
    // Runs the editor; true when the job took the change.
    bool Run(const Status& s);
    burn::BurnJob& job_;
    const TranslatorDevice& dev_;
    const burn::BurnEnvironment& env_;
};

class RangeDialog : public JobDialog {
    Q_OBJECT
public:
    RangeDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env, QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }
    QCheckBox* loadEeprom() const { return eeprom_; }
    void AddRow();

public slots:
    void accept() override;

private:
    void OnCellChanged(QTableWidgetItem* item);
    void Renumber();
    QTableWidget* table_;
    QCheckBox* eeprom_;
    bool filling_ = false;
};

class RollingCodeDialog : public JobDialog {
    Q_OBJECT
public:
    RollingCodeDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env,
                      QWidget* parent = nullptr);
    QCheckBox* enable;
    QComboBox* area;
    std::array<QRadioButton*, 4> counts{};
    std::array<QLineEdit*, 4> addresses{};
    QLineEdit* initial;
    QLineEdit* step;

public slots:
    void accept() override;

private:
    int Count() const;
    void UpdateEdits();
};

class BurnParamsDialog : public JobDialog {
    Q_OBJECT
public:
    BurnParamsDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env,
                     bool chinese, QWidget* parent = nullptr);
    // Options page.
    std::vector<std::pair<int, QComboBox*>> options;  // WO_Item index, its drop-down
    QPushButton* saveOptions;
    bool SaveOptions();
    // Burning-parameters page.
    QCheckBox* passwordRequired;
    QLineEdit* password;
    QCheckBox* modifiable;
    QCheckBox* buzzer;
    QLineEdit* oldChipPassword;
    QLineEdit* newChipPassword;
    QPushButton* saveParams;
    bool SaveParams();
};

}  // namespace qx
