/*
 * Turns burn-job data into pane widgets. HexView prints a byte image as rows of hex text and
 * passes right-clicks on to its owner as fillMenuRequested, with the point in global coordinates.
 * FileParamsPane shows the job's chip, comment, build time, CRCs and rolling-code state in a label
 * form. ProgrammerPane shows the writer's firmware version and two combo boxes, one for download
 * slots and one for erase slots. ShowSlots fills both boxes from the same entries, and ShowState
 * and ShowSlots both set whether the erase button is enabled.
 */
#include "translator/app/translator_panes.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QScrollBar>
#include <QHBoxLayout>

#include "common/ui/qt_text.h"
#include "translator/job/burn_editors.h"

namespace qx {

HexView::HexView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { emit fillMenuRequested(viewport()->mapToGlobal(at)); });
}

// Prints 16 bytes per row. Each row starts with its offset as at least 4 uppercase hex digits and
// a colon, followed by two-digit bytes separated by spaces. For example, 20 bytes give "0000: …16
// bytes" and "0010: …4 bytes". An empty image gives empty text.
QString HexView::Format(const burn::Bytes& image) {
    QString text;
    text.reserve(static_cast<qsizetype>(image.size() / 16 * 55 + 64));
    for (std::size_t row = 0; row < image.size(); row += 16) {
        if (row) text += QLatin1Char('\n');
        text += QStringLiteral("%1:").arg(row, 4, 16, QLatin1Char('0')).toUpper();
        for (std::size_t i = row; i < std::min(row + 16, image.size()); ++i)
            text += QLatin1Char(' ') + QStringLiteral("%1").arg(image[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

// The scroll position is saved and put back, because setPlainText would otherwise move the view
// back to the top.
void HexView::setImage(const burn::Bytes& image) {
    const int top = verticalScrollBar()->value();
    setPlainText(Format(image));
    verticalScrollBar()->setValue(top);
}

FileParamsPane::FileParamsPane(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    // Texts 142 and 143 have no colon of their own.
    auto add = [&](const char* key) {
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QString label = T(key);
        if (!label.endsWith(QLatin1Char(':'))) label += QLatin1Char(':');
        form->addRow(label, value);
        return value;
    };
    chip_ = add("tr.125");
    comment_ = add("tr.126");
    time_ = add("tr.127");
    fileCrc_ = add("tr.142");
    romCrc_ = add("tr.143");
    rolling_ = add("tr.151");
}

void FileParamsPane::Show(const burn::BurnJob& job, const TranslatorDevice* dev) {
    chip_->setText(Q(job.chipName));
    comment_->setText(Q(job.comment));
    std::string built = burn::StatusBuildTimeText(job);
    const std::string label = Text("tr.127");
    // rfind(label, 0) == 0 is a prefix test. When the build-time text starts with the row's label,
    // the label is removed so it is not shown twice.
    if (built.rfind(label, 0) == 0) built = built.substr(label.size());
    time_->setText(Q(built).trimmed());
    // CRCs are padded to at least four uppercase hex digits, so 0x3a shows as "003A".
    fileCrc_->setText(QStringLiteral("%1").arg(burn::ViewFileCrc(job), 4, 16, QLatin1Char('0')).toUpper());
    romCrc_->setText(QStringLiteral("%1").arg(burn::ViewRomCrc(job), 4, 16, QLatin1Char('0')).toUpper());
    if (!dev || !job.rollingOn) {
        rolling_->setText(T("tr.ui.rolling_off"));
    } else {
        burn::RollingCodeSettings r = burn::CurrentRollingCode(job, *dev);
        rolling_->setText(Q(TextF("tr.ui.rolling_on", r.area, r.addressCount, r.step)));
    }
}

ProgrammerPane::ProgrammerPane(QWidget* parent) : QWidget(parent) {
    auto* form = new QFormLayout(this);
    firmware_ = new QLabel(T("tr.ui.unconnected"), this);
    firmware_->setObjectName(QStringLiteral("firmware"));
    download_ = new QComboBox(this);
    download_->setObjectName(QStringLiteral("downloadSlots"));
    erase_ = new QComboBox(this);
    erase_->setObjectName(QStringLiteral("eraseSlots"));
    eraseButton_ = new QPushButton(T("tr.ui.erase"), this);
    eraseButton_->setObjectName(QStringLiteral("eraseButton"));
    auto* eraseRow = new QHBoxLayout;
    eraseRow->addWidget(erase_, 1);
    eraseRow->addWidget(eraseButton_);
    form->addRow(T("tr.ui.fw_version"), firmware_);
    form->addRow(T("tr.ui.slot"), download_);
    form->addRow(QString(), eraseRow);
}

void ProgrammerPane::ShowState(const writer::WriterState& state) {
    firmware_->setText(state.connected ? Q(state.firmwareVersion) : T("tr.ui.unconnected"));
    eraseButton_->setEnabled(state.connected && erase_->count() > 0);
}

// Both lists are refilled from the same entries, so position i in each holds the same value. The
// download selection moves only if selectedValue is present among the entries. The erase button is
// enabled whenever any entry exists.
void ProgrammerPane::ShowSlots(const std::vector<writer::SlotListEntry>& entries, int selectedValue) {
    download_->clear();
    erase_->clear();
    for (const writer::SlotListEntry& e : entries) {
        download_->addItem(Q(e.downloadText), e.value);
        erase_->addItem(Q(e.eraseText), e.value);
    }
    int at = download_->findData(selectedValue);
    if (at >= 0) download_->setCurrentIndex(at);
    eraseButton_->setEnabled(!entries.empty());
}

}  // namespace qx
