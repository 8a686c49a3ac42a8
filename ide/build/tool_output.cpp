/*
 * Filters the lines that build tools print and counts them. FilterToolOutput reads a file and
 * hands its bytes to FilterToolText, which splits them into lines. FilterToolText drops the lines
 * IsDroppedToolLine matches and rewrites a "Program space" summary for the project's ROM size. It
 * then shows each remaining line and raises the generator's warning, message or error counter as
 * ClassifyToolLine decides. The counts are added to the generator's fields rather than returned.
 */
#include "ide/build/tool_output.h"

#include <boost/regex.hpp>

#include "common/platform/files.h"
#include "common/text/text.h"
#include "ide/build/code_generator.h"
#include "ide/build/codepage.h"

namespace qx {
namespace {

// These lines must match exactly, so a line with trailing blanks or a different version text is
// still shown.
constexpr std::string_view kDroppedLines[] = {
    "Microchip MPLAB XC8 C Compiler (PRO Mode) V1.41",
    "Microchip MPLAB XC8 C Compiler (Standard Mode) V1.41",
    "Microchip MPLAB XC8 C Compiler (Free Mode) V1.41",
    "Microchip MPLAB XC8 C Compiler (PRO Mode) V1.45",
    "Microchip MPLAB XC8 C Compiler (Standard Mode) V1.45",
    "Microchip MPLAB XC8 C Compiler (Free Mode) V1.45",
    "Build date: Jan 24 2017",
    "Build date: Nov 15 2017",
    "Part Support Version: 1.41",
    "Copyright (C) 2017 Microchip Technology Inc.",
    "License type: Node Configuration",
    "You have compiled in FREE mode.",
    "Using Omniscient Code Generation that is available in PRO mode,",
    "you could have produced up to 60% smaller and 400% faster code.",
    "See http://www.microchip.com/MPLABXCcompilers for more information.",
};

// These texts match anywhere in a line.
constexpr std::string_view kDroppedParts[] = {"EEPROM space", "Data stack space", "Configuration bits",
                                              "ID Location space"};

}  // namespace

bool IsDroppedToolLine(std::string_view line) {
    for (auto d : kDroppedLines)
        if (line == d) return true;
    for (auto d : kDroppedParts)
        if (line.find(d) != std::string_view::npos) return true;
    return false;
}

std::string RewriteMemorySummary(const std::string& line, int romWords) {
    static const boost::regex kSummary(
        "(\\s+)(Program space)(\\s+)(used)(\\s+)([0-9a-fA-F]+h)(\\s+)(\\S+)(\\s+)([0-9]+)(\\S+)(\\s+)(of)"
        "(\\s+)([0-9a-fA-F]+h)(\\s+)(bytes)(\\s+)(\\S+)(\\s*)([0-9]+)(.[0-9]+)*%");
    boost::smatch m;
    // A size of zero or below, or a line without the summary layout, leaves the line as it is.
    if (romWords <= 0 || !boost::regex_search(line, m, kSummary)) return line;
    unsigned totalBytes = static_cast<unsigned>(romWords) * 2;
    std::string out;
    // Groups 1-14 are kept and group 15, the total, is replaced. Groups 16-20 are kept. The
    // original percentage (groups 21-22) is recomputed from group 10, the decimal used count. For
    // example, 4096 words gives "2000h", and 1024 used gives "12.5%)".
    for (int g = 1; g <= 14; ++g) out += m[g].str();
    out += Format("%xh", totalBytes);
    for (int g = 16; g <= 20; ++g) out += m[g].str();
    float used = static_cast<float>(std::strtol(m[10].str().c_str(), nullptr, 10));
    float percent = used / static_cast<float>(totalBytes) * 100.0f;
    out += Format("%.1f", static_cast<double>(percent)) + "%)";
    return out;
}

LineCount ClassifyToolLine(std::string_view line) {
    std::string upper = ToUpperAscii(line);
    // The tests run in order, so a line holding both WARNING and ERROR counts as a warning.
    if (upper.find("WARNING") != std::string::npos) return LineCount::Warning;
    if (upper.find("MESSAGE") != std::string::npos) return LineCount::Message;
    if (upper.find("ERROR") != std::string::npos) return LineCount::Error;
    return LineCount::None;
}

void CCodeGenerator::FilterToolOutput(const fs::path& file) {
    auto bytes = ReadFileBytes(file);
    // A missing or empty file is ignored without a message.
    if (bytes && !bytes->empty()) FilterToolText(*bytes);
}

void CCodeGenerator::FilterToolText(std::string_view bytes) {
    if (bytes.empty()) return;
    for (auto& line : TextLinesOf(bytes)) {
        if (IsDroppedToolLine(line)) continue;
        // The rewritten line is the one that is shown and classified.
        if (line.find("Program space") != std::string::npos) line = RewriteMemorySummary(line, in_.romSizeWords);
        Show(line);
        switch (ClassifyToolLine(line)) {
            case LineCount::Warning: ++WarningCount; break;
            case LineCount::Message: ++MessageCount; break;
            case LineCount::Error: ++ErrorCount; break;
            case LineCount::None: break;
        }
    }
}

}  // namespace qx
