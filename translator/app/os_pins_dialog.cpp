/*
 * Dialog for a burn job's OS-test pins: the enable flag, the package pin count and a bit mask of
 * the chosen pins. The constructor fills the widgets from CurrentOsPins, and LayOut places the
 * visible pin boxes around a chip outline whenever a count button turns on. accept packs the
 * checked pins into a mask and passes it to EditOsPins through Run.
 */
#include "translator/app/os_pins_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/ui/qt_text.h"

namespace qx {

OsPinsDialog::OsPinsDialog(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env,
                           QWidget* parent)
    : JobDialog(job, dev, env, parent) {
    setWindowTitle(T("tr.ui.os_title"));
    const burn::OsPinSettings s = burn::CurrentOsPins(job);
    enable = new QCheckBox(T("tr.ui.os_enable"), this);
    enable->setChecked(s.enabled);
    auto* countBox = new QGroupBox(T("tr.ui.os_pin_count"), this);
    auto* countRow = new QHBoxLayout(countBox);
    for (std::size_t i = 0; i < kPinCounts.size(); ++i) {
        counts[i] = new QRadioButton(QString::number(kPinCounts[i]), countBox);
        countRow->addWidget(counts[i]);
        // Only the button turning on lays out again; the button turning off also emits toggled,
        // and that call is ignored.
        connect(counts[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) LayOut();
        });
    }
    auto* pinBox = new QGroupBox(T("tr.ui.os_pins"), this);
    chip_ = new QGridLayout(pinBox);
    auto* outline = new QFrame(pinBox);
    outline->setFrameShape(QFrame::Box);
    outline->setLineWidth(2);
    outline->setMinimumWidth(80);
    // The outline spans 14 rows, half of the largest count of 28.
    chip_->addWidget(outline, 0, 1, 14, 1);
    for (int p = 1; p <= 28; ++p) {
        pins[static_cast<std::size_t>(p - 1)] = new QCheckBox(QString::number(p), pinBox);
        // Pin p starts checked when bit p - 1 of the stored mask is set.
        pins[static_cast<std::size_t>(p - 1)]->setChecked((s.pins >> (p - 1)) & 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(enable);
    layout->addWidget(countBox);
    layout->addWidget(pinBox);
    layout->addWidget(OkCancelBox(this));
    auto at = std::find(kPinCounts.begin(), kPinCounts.end(), s.pinCount);
    // A stored count missing from kPinCounts leaves every button unchecked, so PinCount gives 0
    // and LayOut hides all pins.
    if (at != kPinCounts.end()) counts[static_cast<std::size_t>(at - kPinCounts.begin())]->setChecked(true);
    LayOut();
}

int OsPinsDialog::PinCount() const {
    for (std::size_t i = 0; i < kPinCounts.size(); ++i)
        if (counts[i]->isChecked()) return kPinCounts[i];
    return 0;
}

void OsPinsDialog::LayOut() {
    const int n = PinCount();
    for (int p = 1; p <= 28; ++p) {
        QCheckBox* box = pins[static_cast<std::size_t>(p - 1)];
        chip_->removeWidget(box);
        box->setVisible(p <= n);
        if (p > n) continue;
        const bool left = p <= n / 2;
        // Left pins run down column 0 and right pins run up column 2; with n = 8, pin 5 goes to
        // row 3 and pin 8 to row 0.
        chip_->addWidget(box, left ? p - 1 : n - p, left ? 0 : 2);
    }
}

void OsPinsDialog::accept() {
    burn::OsPinSettings s;
    s.enabled = enable->isChecked();
    s.pinCount = PinCount();
    for (int p = 1; p <= 28; ++p)
        if (p <= s.pinCount && pins[static_cast<std::size_t>(p - 1)]->isChecked()) s.pins |= 1u << (p - 1);
    if (Run(burn::EditOsPins(job_, dev_, s, env_))) QDialog::accept();
}

}  // namespace qx
