/*
 * Turns source-file bytes into UTF-8 for the editor together with the code page to write back, and
 * writes edited text back with CR LF line ends. LoadSourceFile reads the bytes and hands them to
 * DecodeSourceBytes, which detects the code page chunk by chunk. SaveSourceFile normalises line
 * ends with ToCrLf before converting out of UTF-8.
 */
#include "ide/shell/core/source_file.h"

#include <unistd.h>

#include "ide/shell/core/codepage.h"

namespace qx {

SourceText DecodeSourceBytes(std::string_view bytes) {
    SourceText out;
    std::string converted;
    bool gbk = false;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kSourceChunkSize) {
        std::string_view chunk = bytes.substr(pos, kSourceChunkSize);
        int cp = DetectCodepage(chunk);
        if (IsGbkFamily(cp)) gbk = true;
        std::optional<std::string> text;
        // UTF-8, ASCII, GBK and undetermined chunks are kept as bytes, and so is a chunk whose
        // conversion fails.
        if (cp != -1 && cp != kCodePageUtf8 && cp != kCodePageAscii && !IsGbkFamily(cp)) text = ConvertToUtf8(chunk, cp);
        converted += text ? *text : std::string(chunk);
    }
    // If the whole-file GB18030 conversion fails, the chunk-by-chunk result is used and codePage
    // keeps its default of 65001.
    if (gbk) {
        // The whole file is decoded at once so that no character is split at a chunk border.
        if (auto text = ConvertToUtf8(bytes, kCodePageGb18030)) {
            out.utf8 = std::move(*text);
            out.codePage = kCodePageGbk;
            return out;
        }
    }
    out.utf8 = std::move(converted);
    return out;
}

Result<SourceText> LoadSourceFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return Error{"cannot open " + path.string()};
    auto bytes = ReadFileBytes(path);
    if (!bytes) return bytes.error();
    SourceText text = DecodeSourceBytes(*bytes);
    // readOnly is set when access() denies write permission; the load still succeeds.
    text.readOnly = access(path.c_str(), W_OK) != 0;
    return text;
}

std::string ToCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // "a\rb\nc\r\n" becomes "a\r\nb\r\nc\r\n": a CR LF pair is consumed as one line end.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

Status SaveSourceFile(const fs::path& path, std::string_view utf8, int codePage) {
    // Line ends are converted first. A failed code-page conversion returns before anything is
    // written.
    std::string text = ToCrLf(utf8);
    if (codePage != kCodePageUtf8) {
        auto converted = ConvertFromUtf8(text, codePage);
        if (!converted) return Status::Fail("cannot write " + path.string() + " in code page " + std::to_string(codePage));
        text = std::move(*converted);
    }
    return WriteFileAtomic(path, text);
}

}  // namespace qx
