/*
 * Turns one build command line into a BatchCommand by the batch interpreter's splitting rules, and
 * makes names fit to stand on such a line. ParseBatchLine strips trailing line ends, refuses any
 * line end or NUL left inside, and collapses doubled percent signs. It then hands the text to
 * LineParser, which walks it once, collecting the current argument in cur_ and redirections in
 * cmd_. BatchText and BatchArg go the other way: they double percent signs, so ReducePercents
 * gives the original text back.
 */
#include "ide/build/batch_line.h"

#include <cctype>

namespace qx {
namespace {

// Characters that make the interpreter split or redirect unless they stand inside quotes.
constexpr std::string_view kNeedQuotes = " \t&|<>^(),;=!'`$%";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Keeps the first sign of each pair and skips the second: "a%%%b" gives "a%%b", because the third
// sign has no partner.
std::string ReducePercents(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        out += line[i];
        if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;
    }
    return out;
}

class LineParser {
public:
    explicit LineParser(std::string text) : s_(std::move(text)) {}

    Result<BatchCommand> Parse() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            // Inside quotes every character, carets included, is copied as it stands. A quote pair
            // marks the argument as started, so "" yields an empty argument.
            if (quoted_) {
                if (c == '"') quoted_ = false;
                else cur_ += c;
                ++i_;
            } else if (c == '"') {
                quoted_ = true;
                started_ = true;
                ++i_;
            } else if (IsBlank(c)) {
                Flush();
                ++i_;
            } else if (c == '^') {
                // A caret at the very end adds nothing but still starts an argument. i_ then
                // passes the end, which ends the loop.
                if (i_ + 1 < s_.size()) cur_ += s_[i_ + 1];
                started_ = true;
                i_ += 2;
            } else if (c == '>') {
                // Redirect moves i_ past the operator and its target itself.
                if (Status st = Redirect(); !st) return st.error();
            } else if (c == '<' || c == '|' || c == '&') {
                // Outside quotes these characters refuse the whole line; they are never taken as
                // text.
                return Result<BatchCommand>::Fail("the command line holds a pipe, a command separator or an input redirection");
            } else {
                cur_ += c;
                started_ = true;
                ++i_;
            }
        }
        Flush();
        // A blank line, or one holding only redirections, gives no argv, so every returned command
        // has an argv[0].
        if (cmd_.argv.empty()) return Result<BatchCommand>::Fail("the command line names no program");
        return cmd_;
    }

private:
    // Only a started argument is pushed, so runs of blanks add nothing, while a quoted empty
    // string adds "".
    void Flush() {
        if (started_) cmd_.argv.push_back(cur_);
        cur_.clear();
        started_ = false;
    }

    // Reads one redirection target (quotes allowed) after the operator.
    std::string ReadTarget() {
        while (i_ < s_.size() && IsBlank(s_[i_])) ++i_;
        // Quotes toggle and are dropped, so >"a b" gives the target a b. Outside quotes, a blank
        // or another operator ends the target.
        std::string target;
        bool q = false;
        for (; i_ < s_.size(); ++i_) {
            char c = s_[i_];
            if (c == '"') {
                q = !q;
                continue;
            }
            if (!q && (IsBlank(c) || c == '>' || c == '<' || c == '|' || c == '&')) break;
            target += c;
        }
        return target;
    }

    // Called with i_ on '>'. A lone "1" or "2" written right before it, and preceded by a blank or
    // the line start, is the handle number rather than an argument. In "tool 2>&1" the 2 picks
    // handle 2, while in "tool x2>f" cur_ is "x2" and is flushed as an argument.
    Status Redirect() {
        int handle = 1;
        if (started_ && (cur_ == "1" || cur_ == "2") && i_ > 0 && s_[i_ - 1] == cur_[0] &&
            (i_ < 2 || IsBlank(s_[i_ - 2]))) {
            handle = cur_[0] - '0';
            cur_.clear();
            started_ = false;
        } else {
            Flush();
        }
        ++i_;
        bool append = i_ < s_.size() && s_[i_] == '>';
        if (append) ++i_;
        // Only the form 2>&1 is accepted here; "&1" is consumed and no target is read.
        if (i_ < s_.size() && s_[i_] == '&') {
            bool toOut = i_ + 1 < s_.size() && s_[i_ + 1] == '1' && handle == 2;
            if (!toOut) return Status::Fail("unsupported handle redirection");
            cmd_.errorsToOutput = true;
            i_ += 2;
            return Status::Ok();
        }
        // A form such as "2>file" ends here.
        if (handle != 1) return Status::Fail("the error stream can only follow the output stream (2>&1)");
        std::string target = ReadTarget();
        if (target.empty()) return Status::Fail("a redirection names no file");
        // A later redirection replaces the earlier target and its append flag.
        cmd_.outputFile = target;
        cmd_.appendOutput = append;
        return Status::Ok();
    }

    std::string s_;
    std::size_t i_ = 0;
    bool quoted_ = false;
    bool started_ = false;
    std::string cur_;
    BatchCommand cmd_;
};

}  // namespace

// Bytes from 0x80 up pass; only the double quote, bytes below 0x20 and 0x7f are refused.
bool IsBatchSafe(std::string_view text) {
    for (unsigned char c : text)
        if (c == '"' || c < 0x20 || c == 0x7f) return false;
    return true;
}

Result<std::string> BatchText(std::string_view text) {
    // The failure carries the refused text itself as its message.
    if (!IsBatchSafe(text)) return Result<std::string>::Fail(std::string(text));
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

Result<std::string> BatchArg(std::string_view text) {
    auto body = BatchText(text);
    if (!body) return body;
    // An empty text is quoted so it still stands as one argument. The test uses the undoubled
    // text, and '%' is in kNeedQuotes, so "50%" becomes "50%%" inside quotes.
    bool quote = text.empty() || text.find_first_of(kNeedQuotes) != std::string_view::npos;
    return quote ? "\"" + *body + "\"" : *body;
}

Result<BatchCommand> ParseBatchLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    for (unsigned char c : line)
        if (c == '\r' || c == '\n' || c == 0) return Result<BatchCommand>::Fail("the command line holds more than one line");
    return LineParser(ReducePercents(line)).Parse();
}

}  // namespace qx
