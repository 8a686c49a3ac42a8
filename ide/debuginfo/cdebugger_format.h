// CDebuggerFormat: loads the products of the last build into the debug tables before every
// chip operation and download: the program image and the set of code addresses from the HEX
// file, the line table from the debug dump, the symbols (assembly listings; XC8 ".sdb"/".map";
// the older C compiler's map and allocation blocks), the function table and the address of
// main; and answers the look-ups of the debug session.
//
// Failures: Load returns false, with the tables empty, when the dump output/{N}.cofv cannot be
// opened (box: its path + " Open Failed.") or the HEX file is missing or malformed (box: its
// path + " File Format Error."; a HEX file whose records set one address to two values gets a
// second line naming the line and the address). A missing listing, map or debug file of the other kinds leaves
// its table empty and the load goes on. Look-ups return -1 for "not found".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/hex/intel_hex.h"
#include "common/host/host.h"
#include "common/platform/files.h"
#include "ide/debuginfo/debug_records.h"
#include "ide/debuginfo/debug_text.h"

namespace qx {

struct SourceLine {
    int line = -1;
    int file = -1;
    bool operator==(const SourceLine&) const = default;
};

class CDebuggerFormat {
public:
    explicit CDebuggerFormat(Host& host) : host_(host) {}

    bool Load(const DebugProject& project);

    // The line and file of the first line-table entry at `address`, or -1/-1.
    SourceLine FindLine(uint32_t address) const;
    // The address of the first entry with that line and file, or -1. A line is a valid
    // breakpoint line when this finds it.
    int64_t FindAddress(int line, int file) const;
    // The 0-based index of the first line of the listing "  AAAAAA  WWWW  ..." whose address
    // equals `address`, or -1 (also when the listing cannot be read).
    static int FindListingLine(const fs::path& listing, uint32_t address);
    // Position of `path` in the project's file list (without regard to case), or -1.
    int FileIndex(std::string_view path) const;

    const std::vector<_LINEINFO>& LineTable() const { return lines_; }
    const SymbolTable& Symbols() const { return symbols_; }
    const std::vector<stru_FunctionInfo>& Functions() const { return functions_; }
    // Filled addresses of the HEX file: byte addresses for XC8 PIC18-mode builds, word
    // addresses otherwise.
    const std::set<uint32_t>& CodeAddresses() const { return codeAddresses_; }
    bool IsCodeAddress(uint32_t address) const { return codeAddresses_.count(address) != 0; }
    std::optional<uint32_t> MainAddress() const { return main_; }
    // ROM size x 2 bytes, 0xFF where the HEX file sets nothing.
    const std::vector<uint8_t>& ProgramImage() const { return image_; }
    // Everything the HEX file sets, at its own addresses (the image above holds only what
    // lies in program memory).
    const HexImage& HexData() const { return hex_; }

    const fs::path& ListingPath() const { return listingPath_; }
    const fs::path& HexPath() const { return hexPath_; }
    const fs::path& ProjectDirectory() const { return project_.directory; }
    const std::string& ProjectName() const { return project_.name; }
    const std::vector<std::string>& Sources() const { return project_.sources; }

private:
    void Clear();
    bool LoadHex();
    void LoadAsmSymbols();
    void LoadXc8(std::string_view dump);
    void LoadOldC();
    void IndexLines();

    Host& host_;
    DebugProject project_;
    HexImage hex_;
    debuginfo::SourceIndex sourceIndex_;
    fs::path listingPath_, hexPath_;
    std::vector<uint8_t> image_;
    std::set<uint32_t> codeAddresses_;
    std::vector<_LINEINFO> lines_;
    SymbolTable symbols_;
    std::vector<stru_FunctionInfo> functions_;
    std::optional<uint32_t> main_;
    std::unordered_map<uint32_t, std::size_t> lineByAddress_;
    std::map<std::pair<int, int>, std::size_t> addressByLine_;
};

}  // namespace qx
