/*
 * Turns the "Line Number Table" sections of a build's debug dump into the debugger's line table.
 * Each entry's path is made absolute and mapped to a project file. For the older compiler an entry
 * names an assembly line, and the ".line" comment above that line in the cached assembly file
 * supplies the C line and file. LineTableBuilder then keeps one entry per address and the first
 * address of each line.
 */
#include "ide/debuginfo/line_table.h"

#include <memory>

#include "common/platform/files.h"
#include "ide/debuginfo/oldc_reader.h"

namespace qx::debuginfo {

std::optional<DumpEntry> ParseDumpEntry(std::string_view line) {
    std::vector<std::string_view> fields = Fields(line);
    if (fields.size() < 3) return std::nullopt;
    auto number = ParseDecimal(fields[0]);
    auto address = ParseHex(fields[1]);
    if (!number || !address) return std::nullopt;
    std::size_t pathAt = static_cast<std::size_t>(fields[2].data() - line.data());
    return DumpEntry{static_cast<int>(*number), *address, std::string(Trim(line.substr(pathAt)))};
}

std::vector<DumpEntry> ReadDumpEntries(std::string_view dump) {
    std::vector<DumpEntry> out;
    std::vector<std::string> lines = Lines(dump);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!EqualsNoCase(Trim(lines[i]), "Line Number Table")) continue;
        // The inner loop leaves i on the blank line, and the outer ++i resumes after it, so later
        // sections are read too.
        for (++i; i < lines.size() && !Trim(lines[i]).empty(); ++i)
            if (auto entry = ParseDumpEntry(lines[i])) out.push_back(std::move(*entry));
    }
    return out;
}

std::optional<std::pair<int, std::string>> CLineOfAsmLine(const std::vector<std::string>& asmLines,
                                                          int line) {
    if (line < 2 || static_cast<std::size_t>(line - 1) > asmLines.size()) return std::nullopt;
    return ParseLineComment(asmLines[static_cast<std::size_t>(line - 2)]);
}

void LineTableBuilder::Merge(const _LINEINFO& entry) {
    auto at = byAddress_.find(entry.address);
    if (at != byAddress_.end()) {
        _LINEINFO& old = table_[at->second];
        // lineCount_ counts the table entries for each (line, file) pair. The old pair's count
        // drops before the entry takes the new pair, and a pair that reaches zero is erased so
        // that a later entry for it can be appended.
        if (--lineCount_[{old.line, old.file}] == 0) lineCount_.erase({old.line, old.file});
        old.line = entry.line;
        old.file = entry.file;
        ++lineCount_[{old.line, old.file}];
        return;
    }
    if (lineCount_.count({entry.line, entry.file})) return;  // the first address of a line wins
    byAddress_.emplace(entry.address, table_.size());
    ++lineCount_[{entry.line, entry.file}];
    table_.push_back(entry);
}

std::vector<_LINEINFO> LineTableBuilder::Take() {
    byAddress_.clear();
    lineCount_.clear();
    return std::move(table_);
}

namespace {

// The assembly files of an older-compiler build, each read once.
class AsmFiles {
public:
    // A file that cannot be read is cached as well, so it is tried only once and every later
    // request gets null.
    const std::vector<std::string>* Lines(const std::string& path) {
        auto it = files_.find(path);
        if (it == files_.end()) {
            auto entry = std::make_unique<File>();
            if (auto bytes = ReadFileBytes(ResolveCaseInsensitive(path))) {
                entry->lines = debuginfo::Lines(*bytes);
                entry->ok = true;
            }
            it = files_.emplace(path, std::move(entry)).first;
        }
        return it->second->ok ? &it->second->lines : nullptr;
    }

private:
    struct File {
        std::vector<std::string> lines;
        bool ok = false;
    };
    std::unordered_map<std::string, std::unique_ptr<File>> files_;
};

}  // namespace

std::vector<_LINEINFO> BuildLineTable(std::string_view dump, const DebugProject& project, bool checkCoff) {
    if (checkCoff && dump.substr(0, 4) != "COFF") return {};
    SourceIndex sources(project.sources);
    AsmFiles asmFiles;
    LineTableBuilder table;
    for (const DumpEntry& e : ReadDumpEntries(dump)) {
        std::string path = AbsoluteToolPath(project.directory, e.path);
        _LINEINFO info{e.address, e.line, -1};
        if (project.toolChain == ToolChain::OldC) {
            const auto* lines = asmFiles.Lines(path);
            auto cLine = lines ? CLineOfAsmLine(*lines, e.line) : std::nullopt;
            if (!cLine) continue;
            info.line = cLine->first;
            // The file name from the ".line" comment is taken against the project folder just like
            // the dump paths.
            info.file = sources.IndexOf(ToUpperAscii(AbsoluteToolPath(project.directory, cLine->second)));
        } else {
            info.file = sources.IndexOf(path);
        }
        if (info.file >= 0) table.Merge(info);
    }
    return table.Take();
}

}  // namespace qx::debuginfo
