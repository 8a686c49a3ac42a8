/*
 * Carries the Host calls into the IDE window: output lines go to the output pane, message boxes
 * become QMessageBoxes, and progress and state text go to status bar widgets. Each widget is held
 * by a QPointer and may be unset, so a call finds it null when its setter was never called or the
 * widget was destroyed, and then does nothing.
 */
#include "ide/shell/qt_host.h"

#include <QApplication>
#include <QMessageBox>

namespace qx {
namespace {

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Error: return QMessageBox::Critical;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Warning: return QMessageBox::Warning;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::None: break;
    }
    // MsgIcon::None, and any value not listed, gives no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(MsgButtons b) {
    switch (b) {
        case MsgButtons::Ok: return QMessageBox::Ok;
        case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // A value not listed falls back to a single Ok button.
    return QMessageBox::Ok;
}

MsgAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Cancel: return MsgAnswer::Cancel;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        case QMessageBox::Retry: return MsgAnswer::Retry;
        // Ok, and any button not listed, maps to MsgAnswer::Ok.
        default: return MsgAnswer::Ok;
    }
}

}  // namespace

void QtHost::Output(OutputList list, const std::string& line) {
    if (output_) output_->AddLine(list, QString::fromStdString(line));
}

void QtHost::ClearOutput(OutputList list) {
    if (output_) output_->Clear(list);
}

MsgAnswer QtHost::MessageBox(const MessageBoxRequest& box) {
    // Every request is recorded in shown, quiet or not; in quiet mode the queued answers are used
    // in order, then Ok once they run out.
    shown.push_back(box);
    if (quiet) {
        if (answers.empty()) return MsgAnswer::Ok;
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString caption = box.caption.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(box.caption);
    QMessageBox mb(IconOf(box.icon), caption, QString::fromStdString(box.text), ButtonsOf(box.buttons), parent_);
    return AnswerOf(mb.exec());
}

void QtHost::ProgressRange(int low, int high) {
    if (!progress_) return;
    progress_->setRange(low, high);
    // A range whose high is not above low, such as 0 to 0, hides the bar.
    progress_->setVisible(high > low);
}

void QtHost::ProgressPos(int pos) {
    if (!progress_) return;
    progress_->setValue(pos);
    progress_->repaint();  // the operations run on this thread: show the bar move
}

void QtHost::StatusText(const std::string& text) {
    if (!statePane_) return;
    statePane_->setText(QString::fromStdString(text));
    statePane_->repaint();
}

// Pending events run except user input, which stays queued, so the window repaints during an
// operation while clicks and keys wait until it ends.
void QtHost::PumpEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace qx
