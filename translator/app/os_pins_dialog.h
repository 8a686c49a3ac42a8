// The OS-test pins dialog (125, "OS Setting"): the enable box, the pin-count buttons and one box
// per chip pin laid out around the chip outline (pins 1..n/2 down the left side, n/2+1..n up the
// right side, only the pins of the chosen count shown). OK runs EditOsPins.
#pragma once

#include <array>

#include "translator/app/editor_dialogs.h"

class QGridLayout;

namespace qx {

class OsPinsDialog : public JobDialog {
    Q_OBJECT
public:
    static constexpr std::array<int, 8> kPinCounts = {8, 10, 14, 16, 18, 20, 24, 28};
    OsPinsDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env,
                 QWidget* parent = nullptr);
    QCheckBox* enable;
    std::array<QRadioButton*, 8> counts{};
    std::array<QCheckBox*, 28> pins{};  // pins[p - 1] for chip pin p
    int PinCount() const;

public slots:
    void accept() override;

private:
    void LayOut();
    QGridLayout* chip_;
};

}  // namespace qx
