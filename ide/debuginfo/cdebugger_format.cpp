/*
 * Loads and queries the debugger's view of a finished build. Load clears all state and reads the
 * HEX image into a ROM-sized byte buffer and a set of code addresses. It then reads the .cofv dump
 * into the line table and reads symbols and functions in the way of the project's tool chain.
 * Last, IndexLines builds the two look-ups that FindLine and FindAddress use. A failure in the
 * image or the dump clears everything again and is reported through the host, so a failed Load
 * leaves no partly filled tables.
 */
#include "ide/debuginfo/cdebugger_format.h"

#include <algorithm>

#include <boost/regex.hpp>

#include "common/hex/intel_hex.h"
#include "common/text/text.h"
#include "ide/debuginfo/asm_symbols.h"
#include "ide/debuginfo/debug_text.h"
#include "ide/debuginfo/line_table.h"
#include "ide/debuginfo/oldc_reader.h"
#include "ide/debuginfo/xc8_reader.h"

namespace qx {
using namespace debuginfo;

// This resets every loaded table but not the project, source index or paths, which Load sets again
// before reading.
void CDebuggerFormat::Clear() {
    image_.clear();
    hex_ = HexImage{};
    codeAddresses_.clear();
    lines_.clear();
    symbols_.Clear();
    functions_.clear();
    main_.reset();
    lineByAddress_.clear();
    addressByLine_.clear();
}

bool CDebuggerFormat::Load(const DebugProject& project) {
    Clear();
    project_ = project;
    sourceIndex_ = SourceIndex(project.sources);
    listingPath_ = BuildProduct(project.directory, project.name + ".cofv");
    hexPath_ = BuildProduct(project.directory, project.name + ".hex");
    // The buffer holds two bytes per ROM word, and unwritten bytes read as 0xFF.
    image_.assign(static_cast<std::size_t>(project.romSizeWords) * 2, 0xFF);
    if (!LoadHex()) {
        Clear();
        return false;
    }
    auto dump = ReadProductText(listingPath_);
    if (!dump) {
        Clear();
        host_.Error(listingPath_.string() + Text("debuginfo.open_failed"), Text("common.error_caption"));
        return false;
    }
    // The flag is false only for the PIC18 XC8 chain.
    lines_ = BuildLineTable(*dump, project_, project_.toolChain != ToolChain::Xc8Pic18);
    switch (project_.toolChain) {
        case ToolChain::Assembly: LoadAsmSymbols(); break;
        case ToolChain::OldC: LoadOldC(); break;
        case ToolChain::Xc8Pic18:
        case ToolChain::Xc8Pic14: LoadXc8(*dump); break;
    }
    // Indexing runs last, over the finished line table.
    IndexLines();
    return true;
}

bool CDebuggerFormat::LoadHex() {
    Result<HexImage> hex = ReadIntelHexFile(hexPath_, HexOverlap::Refuse);
    if (!hex) {
        // Records that only conflict with each other are named; other damage keeps the short box.
        bool conflict = ReadIntelHexFile(hexPath_).ok();
        host_.Error(hexPath_.string() + Text("debuginfo.format_error") + (conflict ? "\n" + hex.message() : ""),
                    Text("common.error_caption"));
        return false;
    }
    const bool byteAddressed = project_.toolChain == ToolChain::Xc8Pic18;
    // Bytes at or above 64K, or beyond the ROM size, are dropped.
    const uint64_t limit = std::min<uint64_t>(0x10000, image_.size());
    for (const auto& [start, bytes] : hex->segments()) {
        for (std::size_t i = 0; i < bytes.size() && start + i < limit; ++i) {
            uint32_t address = start + static_cast<uint32_t>(i);
            image_[address] = bytes[i];
            // A PIC18 image is byte-addressed, so every byte address is a code address. Other
            // chains are word-addressed: even byte address 2n marks word n, so byte 10h marks word
            // 8.
            if (byteAddressed) codeAddresses_.insert(address);
            else if (address % 2 == 0) codeAddresses_.insert(address / 2);
        }
    }
    hex_ = std::move(*hex);
    return true;
}

void CDebuggerFormat::LoadAsmSymbols() {
    for (const std::string& source : project_.sources) {
        // Every source's obj/<stem>.lst is read, not only those of .ASM sources. A missing listing
        // is skipped.
        fs::path listing = project_.directory / "obj" / (fs::path(NativeSeparators(source)).stem().string() + ".lst");
        if (auto text = ReadProductText(listing)) ReadAsmListingSymbols(*text, symbols_);
    }
}

void CDebuggerFormat::LoadXc8(std::string_view dump) {
    const SourceIndex& sources = sourceIndex_;
    auto sdb = ReadProductText(BuildProduct(project_.directory, project_.name + ".sdb"));
    auto map = ReadProductText(BuildProduct(project_.directory, project_.name + ".map"));
    // Symbols need both the .sdb and the map. PIC14 functions come from the dump, while PIC18
    // functions need the map.
    if (sdb && map) ReadSdbSymbols(*sdb, Xc8MapIndex(*map), symbols_);
    if (project_.toolChain == ToolChain::Xc8Pic14) {
        functions_ = ReadPic14Functions(dump, sources, main_);
    } else if (map) {
        functions_ = ReadXc8Functions(*map, main_);
        AssignFunctionLines(functions_, dump, project_.directory, sources);
    }
}

// The map of an older-compiler build is the linker's output/{N}.map; a map beside the project
// file is taken when there is none in output.
void CDebuggerFormat::LoadOldC() {
    auto mapText = ReadProductText(BuildProduct(project_.directory, project_.name + ".map"));
    if (!mapText) mapText = ReadProductText(project_.directory / (project_.name + ".map"));
    OldCMap map(mapText ? *mapText : std::string(), project_.sources);
    map.AddGlobals(symbols_);
    for (std::size_t i = 0; i < project_.sources.size(); ++i) {
        std::string file = fs::path(NativeSeparators(project_.sources[i])).filename().string();
        // Only .C sources (of any case) have an assembly file, whose name replaces the final "c",
        // so main.c gives main.asm.
        if (file.size() < 3 || !EqualsNoCase(file.substr(file.size() - 2), ".C")) continue;
        auto asmText = ReadProductText(project_.directory / "obj" / (file.substr(0, file.size() - 1) + "asm"));
        if (!asmText) continue;
        ReadOldCLocals(*asmText, static_cast<int>(i), map, symbols_);
        for (stru_FunctionInfo& f : ReadOldCFunctions(*asmText, file.substr(0, file.size() - 2), static_cast<int>(i), map)) {
            // The function ends at the last code address of its lines.
            for (const _LINEINFO& l : lines_)
                if (f.hasLines && l.file == f.file && l.line >= f.firstLine && l.line <= f.lastLine && l.address >= f.start)
                    f.end = std::max(f.end, l.address);
            // The first _main found gives the entry, and a function name that repeats keeps its
            // first entry.
            if (f.name == "_main" && !main_) main_ = f.start;
            if (std::none_of(functions_.begin(), functions_.end(), [&](const auto& g) { return g.name == f.name; }))
                functions_.push_back(std::move(f));
        }
    }
}

void CDebuggerFormat::IndexLines() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // emplace keeps the first line-table entry for each address and for each line and file
        // pair.
        lineByAddress_.emplace(lines_[i].address, i);
        addressByLine_.emplace(std::make_pair(lines_[i].line, lines_[i].file), i);
    }
}

