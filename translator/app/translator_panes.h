// The Translator's panes: the hexadecimal views of the program and EEPROM images, the file
// parameters and the programmer parameters (writer firmware, storage slots, erase).
#pragma once

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

#include "translator/job/burn_job.h"
#include "translator/writer/writer_link.h"

namespace qx {

// Rows "%04X:" followed by up to 16 bytes "%02X", in the Courier font; a right click asks for
// the fill menu (fillMenuRequested).
class HexView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit HexView(QWidget* parent = nullptr);
    void setImage(const burn::Bytes& image);
    static QString Format(const burn::Bytes& image);
signals:
    void fillMenuRequested(const QPoint& globalPos);
};

class FileParamsPane : public QWidget {
    Q_OBJECT
public:
    explicit FileParamsPane(QWidget* parent = nullptr);
    void Show(const burn::BurnJob& job, const TranslatorDevice* dev);
    QString chipText() const { return chip_->text(); }
    QString commentText() const { return comment_->text(); }

private:
    QLabel *chip_, *comment_, *time_, *fileCrc_, *romCrc_, *rolling_;
};

class ProgrammerPane : public QWidget {
    Q_OBJECT
public:
    explicit ProgrammerPane(QWidget* parent = nullptr);
    void ShowState(const writer::WriterState& state);
    void ShowSlots(const std::vector<writer::SlotListEntry>& entries, int selectedValue);
    QComboBox* downloadList() const { return download_; }
    QComboBox* eraseList() const { return erase_; }
    QPushButton* eraseButton() const { return eraseButton_; }

private:
    QLabel* firmware_;
    QComboBox* download_;
    QComboBox* erase_;
    QPushButton* eraseButton_;
};

}  // namespace qx
