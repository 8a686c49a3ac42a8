/*
 * Parses the value forms of description files: token lists, hexadecimal texts, byte lists that run
 * over several keys with one position, and comma pair texts.
 */
#include "common/device/device_values.h"

#include "common/platform/text_lines.h"

namespace qx {

std::vector<std::string_view> SplitValueList(std::string_view text) { return SplitTokens(text, " \t,\r\n"); }

// Skips leading blanks, tabs and an optional 0x, then reads hex digits up to the first other
// character: "0x1Fz" gives 0x1F, "zz" gives 0; long numbers wrap modulo 2^32.
uint32_t ParseHexText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    uint32_t value = 0;
    for (char c : text) {
        uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else break;
        value = value * 16 + d;
    }
    return value;
}

std::size_t ReadByteListKey(const IniDocument& ini, std::string_view section, std::string_view key,
                            std::span<uint8_t> out, std::size_t pos) {
    const std::string text = ini.GetString(section, key);
    for (std::string_view token : SplitValueList(text)) {
        // A list longer than its target is cut: the extra tokens are ignored.
        if (pos >= out.size()) break;
        out[pos++] = static_cast<uint8_t>(ParseHexText(token) & 0xFF);
    }
    return pos;
}

std::size_t ReadByteList(const IniDocument& ini, std::string_view section, std::string_view prefix,
                         std::span<uint8_t> out, int keys) {
    std::size_t pos = 0;
    for (int k = 0; k < keys; ++k)
        pos = ReadByteListKey(ini, section, std::string(prefix) + std::to_string(k), out, pos);
    return pos;
}

std::string PairPart(std::string_view text, int index) {
    std::size_t comma = text.find(',');
    // Index 0 without a comma is the whole text; any other index is the text between the first and
    // second comma, so "On,Off,X" gives "On" and "Off".
    if (index == 0) return std::string(text.substr(0, comma));
    if (comma == std::string_view::npos) return {};
    std::string_view rest = text.substr(comma + 1);
    return std::string(rest.substr(0, rest.find(',')));
}

bool HasSecondPart(std::string_view text) { return text.find(',') != std::string_view::npos; }

}  // namespace qx
