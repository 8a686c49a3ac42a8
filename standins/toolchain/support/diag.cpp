// Collecting and printing tool messages.
#include "standins/toolchain/support/diag.h"

namespace qx::tc {

void Diagnostics::Add(std::string_view path, unsigned line, std::string_view kind, int code,
                      std::string_view text) {
    std::string s(path);
    s += ':' + std::to_string(line) + ": " + std::string(kind) + '[' + std::to_string(code) +
         "] " + std::string(text);
    lines_.push_back(std::move(s));
}

void Diagnostics::Error(std::string_view path, unsigned line, int code, std::string_view text) {
    // Counted before storing, so errors() includes messages that Print does not show.
    ++errors_;
    Add(path, line, "Error", code, text);
}

void Diagnostics::Warning(std::string_view path, unsigned line, int code, std::string_view text) {
    ++warnings_;
    Add(path, line, "Warning", code, text);
}

// Once the count passes kMaxLines the rest is summarized; e.g. 520 lines print 500 and then "20
// more messages not shown".
void Diagnostics::Print(std::FILE* out) const {
    size_t n = 0;
    for (const std::string& l : lines_) {
        if (++n > kMaxLines) {
            std::fprintf(out, "%zu more messages not shown\n", lines_.size() - kMaxLines);
            break;
        }
        std::fprintf(out, "%s\n", l.c_str());
    }
    std::fflush(out);
}

}  // namespace qx::tc
