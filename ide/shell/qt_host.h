// QtHost: the Host of the IDE window. Output lines go into the output pane's lists, message
// boxes are QMessageBoxes over the main window, progress drives the status bar's progress bar.
// Tests can queue answers so that no box blocks (answers/quiet).
#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <deque>
#include <vector>

#include "common/host/host.h"
#include "ide/shell/output_wnd.h"

namespace qx {

class QtHost : public Host {
public:
    explicit QtHost(QWidget* parent = nullptr) : parent_(parent) {}
    void SetOutput(COutputWnd* output) { output_ = output; }
    void SetProgress(QProgressBar* bar) { progress_ = bar; }
    // The status pane that shows the state text of an operation ("Downloading...").
    void SetStatePane(QLabel* pane) { statePane_ = pane; }

    void Output(OutputList list, const std::string& line) override;
    void ClearOutput(OutputList list) override;
    MsgAnswer MessageBox(const MessageBoxRequest& box) override;
    void ProgressRange(int low, int high) override;
    void ProgressPos(int pos) override;
    void StatusText(const std::string& text) override;
    void PumpEvents() override;

    // When set, message boxes are not shown: they are recorded and answered from `answers`
    // (Ok when empty).
    bool quiet = false;
    std::deque<MsgAnswer> answers;
    std::vector<MessageBoxRequest> shown;

private:
    QWidget* parent_;
    QPointer<COutputWnd> output_;
    QPointer<QProgressBar> progress_;
    QPointer<QLabel> statePane_;
};

}  // namespace qx
