// Character encodings of tool output and source files.
//  - detectCodepage: the encoding detector (libuchardet) behind the interface the build and the
//    editor use: bytes in, a Windows code-page number out (65001 UTF-8, 936 GBK, 54936 GB18030,
//    1200 UTF-16LE, 1252 Western, ...), or -1 when the detector is unsure or the encoding has
//    no number here.
//  - ConvertToUtf8: converts bytes in a code page to UTF-8 (iconv). Bytes that are not valid in
//    that encoding become U+FFFD; a leading byte-order mark is dropped. nullopt when the code
//    page is unknown here or the converter cannot be opened.
//  - ReadTextLines: the lines of a text file as the build reads them: encoding detected from the
//    first 131 076 bytes, the whole file converted when the encoding is known (left as it is
//    otherwise), split at line feeds with a carriage return before them removed. nullopt when
//    the file cannot be read or is empty.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/text_lines.h"
#include "common/platform/files.h"

namespace qx {

inline constexpr std::size_t kDetectBytes = 0x20004;

int detectCodepage(const char* bytes, std::size_t length);
std::optional<std::string> ConvertToUtf8(std::string_view bytes, int codepage);
std::optional<std::vector<std::string>> ReadTextLines(const fs::path& path);
// The same for bytes already in memory (a tool's captured output).
std::vector<std::string> TextLinesOf(std::string_view bytes);

}  // namespace qx
