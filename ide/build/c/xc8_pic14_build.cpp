// The PIC14 mode of an XC8 build: after XC8's link the program is translated into family
// assembly (lnk/{N}.asm), assembled and linked with the family tools into lnk/{N}_pic14.*, and
// the debugger's files are made from the family listing into output/.
#include "common/text/text.h"
#include "ide/build/build_names.h"
#include "ide/build/c/pic14_debug_files.h"
#include "ide/build/c/pic14_translate.h"
#include "ide/build/code_generator.h"
#include "ide/build/codepage.h"
#include "ide/build/tool_output.h"

namespace qx {
namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// "    Data space           used    69h (   105) of    80h bytes  ( 82.0%)": 105.
int DataSpaceUsed(std::string_view line) {
    // Takes the first number after the first "(" that follows "used", skipping spaces, at most
    // nine digits; the line must also hold "of" after that parenthesis, "bytes" and "%", else -1.
    std::size_t used = line.find("used");
    std::size_t open = line.find('(', used == std::string_view::npos ? 0 : used);
    if (used == std::string_view::npos || open == std::string_view::npos || !Contains(line.substr(open), "of") ||
        !Contains(line, "bytes") || !Contains(line, "%"))
        return -1;
    std::size_t i = open + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    int value = 0, digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 9; ++i, ++digits) value = value * 10 + (line[i] - '0');
    return digits > 0 ? value : -1;
}

}  // namespace

void CCodeGenerator::FilterPic14Text(std::string_view bytes) {
    static constexpr std::string_view kDropped[] = {"Program space", "EEPROM space", "Data stack space", "Configuration bits",
                                                    "ID Location space"};
    // Each line is dropped, absorbed or shown; shown lines are counted by ClassifyToolLine, and
    // warnings also count toward translationWarnings_.
    for (auto& line : TextLinesOf(bytes)) {
        if (IsDroppedToolLine(line) || line == "Memory Summary:") continue;
        bool dropped = false;
        for (auto text : kDropped) dropped = dropped || Contains(line, text);
        if (dropped) continue;
        // The data-space line is hidden and its figure kept for the data-memory line shown later.
        if (Contains(line, "Data space")) {
            if (int used = DataSpaceUsed(line); used >= 0) dataMemoryUsed_ = used;
            continue;
        }
        std::string upper = ToUpperAscii(line);
        // A line naming data memory used, but not program memory used, in any case, is replaced by
        // one with XC8's figure; the figure is -1 if no data-space line was seen.
        if (!Contains(upper, "PROGRAM MEMORY USED") && Contains(upper, "DATA MEMORY USED"))
            line = TextF("build.pic14_data_memory", dataMemoryUsed_);
        Show(line);
        switch (ClassifyToolLine(line)) {
            case LineCount::Warning: ++WarningCount; ++translationWarnings_; break;
            case LineCount::Message: ++MessageCount; break;
            case LineCount::Error: ++ErrorCount; break;
            case LineCount::None: break;
        }
    }
}

build::Pic14Target CCodeGenerator::Pic14TargetOf() const {
    // Copies the RAM map and bank numbers from the build inputs, narrowing the banks to 8 bits.
    build::Pic14Target t;
    t.map = in_.ramMap;
    t.bankL = static_cast<uint8_t>(in_.ramBankL);
    t.bankR = static_cast<uint8_t>(in_.ramBankR);
    t.directLimit = in_.romBitWidth == 14 ? 0x80 : 0x100;  // the 14-bit core's register field has 7 bits
    return t;
}

// Runs one family tool on the translated program; its output is filtered like XC8's.
bool CCodeGenerator::RunPic14Tool(const std::string& line, const std::string& tool) {
    // A failed batch write returns false and the caller stops; a run that ended with output is
    // filtered, a timeout is counted, and anything else returns true with nothing shown.
    BatchRun run = RunBuildBatch(line, BatchKind::Tool, tool);
    if (run == BatchRun::WriteFailed) return false;
    if (run == BatchRun::Ended && !ToolOutput().empty()) FilterPic14Text(ToolOutput());
    else if (timedOut_) CountTimeOut(tool, BatchKind::Tool);
    return true;
}

