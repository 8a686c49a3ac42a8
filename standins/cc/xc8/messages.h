// Messages in XC8's forms: "file:line: error: (N) text" made from the formats given on the
// command line (--errformat, --warnformat, --msgformat; %f file, %l line, %n number, %s text),
// and the translation of SDCC's and gputils' own diagnostics into them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "standins/cc/xc8/options.h"

namespace qx::cc {

enum class Severity { Error, Warning, Message };

struct Diagnostic {
    Severity severity = Severity::Error;
    std::string file;  // empty: the message belongs to no file (printed as "::" by the formats)
    int line = 0;
    int number = 0;
    std::string text;
};

class Reporter {
public:
    explicit Reporter(const Xc8Invocation& inv) : inv_(inv) {}
    void Report(const Diagnostic& d);
    void Error(int number, const std::string& text) { Report({Severity::Error, "", 0, number, text}); }
    int errors() const { return errors_; }
    int warnings() const { return warnings_; }

private:
    const Xc8Invocation& inv_;
    int errors_ = 0;
    int warnings_ = 0;
};

// Fills one of the formats.
std::string FormatMessage(std::string_view format, const Diagnostic& d);

// SDCC's and its preprocessor's output (one text with all lines) as diagnostics. Lines that are
// no diagnostic are left out; an exit status other than 0 with no error among them gives one.
std::vector<Diagnostic> ParseSdccOutput(std::string_view output, int exitStatus);

// gpasm's and gplink's output ("file:line:Error [n] text", "error: text", "warning: text").
std::vector<Diagnostic> ParseGputilsOutput(std::string_view output, int exitStatus, const std::string& tool);

}  // namespace qx::cc
