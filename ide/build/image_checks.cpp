// After the link: the debug dump of the family tool chain (qxvo.dll) and the range check of the
// HEX image against the chip's ROM space (Error[10003]).
#include <utility>

#include "common/platform/text_lines.h"
#include "common/text/text.h"
#include "ide/build/build_names.h"
#include "ide/build/code_generator.h"

namespace qx {
namespace {

using Range = std::pair<uint32_t, uint32_t>;

// Accepts one to eight hexadecimal digits of either case, so the 32-bit value cannot wrap; an
// empty, longer or non-hexadecimal text gives nullopt. For example, "7FF" gives 2047.
std::optional<uint32_t> Hex(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t v = 0;
    for (char c : text) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
}

// "0-7FF,1000-1FFF": tokens split at blanks and commas, each start-end (hexadecimal, inclusive).
std::vector<Range> ParseRomSpace(const std::string& space) {
    std::vector<Range> ranges;
    std::size_t i = 0;
    while (i < space.size()) {
        std::size_t end = space.find_first_of(" \t,", i);
        if (end == std::string::npos) end = space.size();
        std::string_view token(space.data() + i, end - i);
        std::size_t dash = token.find('-');
        auto lo = Hex(token.substr(0, dash));
        // A token without a dash is a one-address range, so "100" gives 100h-100h. A token that
        // does not parse is dropped without a message, and so is the empty token between two
        // adjacent separators.
        auto hi = dash == std::string_view::npos ? lo : Hex(token.substr(dash + 1));
        if (lo && hi) ranges.emplace_back(*lo, *hi);
        // This steps past the separator. At the string's end `i` becomes size()+1, which ends the
        // loop.
        i = end + 1;
    }
    return ranges;
}

// Both bounds are inclusive. With no ranges, every address is outside.
bool InRanges(uint32_t address, const std::vector<Range>& ranges) {
    for (const auto& [lo, hi] : ranges)
        if (address >= lo && address <= hi) return true;
    return false;
}

// Next reads on. Pass ends the whole check as passed, Fail ends it as failed without a message,
// and OutOfRange ends it with the range message.
enum class RecordCheck { Next, Pass, Fail, OutOfRange };

// Checks one HEX line; `upper` carries the extended linear address between records.
RecordCheck CheckRecord(const std::string& line, uint32_t& upper, const std::vector<Range>& ranges) {
    // A line that does not start with ':' fails the whole check.
    if (line.empty() || line[0] != ':') return RecordCheck::Fail;
    std::string_view rec(line);
    // A record too short to hold its count, address and type, like an end-of-file record (type 1),
    // ends the check as passed. Any records after it are not read.
    if (rec.size() < 9) return RecordCheck::Pass;
    auto count = Hex(rec.substr(1, 2)), address = Hex(rec.substr(3, 4)), type = Hex(rec.substr(7, 2));
    if (!count || !address || !type) return RecordCheck::Fail;
    if (*type == 1) return RecordCheck::Pass;
    if (*type == 4) {
        if (rec.size() < 13) return RecordCheck::Pass;
        auto value = Hex(rec.substr(9, 4));
        if (!value) return RecordCheck::Fail;
        // The four digits of an extended linear address record become the upper 16 bits of the
        // data addresses that follow, until the next such record.
        upper = *value;
        return RecordCheck::Next;
    }
    // Each data byte i is checked at (upper << 16) + address + i. For example, upper 1, address
    // 0010h and count 2 check 10010h and 10011h.
    for (uint32_t i = 0; i < *count; ++i) {
        if (rec.size() < 9 + 2 * (i + 1)) return RecordCheck::Pass;  // shorter than its count
        if (!InRanges((upper << 16) + *address + i, ranges)) return RecordCheck::OutOfRange;
    }
    return RecordCheck::Next;
}

}  // namespace

// The two XC8 tool chains write their outputs their own way. Any other chain runs qxvo.dll on
// output/{N}.cof, with both of its output streams sent to output/{N}.cofv.
int CCodeGenerator::DumpDebugInfo() {
    if (ToolChainOf(in_) == ToolChain::Xc8Pic18) return RewriteXc8Pic18();
    if (ToolChainOf(in_) == ToolChain::Xc8Pic14) return WritePic14Outputs();
    std::string object = "output/" + in_.projectName + ".cof";
    std::string dump = "output/" + in_.projectName + ".cofv";
    std::string tool = ToolPath(tool_, "bina/qxvo.dll");
    std::string line = BatchArgOf(tool) + " " + BatchArgOf(object) + " >" + BatchArgOf(dump) + " 2>&1";
    BatchRun run = RunBuildBatch(line, BatchKind::Tool, tool);
    if (run == BatchRun::WriteFailed) {
        Box(TextF("build.dump_error", (in_.projectDir / "obj" / "Build.bat").c_str()));
        return -1;
    }
    // The result is 0 only when the batch ended, the tool printed something and no error has been
    // counted. It is 1 otherwise, and -1 when the batch file cannot be written.
    return run == BatchRun::Ended && !ToolOutput().empty() && ErrorCount == 0 ? 0 : 1;
}

bool CCodeGenerator::CheckRomRange() {
    auto image = ReadFileBytes(in_.projectDir / "output" / (in_.projectName + ".hex"));
    if (!image) {
        CountBuildError(image.message());
        return false;
    }
    // A ROM space made only of blanks and commas turns the check off, though a missing image still
    // fails.
    if (in_.romSpace.find_first_not_of(" \t,") == std::string::npos) return true;
    std::vector<Range> ranges = ParseRomSpace(in_.romSpace);
    // Before the first type-4 record, data addresses lie in the first 64K.
    uint32_t upper = 0;
    for (std::string line : SplitLines(*image)) {
        switch (CheckRecord(line, upper, ranges)) {
            case RecordCheck::Next: continue;
            case RecordCheck::Pass: return true;
            case RecordCheck::Fail: return false;
            case RecordCheck::OutOfRange:
                Show(TextF("build.rom_range", Text("ide.10030").c_str(), in_.romSpace.c_str()));
                return false;
        }
    }
    return true;
}

}  // namespace qx