int CCodeGenerator::TranslatePic14Build(std::string_view xc8Output) {
    // Reset before filtering XC8's own output, so its data-space line supplies the figure carried
    // into the family linker's output.
    dataMemoryUsed_ = -1;
    FilterPic14Text(xc8Output);
    // XC8 errors stop the translation before the listing is read.
    if (ErrorCount > 0) return ErrorCount;
    // Reset after XC8's output, so only warnings from the translation and the assembler count
    // toward the stop before linking.
    translationWarnings_ = 0;
    std::string name = in_.projectName;
    fs::path lnk = in_.projectDir / "lnk";
    auto listing = ReadFileBytes(lnk / (name + ".lst"));
    if (!listing) {
        CountBuildError(listing.message());
        return ErrorCount;
    }
    // The listing XC8's link left in lnk/ is translated into family assembly for this chip's RAM
    // layout.
    auto translated = build::TranslatePic14Listing(*listing, Pic14TargetOf());
    if (!translated) {
        Show(TextF("build.rewrite_failed", ("lnk/" + name + ".lst").c_str(), translated.message().c_str()));
        // A failed translation is one error, shown with the listing's path.
        return ++ErrorCount;
    }
    for (const auto& warning : translated->diag.warnings) {
        Show(warning);
        ++WarningCount;
        ++translationWarnings_;
    }
    for (const auto& error : translated->diag.errors) {
        Show(error);
        ++ErrorCount;
    }
    // Any translation error stops before lnk/{N}.asm is written, so the assembler never runs on a
    // program with errors.
    if (ErrorCount > 0) return ErrorCount;
    fs::path source = lnk / (name + ".asm");
    if (Status written = WriteFileAtomic(source, translated->source, Durability::NoSync); !written) {
        CountBuildError(written.message());
        return ErrorCount;
    }
    std::string stem = "lnk/" + name + "_pic14";
    std::string errors = "lnk/" + name + ".err";
    std::string assembler = ToolPath(tool_, "bina/qxasm.dll");
    // Assembles lnk/{N}.asm into lnk/{N}_pic14 with the family assembler and headers, sending both
    // streams to lnk/{N}.err.
    std::string line = "\"" + BatchTextOf(assembler) + "\" -p" + BatchArgOf(in_.deviceName) + " -i -c -r dec -I\"" +
                       BatchTextOf(ToolPath(tool_, "header")) + "\" -o " + BatchArgOf(stem) + " " +
                       BatchArgOf(source.string()) + " >" + BatchArgOf(errors) + " 2>&1";
    if (!RunPic14Tool(line, assembler)) return ErrorCount;
    // An error or any translation or assembler warning stops before the link; the returned count
    // then includes those warnings, so a warnings-only run still returns nonzero.
    if (ErrorCount > 0 || translationWarnings_ > 0) return ErrorCount + translationWarnings_;
    // cType 1 selects the other linker; the linker script is lkr/<device>.lkr.
    std::string linker = ToolPath(tool_, in_.cType == 1 ? "bina/qxlink_a.dll" : "bina/qxlink.dll");
    line = "\"" + BatchTextOf(linker) + "\" -m -c " + BatchArgOf(stem + ".o") + " -o " + BatchArgOf(stem) + " -s " +
           BatchArgOf(ToolPath(tool_, "lkr/" + in_.deviceName + ".lkr")) + "  >" + BatchArgOf(errors) + " 2>&1";
    if (!RunPic14Tool(line, linker)) return ErrorCount;
    // The family linker has no data-memory line of its own to carry XC8's figure: it gets one.
    if (ErrorCount == 0 && dataMemoryUsed_ >= 0 && !Contains(ToUpperAscii(ToolOutput()), "DATA MEMORY USED"))
        Show(TextF("build.pic14_data_memory", dataMemoryUsed_));
    if (ErrorCount == 0) {
        fs::path image = in_.projectDir / (stem + ".hex");
        // A missing or empty family image counts as an error even when the linker reported none.
        if (auto bytes = ReadFileBytes(image); !bytes || bytes->empty())
            CountBuildError(bytes ? image.string() + ": " + Text("build.empty_file") : bytes.message());
    }
    return ErrorCount;
}

// output/{N}.lst, .cofv and .hex come from the family listing and image of the translated
// program, the map and the debug file from XC8; nothing is left behind when one cannot be made.
int CCodeGenerator::WritePic14Outputs() {
    fs::path lnk = in_.projectDir / "lnk";
    fs::path out = in_.projectDir / "output";
    std::string name = in_.projectName;
    auto listing = ReadFileBytes(lnk / (name + "_pic14.lst"));
    auto hex = ReadFileBytes(lnk / (name + "_pic14.hex"));
    // If either family product cannot be read, the error names the first failure and nothing is
    // written.
    if (!listing || !hex) {
        CountBuildError(!listing ? listing.message() : hex.message());
        return 1;
    }
    // The debugger's listing and dump are made from the family listing and image and the .C
    // sources.
    auto files = build::WritePic14DebugFiles(*listing, *hex, CSources());
    if (!files) {
        Show(TextF("build.rewrite_failed", ("lnk/" + name + "_pic14.hex").c_str(), files.message().c_str()));
        ++ErrorCount;
        return 1;
    }
    // The listing and dump come from memory; the .hex is the family image copied unchanged.
    std::vector<std::pair<fs::path, const std::string*>> products = {
        {out / (name + ".lst"), &files->listing}, {out / (name + ".cofv"), &files->dump}, {out / (name + ".hex"), &*hex}};
    // The map and debug file are copied only when XC8 left them in lnk/; an error while checking
    // counts as absent.
    for (const char* ext : {".map", ".sdb"}) {
        std::error_code ec;
        if (fs::exists(lnk / (name + ext), ec)) products.push_back({out / (name + ext), nullptr});
    }
    std::vector<fs::path> written;
    for (const auto& [path, text] : products) {
        Status status = Status::Ok();
        if (text) {
            status = WriteFileAtomic(path, *text, Durability::NoSync);
        } else {
            // A copied product is read from lnk/ under the same file name as its destination in
            // output/.
            auto bytes = ReadFileBytes(lnk / path.filename());
            status = bytes ? WriteFileAtomic(path, *bytes, Durability::NoSync) : Status::Fail(bytes.message());
        }
        if (!status) {
            CountBuildError(status.message());
            // Every product already written in this call is removed before returning 1.
            for (const auto& done : written) {
                std::error_code ec;
                fs::remove(done, ec);
            }
            return 1;
        }
        written.push_back(path);
    }
    return 0;
}

std::vector<build::CSource> CCodeGenerator::CSources() const {
    std::vector<build::CSource> sources;
    for (const auto& source : in_.sources) {
        // Only sources whose extension reads ".C" are kept; one that cannot be read is left out
        // without an error, so it gets no listing section.
        if (SourceExtension(source) != ".C") continue;
        if (auto text = ReadFileBytes(source)) sources.push_back({source, std::move(*text)});
    }
    return sources;
}

}  // namespace qx
