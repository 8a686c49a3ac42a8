// Value forms of device description files beyond the plain INI integer and text:
// byte lists split over the keys <prefix>0..<prefix>3, hexadecimal texts and pair texts.
// Readers never fail: bad tokens read as far as they are hexadecimal (none: 0), and bytes
// beyond the target's capacity are ignored.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini/ini.h"

namespace qx {

// Splits at blanks, tabs and commas; empty tokens are dropped.
std::vector<std::string_view> SplitValueList(std::string_view text);
// A hexadecimal number with or without "0x"/"0X"; stops at the first non-digit (none: 0).
uint32_t ParseHexText(std::string_view text);

// Reads the byte list keys <prefix>0 .. <prefix>(keys-1) into `out`, with one position counter
// across the keys. Returns the number of bytes stored; tokens past out.size() are ignored.
std::size_t ReadByteList(const IniDocument& ini, std::string_view section, std::string_view prefix,
                         std::span<uint8_t> out, int keys = 4);
// Reads one byte list key.
std::size_t ReadByteListKey(const IniDocument& ini, std::string_view section, std::string_view key,
                            std::span<uint8_t> out, std::size_t pos = 0);

// Part `index` (0 or 1) of a comma-separated pair text; empty when absent.
std::string PairPart(std::string_view text, int index);
bool HasSecondPart(std::string_view text);

}  // namespace qx
