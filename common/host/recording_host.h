// A Host that records everything it is told and answers message boxes from a queue.
// Used by tests, and by qxcli's non-interactive mode through ConsoleHost.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "common/host/host.h"

namespace qx {

class RecordingHost : public Host {
public:
    struct Line {
        OutputList list;
        std::string text;
    };

    void Output(OutputList list, const std::string& line) override { lines.push_back({list, line}); }
    void ClearOutput(OutputList list) override { cleared.push_back(list); }
    MsgAnswer MessageBox(const MessageBoxRequest& box) override {
        boxes.push_back(box);
        if (answers.empty()) return defaultAnswer;
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ProgressRange(int low, int high) override { progressRange = {low, high}; }
    void ProgressPos(int pos) override { progress.push_back(pos); }
    void StatusText(const std::string& text) override { statusTexts.push_back(text); }

    // All lines of one list, in order.
    std::vector<std::string> LinesOf(OutputList list) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.list == list) out.push_back(l.text);
        return out;
    }

    std::vector<Line> lines;
    std::vector<OutputList> cleared;
    std::vector<MessageBoxRequest> boxes;
    std::deque<MsgAnswer> answers;
    MsgAnswer defaultAnswer = MsgAnswer::Ok;
    std::pair<int, int> progressRange{0, 0};
    std::vector<int> progress;
    std::vector<std::string> statusTexts;
};

}  // namespace qx
