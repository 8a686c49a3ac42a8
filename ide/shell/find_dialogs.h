// The find and navigation dialogs: the modeless Find/Replace dialog, Go to, and Find in Files
// with its history. The dialogs only collect input; the main frame runs the commands.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

#include "common/platform/profile.h"
#include "ide/shell/core/find_in_files.h"
#include "ide/shell/ide_view.h"

namespace qx {

class CFindReplaceDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFindReplaceDlg(QWidget* parent);
    void Present(bool replace, const QString& text);
    std::string findText() const { return what_->text().toStdString(); }
    std::string replaceText() const { return with_->text().toStdString(); }
    FindOptions options() const;

signals:
    void findNext();
    void replaceOne();
    void replaceAll();

private:
    QLineEdit* what_;
    QLineEdit* with_;
    QWidget* withRow_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QRadioButton* up_;
    QWidget* replaceButtons_;
};

class CGotoDlg : public QDialog {
    Q_OBJECT
public:
    CGotoDlg(int lineCount, QWidget* parent);
    // The decimal value of the text; 0 when it is not a number.
    int line() const;
    QLineEdit* edit() const { return edit_; }

private:
    QLineEdit* edit_;
};

class CFindInFilesDlg : public QDialog {
    Q_OBJECT
public:
    // `selected`: the active editor's selected text (nullopt without an editor).
    CFindInFilesDlg(UserProfile& profile, const std::optional<std::string>& selected, const std::string& projectFolder,
                    QWidget* parent);
    FindInFilesOptions options() const;
    QComboBox* whatBox() const { return what_; }
    QComboBox* folderBox() const { return folder_; }

public slots:
    void accept() override;

private:
    UserProfile& profile_;
    FindHistory history_;
    QComboBox* what_;
    QComboBox* types_;
    QComboBox* folder_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QCheckBox* subFolders_;
};

}  // namespace qx
