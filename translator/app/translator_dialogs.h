// The small dialogs of the Translator: the file password (317), the chip selection sheet (320)
// and the area fill (318).
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <optional>
#include <string>
#include <vector>

namespace qx {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    std::string password() const { return edit_->text().toStdString(); }

private:
    QLineEdit* edit_;
};

class ChipSelectDialog : public QDialog {
    Q_OBJECT
public:
    ChipSelectDialog(const std::vector<std::string>& names, const std::string& current, QWidget* parent = nullptr);
    QComboBox* list() const { return list_; }
    std::string chosen() const { return list_->currentText().toStdString(); }

private:
    QComboBox* list_;
};

// Fill value (hexadecimal byte), start (hexadecimal), count (decimal). OK with an empty or zero
// count shows text 102 and keeps the dialog open.
class AreaFillDialog : public QDialog {
    Q_OBJECT
public:
    explicit AreaFillDialog(QWidget* parent = nullptr);
    QLineEdit *value, *start, *count;
    uint8_t fillValue() const;
    uint32_t startOffset() const;
    uint32_t fillCount() const;
    bool quietMessages = false;
    QStringList shown;

public slots:
    void accept() override;
};

}  // namespace qx
