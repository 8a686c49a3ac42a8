/*
 * Prints diagnostics through the command line's formats and turns SDCC's and gputils' text output
 * into Diagnostic records with XC8's numbers. FormatMessage fills one format; Reporter::Report
 * picks the format by severity, drops disabled warnings and messages, counts errors and warnings
 * and prints to standard output. ParseSdccOutput and ParseGputilsOutput read a tool's output line
 * by line with regular expressions, keep only the lines that match, and add one error when the
 * tool exited nonzero without reporting any, so a failed run always yields an error.
 */
#include "standins/cc/xc8/messages.h"
#include "standins/cc/xc8/text_util.h"

#include <algorithm>
#include <cstdio>
#include <regex>

#include "common/platform/text_lines.h"

namespace qx::cc {

std::string FormatMessage(std::string_view format, const Diagnostic& d) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        switch (format[++i]) {
            case 'f': out += d.file; break;
            case 'l': if (d.line > 0) out += std::to_string(d.line); break;
            case 'n': out += std::to_string(d.number); break;
            case 's': out += d.text; break;
            case '%': out += '%'; break;
            default: out += '%'; out += format[i];
        }
    }
    return out;
}

// Errors are never suppressed; a warning or message whose number was given to --msgdisable is
// dropped before counting, so it neither prints nor counts.
void Reporter::Report(const Diagnostic& d) {
    if (d.severity != Severity::Error &&
        std::find(inv_.disabledMessages.begin(), inv_.disabledMessages.end(), d.number) != inv_.disabledMessages.end())
        return;
    const std::string& format = d.severity == Severity::Error     ? inv_.errFormat
                                : d.severity == Severity::Warning ? inv_.warnFormat
                                                                  : inv_.msgFormat;
    if (d.severity == Severity::Error) ++errors_;
    if (d.severity == Severity::Warning) ++warnings_;
    std::printf("%s\n", FormatMessage(format, d).c_str());
    std::fflush(stdout);
}

namespace {

// XC8's numbers for the few diagnostics whose meaning both compilers share.
constexpr int kCantOpenInclude = 141;
constexpr int kSyntax = 195;
// Also the number given when SDCC's line carries none, and the number of the added failure error.
constexpr int kCompilerFailed = 1;

// Trailing carriage returns and blanks are removed so the anchored patterns below can match up to
// the line's end.
std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string& l : SplitLines(std::string(text))) {
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ')) l.pop_back();
        lines.push_back(std::move(l));
    }
    return lines;
}

}  // namespace

std::vector<Diagnostic> ParseSdccOutput(std::string_view output, int exitStatus) {
    static const std::regex located(R"(^(.+?):(\d+):(?:\d+:)? *(fatal error|error|syntax error|warning)(?: (\d+))?: *(.*)$)");
    static const std::regex missingInclude(R"(^([^:]+): No such file or directory$)");
    std::vector<Diagnostic> out;
    bool anyError = false;
    // The last non-empty line, diagnostic or not, is kept to quote if SDCC fails without an error
    // line.
    std::string last;
    for (const std::string& line : LinesOf(output)) {
        std::smatch m;
        if (!line.empty()) last = line;
        if (!std::regex_match(line, m, located)) continue;
        Diagnostic d;
        d.file = m[1].str();
        d.line = static_cast<int>(ParseNumber(m[2].str()));
        std::string kind = m[3].str();
        std::string text = m[5].str();
        // Every kind other than "warning", including "syntax error" and "fatal error", counts as
        // an error.
        d.severity = kind == "warning" ? Severity::Warning : Severity::Error;
        std::smatch inc;
        if (kind == "syntax error") {
            d.number = kSyntax;
            d.text = "syntax error: " + text;
        } else if (kind == "fatal error" && std::regex_match(text, inc, missingInclude)) {
            d.number = kCantOpenInclude;
            d.text = "can't open include file \"" + inc[1].str() + "\": No such file or directory";
        } else {
            d.number = m[4].matched ? static_cast<int>(ParseNumber(m[4].str(), 10, kCompilerFailed)) : kCompilerFailed;
            d.text = text;
        }
        anyError = anyError || d.severity == Severity::Error;
        out.push_back(std::move(d));
    }
    // A nonzero status with no error line still gives one error, quoting SDCC's last line or "no
    // output".
    if (exitStatus != 0 && !anyError)
        out.push_back({Severity::Error, "", 0, kCompilerFailed, "code generation failed: " + (last.empty() ? std::string("no output") : last)});
    return out;
}

// A located "file:line:Error [n] text" line keeps gputils' number plus 2000, e.g. [113] becomes
// 2113; plain "error:" and "warning:" lines get 500 or 520, except the no-target-memory text,
// which is reworded as 1347 for the quoted section. tool names the program in the added failure
// error.
std::vector<Diagnostic> ParseGputilsOutput(std::string_view output, int exitStatus, const std::string& tool) {
    static const std::regex located(R"(^(.+?):(\d+):(Error|Warning|Message) ?\[(\d+)\] *(.*)$)");
    static const std::regex plain(R"(^(error|warning): *(.*)$)");
    static const std::regex noRoom(R"re(No target memory available for section "([^"]*)".*)re");
    std::vector<Diagnostic> out;
    bool anyError = false;
    for (const std::string& line : LinesOf(output)) {
        std::smatch m;
        Diagnostic d;
        if (std::regex_match(line, m, located)) {
            d.file = m[1].str();
            d.line = static_cast<int>(ParseNumber(m[2].str()));
            d.severity = m[3] == "Error" ? Severity::Error : m[3] == "Warning" ? Severity::Warning : Severity::Message;
            d.number = 2000 + static_cast<int>(ParseNumber(m[4].str()));
            d.text = m[5].str();
        } else if (std::regex_match(line, m, plain)) {
            d.severity = m[1] == "error" ? Severity::Error : Severity::Warning;
            std::string text = m[2].str();
            std::smatch room;
            if (std::regex_match(text, room, noRoom)) {
                d.number = 1347;
                d.text = "can't find space for psect \"" + room[1].str() + "\" in class \"CODE\" (largest unused contiguous range too small)";
            } else {
                d.number = d.severity == Severity::Error ? 500 : 520;
                d.text = text;
            }
        } else {
            // Any line matching neither form is left out.
            continue;
        }
        anyError = anyError || d.severity == Severity::Error;
        out.push_back(std::move(d));
    }
    if (exitStatus != 0 && !anyError)
        out.push_back({Severity::Error, "", 0, kCompilerFailed, tool + " failed with status " + std::to_string(exitStatus)});
    return out;
}

}  // namespace qx::cc
