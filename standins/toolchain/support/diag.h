// Messages of the family tools in the one form the IDE counts and jumps from:
// "path:line: Error[code] text" and "path:line: Warning[code] text", printed to standard output.
// Nothing is printed when there is nothing to report.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qx::tc {

class Diagnostics {
public:
    void Error(std::string_view path, unsigned line, int code, std::string_view text);
    void Warning(std::string_view path, unsigned line, int code, std::string_view text);

    int errors() const { return errors_; }
    int warnings() const { return warnings_; }
    const std::vector<std::string>& lines() const { return lines_; }
    // Prints every line (at most kMaxLines, then a closing count) to `out`.
    void Print(std::FILE* out) const;

    static constexpr size_t kMaxLines = 500;

private:
    void Add(std::string_view path, unsigned line, std::string_view kind, int code,
             std::string_view text);
    std::vector<std::string> lines_;
    int errors_ = 0;
    int warnings_ = 0;
};

}  // namespace qx::tc
