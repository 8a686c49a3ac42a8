/*
 * Implements the console side of qxcli's shared plumbing: a Host that prints to stdout or stderr
 * and answers questions without asking, helpers that pull options and flags out of the argument
 * list, the Fail and Usage exit-status printers, and the chip-name check. CheckCatalogueChip reads
 * the catalogue names, accepts a case-insensitive match, and otherwise lists suggestions ranked by
 * EditDistance through NearNames.
 */
#include "cli/cli.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/catalogue_cache.h"
#include "common/text/text.h"

namespace qx::cli {

// The list argument is ignored: every list goes to stdout, and quiet drops all lines.
void ConsoleHost::Output(OutputList, const std::string& line) {
    if (!quiet) std::cout << line << '\n' << std::flush;
}

MsgAnswer ConsoleHost::MessageBox(const MessageBoxRequest& box) {
    std::ostream& out = box.icon == MsgIcon::Error ? std::cerr : std::cout;
    out << (box.caption.empty() ? "" : "[" + box.caption + "] ") << box.text << '\n' << std::flush;
    switch (box.buttons) {
        case MsgButtons::Ok: return MsgAnswer::Ok;
        // With neither --yes nor --no set, value_or(true) takes the first button (Ok or Yes);
        // RetryCancel always answers Cancel.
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
    // Resetting to -1 makes the first position of the new range print even if its decade matches
    // the last one shown.
    lastShown_ = -1;
}

void ConsoleHost::ProgressPos(int pos) {
    // The guard also keeps an empty or inverted range from dividing by zero.
    if (!showProgress || high_ <= low_) return;
    int percent = (pos - low_) * 100 / (high_ - low_);
    // Prints only when the tens digit changes: with range 0..200, pos 30 shows 15%, pos 38 (19%)
    // is skipped, pos 40 shows 20%.
    if (percent / 10 == lastShown_ / 10 && lastShown_ >= 0) return;
    lastShown_ = percent;
    std::fprintf(stderr, "\r[%3d%%]", percent);
    // The bar is redrawn in place with '\r', so the newline is written only once 100% is reached.
    if (percent >= 100) std::fprintf(stderr, "\n");
}

std::optional<std::string> TakeOption(std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A trailing "--name" with no value is not taken and stays in args; the loop ends with
        // nullopt.
        if (args[i] == name && i + 1 < args.size()) {
            std::string v = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return v;
        }
        // This is a prefix test, so "--times=" yields an empty string.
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
    std::string_view text = usage;
    if (text.rfind("qxcli ", 0) == 0) text.remove_prefix(6);  // callers that already name the program
    std::cerr << "usage: qxcli " << text << '\n';
    // The first word of the usage is the subcommand name given to the help hint; with no space,
    // npos keeps the whole text.
    auto space = text.find(' ');
    std::cerr << TextF("cli.more_help", std::string(text.substr(0, space)).c_str()) << '\n';
    return 2;
}

namespace {

// The number of single-character edits between two names, without regard to ASCII case.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // This is a one-row Levenshtein table: diagonal carries the previous row's entry at j-1. For
    // example, "QX8K16" against "qx8k17" gives 1.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            bool same = EqualsNoCase(a.substr(i - 1, 1), b.substr(j - 1, 1));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The catalogue names closest to `typed`: those within a third of its length (at least two
// edits) or starting with the same three characters, nearest first, at most five.
std::vector<std::string> NearNames(const std::vector<std::string>& names, const std::string& typed) {
    std::vector<std::pair<std::size_t, std::string>> near;
    // The limit is 2 for names of up to 8 characters and 3 for names of 9 to 11.
    const std::size_t limit = std::max<std::size_t>(2, typed.size() / 3);
    for (const std::string& n : names) {
        std::size_t d = EditDistance(n, typed);
        bool samePrefix = typed.size() >= 3 && n.size() >= 3 && EqualsNoCase(n.substr(0, 3), typed.substr(0, 3));
        if (d <= limit || samePrefix) near.emplace_back(d, n);
    }
    // Pairs sort by distance first, then by name, so ties come out alphabetically.
    std::sort(near.begin(), near.end());
    std::vector<std::string> out;
    for (const auto& [d, n] : near)
        if (out.size() < 5) out.push_back(n);
    return out;
}

}  // namespace

int CheckCatalogueChip(const Context& ctx, std::string& name) {
    const fs::path folder = DeviceFolder(ctx.install);
    std::vector<std::string> names = ScanCatalogueCached(folder, CatalogueCacheFile(folder));
    for (const std::string& n : names)
        if (EqualsNoCase(n, name)) {
            name = n;
            return 0;
        }
    std::sort(names.begin(), names.end());
    const std::vector<std::string> near = NearNames(names, name);
    std::string list;
    // When nothing is near, the whole sorted catalogue is listed instead; an empty catalogue
    // prints "-".
    for (const std::string& n : near.empty() ? names : near) list += (list.empty() ? "" : ", ") + n;
    return Fail(TextF(near.empty() ? "cli.no_such_chip_list" : "cli.no_such_chip", name.c_str(),
                      list.empty() ? "-" : list.c_str()));
}

}  // namespace qx::cli
