// Code pages of the editor's documents, on top of the build's detector and converter
// (ide/build/codepage.h): the editor holds UTF-8 text and writes a document back in the code
// page it was read in.
//  - DetectCodepage: detectCodepage on a byte buffer; -1 when unsure.
//  - IsGbkFamily: 936 and 54936 (GB18030), the code pages kept as "GBK" documents.
//  - ConvertFromUtf8: UTF-8 into the code page (936 is written as GB18030, its superset, so
//    that no character typed by the user is lost); nullopt when the text cannot be converted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ide/build/codepage.h"

namespace qx {

inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageAscii = 20127;
inline constexpr int kCodePageGb18030 = 54936;

inline int DetectCodepage(std::string_view bytes) { return detectCodepage(bytes.data(), bytes.size()); }
inline bool IsGbkFamily(int codePage) { return codePage == kCodePageGbk || codePage == kCodePageGb18030; }

std::optional<std::string> ConvertFromUtf8(std::string_view utf8, int codePage);

}  // namespace qx