SourceLine CDebuggerFormat::FindLine(uint32_t address) const {
    auto it = lineByAddress_.find(address);
    // An address with no line gives an empty SourceLine.
    if (it == lineByAddress_.end()) return {};
    return {lines_[it->second].line, lines_[it->second].file};
}

int64_t CDebuggerFormat::FindAddress(int line, int file) const {
    auto it = addressByLine_.find({line, file});
    // A line with no address gives -1.
    return it == addressByLine_.end() ? -1 : static_cast<int64_t>(lines_[it->second].address);
}

int CDebuggerFormat::FindListingLine(const fs::path& listing, uint32_t address) {
    // A code line is blanks, a six-digit hexadecimal address, a four-digit word and some text.
    static const boost::regex kCodeLine(R"(\s+([0-9a-fA-F]{6})\s+[0-9a-fA-F]{4}\s+[\d\D]+)");
    auto text = ReadProductText(listing);
    if (!text) return -1;
    std::vector<std::string> lines = Lines(*text);
    boost::smatch m;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            if (!boost::regex_match(lines[i], m, kCodeLine)) continue;
        } catch (const std::runtime_error&) {
            continue;
        }
        // The result is the 0-based index of the first listing line at the address.
        if (ParseHex(m[1].str()) == address) return static_cast<int>(i);
    }
    return -1;
}

int CDebuggerFormat::FileIndex(std::string_view path) const {
    return sourceIndex_.IndexOf(path);
}

}  // namespace qx
