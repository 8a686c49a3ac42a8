// Loading and saving source files for the editor.
//  - LoadSourceFile reads the file in chunks of 131,076 bytes and asks the code-page detector
//    about each chunk: a file with any chunk detected as GBK is held as GBK (code page 936),
//    chunks of other known code pages are converted to UTF-8, UTF-8 and undetermined chunks are
//    kept as read. The text handed back is always UTF-8 (the editor's encoding); the code page
//    says how the file is written back. Fails when the file cannot be read.
//  - SaveSourceFile turns every line end into CR LF, converts the text into the code page and
//    writes it through a temporary file in the same folder, so a failed save leaves the old file
//    untouched. Fails (nothing written) when the write fails.
#pragma once

#include <string>
#include <string_view>

#include "common/platform/files.h"
#include "common/platform/result.h"

namespace qx {

inline constexpr std::size_t kSourceChunkSize = 131076;

struct SourceText {
    std::string utf8;
    int codePage = 65001;  // 936 (GBK) or 65001
    bool readOnly = false;
};

Result<SourceText> LoadSourceFile(const fs::path& path);
// Decoding of bytes already read (LoadSourceFile's rule).
SourceText DecodeSourceBytes(std::string_view bytes);
Status SaveSourceFile(const fs::path& path, std::string_view utf8, int codePage);

// CR LF for every line end (lone CR, lone LF and CR LF alike).
std::string ToCrLf(std::string_view text);

}  // namespace qx
