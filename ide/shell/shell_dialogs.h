// The small modal dialogs of the shell: "Select Device" (the chip list), the project dialogs
// "Setting...", "Para Setting...", "C-Compiler Select" and the "File Property" sheet. They load
// from and store into the project's data rules (ide/project/project_dialogs.h); a dialog whose
// store fails shows the reason and stays open.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "ide/project/project_dialogs.h"

class QListWidget;
class QLineEdit;
class QComboBox;
class QCheckBox;
class QRadioButton;

namespace qx {

class CSelectDeviceDlg : public QDialog {
    Q_OBJECT
public:
    CSelectDeviceDlg(const std::vector<std::string>& catalogue, const std::string& current, QWidget* parent);
    std::string chosen() const;
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_;
};

class CProjectSettingDlg : public QDialog {
    Q_OBJECT
public:
    CProjectSettingDlg(const ProjectSettings& settings, QWidget* parent);
    const ProjectSettings& result() const { return settings_; }
    void accept() override;

private:
    ProjectSettings settings_;
    QLineEdit *offset_, *romStart_, *romEnd_, *warning_;
    QComboBox* level_;
};

class CParaSettingDlg : public QDialog {
    Q_OBJECT
public:
    CParaSettingDlg(const ProjectSettings& settings, bool systemReadOnly, QWidget* parent);
    ProjectSettings result() const;

private:
    ProjectSettings settings_;
    bool systemReadOnly_;
    QCheckBox *modifiable_, *showChip_;
};

class CCompilerSelectDlg : public QDialog {
    Q_OBJECT
public:
    CCompilerSelectDlg(int compiler, QWidget* parent);
    int compiler() const;

private:
    QRadioButton *old_, *new_;
};

// "File Property": the full path and the file's modification time.
void ShowFileProperty(const std::string& path, QWidget* parent);

}  // namespace qx
