// The configuration-words dialog (CDlgOpt in IDE, CDlgOption in Translator): one drop-down
// list per visible option item, rebuilt by the hide rules when a choice changes, composing
// the words on OK. Exec() returns QDialog::Accepted with composed() filled, or Rejected with
// nothing changed. The IDE flavour refuses OK for a chip without configuration words.
#pragma once

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <vector>

#include "common/ui/option_model.h"

class QComboBox;

namespace qx {

class CDlgOpt : public QDialog {
    Q_OBJECT
public:
    // `words` must outlive the dialog; `values` one working value per word.
    CDlgOpt(const std::vector<stru_OptInfo>& words, std::vector<uint16_t> values,
            const std::string& caption, OptionFlavour flavour, int optStart = 0, QWidget* parent = nullptr);

    const std::vector<uint16_t>& composed() const { return composed_; }
    QComboBox* list(int row) const { return lists_.at(static_cast<std::size_t>(row)); }
    int rowCount() const { return static_cast<int>(lists_.size()); }
    const OptionDialogModel& model() const { return model_; }

signals:
    // A message the dialog shows (tests watch it; the box is shown unless suppressed).
    void noticeShown(const QString& text);

public slots:
    void accept() override;

public:
    // Tests set this to keep message boxes from blocking.
    bool quietMessages = false;

private:
    void fillList(int row);
    void onChanged(int row, int index);
    void notice(const QString& text);

    OptionDialogModel model_;
    OptionFlavour flavour_;
    int optStart_ = 0;
    int wordCount_ = 0;
    std::vector<QComboBox*> lists_;
    std::vector<uint16_t> composed_;
    bool filling_ = false;
};

}  // namespace qx
