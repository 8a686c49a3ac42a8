#include "cli/cli.h"

#include <cstdio>
#include <iostream>

namespace qx::cli {

void ConsoleHost::Output(OutputList, const std::string& line) {
    if (!quiet) std::cout << line << '\n' << std::flush;
}

MsgAnswer ConsoleHost::MessageBox(const MessageBoxRequest& box) {
    std::ostream& out = box.icon == MsgIcon::Error ? std::cerr : std::cout;
    out << (box.caption.empty() ? "" : "[" + box.caption + "] ") << box.text << '\n' << std::flush;
    switch (box.buttons) {
        case MsgButtons::Ok: return MsgAnswer::Ok;
        case MsgButtons::OkCancel: return answerYes.value_or(true) ? MsgAnswer::Ok : MsgAnswer::Cancel;
        case MsgButtons::RetryCancel: return MsgAnswer::Cancel;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return answerYes.value_or(true) ? MsgAnswer::Yes : MsgAnswer::No;
    }
    return MsgAnswer::Ok;
}

void ConsoleHost::ProgressRange(int low, int high) {
    low_ = low;
    high_ = high;
    lastShown_ = -1;
}

void ConsoleHost::ProgressPos(int pos) {
    if (!showProgress || high_ <= low_) return;
    int percent = (pos - low_) * 100 / (high_ - low_);
    if (percent / 10 == lastShown_ / 10 && lastShown_ >= 0) return;
    lastShown_ = percent;
    std::fprintf(stderr, "\r[%3d%%]", percent);
    if (percent >= 100) std::fprintf(stderr, "\n");
}

std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) {
            std::string v = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return v;
        }
        if (args[i].rfind(name + "=", 0) == 0) {
            std::string v = args[i].substr(name.size() + 1);
            args.erase(args.begin() + static_cast<long>(i));
            return v;
        }
    }
    return std::nullopt;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            args.erase(args.begin() + static_cast<long>(i));
            return true;
        }
    }
    return false;
}

int Fail(const std::string& message) {
    std::cerr << "qxcli: " << message << '\n';
    return 1;
}

int Usage(const std::string& usage) {
    std::cerr << "usage: qxcli " << usage << '\n';
    return 2;
}

}  // namespace qx::cli
