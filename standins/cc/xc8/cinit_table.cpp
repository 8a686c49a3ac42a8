/*
 * Finds the code addresses in a linked PIC14 image so they can be written as
 * low(label)/high(label) operands. CinitOperands reads the record count at _cinit and walks each
 * six-word record. It labels each record's source address and names the data target when dataName
 * knows it. Then it scans the start-up routine, up to the first RETURN word, for MOVLW pairs that
 * point into the table.
 */
#include "standins/cc/xc8/cinit_table.h"

#include <cstdio>
#include <optional>

namespace qx::cc {
namespace {

constexpr uint16_t kReturn = 0x0008;

bool IsRetlw(uint16_t w) { return (w & 0x3C00) == 0x3400; }
bool IsMovlw(uint16_t w) { return (w & 0x3C00) == 0x3000; }

std::string AddressLabel(uint32_t address) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "l%04X", address);
    return buf;
}

std::optional<uint32_t> SymbolAddress(const GpMap& map, const std::string& name) {
    for (const auto& s : map.symbols)
        if (s.program && s.name == name) return s.address;
    return std::nullopt;
}

}  // namespace

CodeAddressOperands CinitOperands(const GpMap& map, const std::map<uint32_t, uint16_t>& words,
                                  const std::function<std::string(uint32_t)>& dataName) {
    CodeAddressOperands out;
    auto table = SymbolAddress(map, "_cinit");
    if (!table) return out;
    auto pair = [&](uint32_t at) -> std::optional<uint32_t> {
        auto lo = words.find(at), hi = words.find(at + 1);
        if (lo == words.end() || hi == words.end() || !IsRetlw(lo->second) || !IsRetlw(hi->second)) return std::nullopt;
        // Low byte from the first RETLW, high byte from the second: literals 0x34 then 0x12 give
        // 0x1234.
        return static_cast<uint32_t>((lo->second & 0xFF) | (hi->second & 0xFF) << 8);
    };
    auto name = [&](uint32_t at, const std::string& label) {
        out.operands[at] = "low(" + label + ")";
        out.operands[at + 1] = "high(" + label + ")";
    };
    auto count = pair(*table);
    if (!count) return out;
    uint32_t end = *table + 2;
    // The 0x1000 cap bounds the walk for a large count. A record with any word that is not RETLW
    // discards every result gathered so far.
    for (uint32_t r = 0; r < *count && r < 0x1000; ++r, end += 6) {
        auto source = pair(end), target = pair(end + 2), size = pair(end + 4);
        if (!source || !target || !size) return {};
        std::string label = AddressLabel(*source);
        out.labels[*source] = label;
        name(end, label);
        if (std::string data = dataName(*target); !data.empty()) name(end + 2, data);
    }
    // The start-up code: MOVLW low byte, MOVWF, MOVLW high byte of an address inside the table.
    auto start = SymbolAddress(map, "__sdcc_gsinit_startup");
    if (!start) return out;
    for (auto it = words.find(*start); it != words.end() && it->second != kReturn; ++it) {
        auto high = words.find(it->first + 2);
        if (!IsMovlw(it->second) || high == words.end() || !IsMovlw(high->second)) continue;
        uint32_t address = (it->second & 0xFF) | (high->second & 0xFF) << 8;
        // end now lies just past the last record, so only addresses inside the table get a label.
        // An address 2 past _cinit is named "_cinit+2", the first record.
        if (address < *table || address >= end) continue;
        std::string label = address == *table ? "_cinit" : "_cinit+" + std::to_string(address - *table);
        out.operands[it->first] = "low(" + label + ")";
        out.operands[high->first] = "high(" + label + ")";
    }
    return out;
}

}  // namespace qx::cc
