/*
 * Searches a folder's files line by line for a text, reports each hit to the host's Find list,
 * keeps the search-text and folder history in the user profile, and reads output lines back into a
 * path and line number. CollectSearchFiles walks the folder once per extension of the chosen
 * group. SearchFile detects each file's code page, then converts and normalises every line and
 * tests it with LineMatches. FindInFiles adds up the hits and writes the closing result line.
 * ParseOutputLine reads the "path:number: text" form that SearchFile writes.
 */
#include "ide/shell/core/find_in_files.h"

#include <algorithm>
#include <fstream>

#include "common/text/text.h"
#include "ide/shell/core/codepage.h"
#include "ide/shell/core/source_file.h"

namespace qx {
namespace {

constexpr const char* kHistorySection = "SourceEdit\\FindInFiles";
constexpr std::size_t kMaxHistory = 16;

// Extension lists indexed by group, in the same order as FileTypeGroupTexts; the last group's
// single empty extension matches every name.
const std::vector<std::vector<std::string>>& GroupExtensions() {
    static const std::vector<std::vector<std::string>> ext = {
        {".asm", ".c", ".h", ".inc"}, {".map", ".sym", ".lst", ".rst"}, {".txt", ".noi", ".cdb"}, {""}};
    return ext;
}

bool IsHidden(const fs::path& p) {
    std::string name = p.filename().string();
    return !name.empty() && name[0] == '.';
}

// The first occurrence of the extension in the name ends the name or is followed by ".".
bool NameHasExtension(const std::string& name, const std::string& ext) {
    // Compares upper-cased names. "main.c" has ".c" and "x.c.bak" has ".c", but "a.cpp" does not,
    // because ".C" is followed by "P".
    if (ext.empty()) return true;
    std::string n = ToUpperAscii(name), e = ToUpperAscii(ext);
    std::size_t at = n.find(e);
    if (at == std::string::npos) return false;
    std::size_t end = at + e.size();
    return end == n.size() || n[end] == '.';
}

// Appends every non-hidden file of `dir` that has `ext`, and recurses into non-hidden subfolders
// when `sub` is set. A folder that cannot be listed adds nothing, and an iteration error ends the
// loop.
void Walk(const fs::path& dir, const std::string& ext, bool sub, std::vector<fs::path>& out) {
    std::error_code ec;
    std::vector<fs::path> dirs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (IsHidden(p)) continue;
        if (it->is_directory(ec)) {
            if (sub) Walk(p, ext, sub, out);
        } else if (NameHasExtension(p.filename().string(), ext)) {
            out.push_back(p);
        }
    }
}

// Only the blank counts as a word border; SearchFile turns tabs into blanks before matching, so
// tabs act as borders too.
bool IsSpace(char c) { return c == ' '; }

void SearchFile(const fs::path& file, const FindInFilesOptions& o, Host& host, int& count) {
    // The file is read whole only to detect its code page from the first chunk, which has the
    // editor loader's chunk size; empty or unreadable files are skipped without a message.
    auto bytes = ReadFileBytes(file);
    if (!bytes || bytes->empty()) return;
    int cp = DetectCodepage(std::string_view(*bytes).substr(0, kSourceChunkSize));
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        host.Error(Text("find.open_error") + file.string());
        return;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Drops the CR of a CR LF line end, so it appears neither in the output nor at the end of
        // a whole-word test.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (cp != -1) {
            // A line that fails to convert is searched as read.
            if (auto u = ConvertToUtf8(line, cp)) line = std::move(*u);
        }
        std::replace(line.begin(), line.end(), '\t', ' ');
        if (!LineMatches(line, o.text, o.matchCase, o.wholeWord)) continue;
        // "path:number: text" is the form ParseOutputLine reads back for the output pane's jump.
        host.Output(OutputList::Find, file.string() + ":" + std::to_string(number) + ": " + line);
        ++count;
    }
}

}  // namespace

const std::vector<std::string>& FileTypeGroupTexts() {
    static const std::vector<std::string> texts = {"*.asm; *c;  *.h;*.inc", "*.map; *.sym;*.lst;*.rst",
                                                   "*.txt; *.noi;*.cdb", "*.*"};
    return texts;
}

std::vector<fs::path> CollectSearchFiles(const fs::path& folder, int group, bool subFolders) {
    std::vector<fs::path> files;
    // An out-of-range group falls back to group 0.
    if (group < 0 || group > 3) group = 0;
    for (const auto& ext : GroupExtensions()[group]) Walk(folder, ext, subFolders, files);
    return files;
}

bool LineMatches(std::string_view line, std::string_view text, bool matchCase, bool wholeWord) {
    std::string l(line), t(text);
    if (!matchCase) {
        l = ToUpperAscii(l);
        t = ToUpperAscii(t);
    }
    // Without matchCase, both sides are upper-cased in ASCII. Only the first occurrence gets the
    // word-border test. For "foo", "x foo y" passes (blanks on both sides) and "x foo,y" fails.
    std::size_t at = l.find(t);
    if (at == std::string::npos) return false;
    if (!wholeWord) return true;
    std::size_t end = at + t.size();
    return (at == 0 || IsSpace(l[at - 1])) && (end == l.size() || IsSpace(l[end]));
}

int FindInFiles(const FindInFilesOptions& o, Host& host) {
    int count = 0;
    for (const auto& file : CollectSearchFiles(o.folder, o.group, o.subFolders)) SearchFile(file, o, host, count);
    if (count > 0) host.Output(OutputList::Find, std::to_string(count) + " occurrence(s) have been found");
    else host.Output(OutputList::Find, "can't find string \"" + o.text + "\".");
    return count;
}

FindHistory ReadFindHistory(const UserProfile& profile) {
    FindHistory h;
    auto read = [&](const char* countKey, const char* fmt, std::vector<std::string>& out) {
        // A stored count above 16 is clamped, and empty values are skipped, so the list can be
        // shorter than the count.
        int n = std::min<int>(profile.GetInt(kHistorySection, countKey, 0), kMaxHistory);
        for (int i = 0; i < n; ++i) {
            std::string v = profile.GetString(kHistorySection, Format(fmt, i));
            if (!v.empty()) out.push_back(v);
        }
    };
    read("Count", "Find%d", h.texts);
    read("FolderCount", "Folder%d", h.folders);
    return h;
}

void WriteFindHistory(UserProfile& profile, const FindHistory& h) {
    auto write = [&](const char* countKey, const char* fmt, const std::vector<std::string>& list) {
        // Stores the count and then one key per entry; the reader looks only at keys below the
        // count.
        profile.SetInt(kHistorySection, countKey, static_cast<long long>(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) profile.SetString(kHistorySection, Format(fmt, int(i)), list[i]);
    };
    write("Count", "Find%d", h.texts);
    write("FolderCount", "Folder%d", h.folders);
}

void MoveToTop(std::vector<std::string>& list, const std::string& entry) {
    // With {"abc", "x"} and entry "ABC", the old "abc" goes, "ABC" comes first, and anything past
    // the 16th entry is dropped.
    std::erase_if(list, [&](const std::string& e) { return EqualsNoCase(e, entry); });
    list.insert(list.begin(), entry);
    if (list.size() > kMaxHistory) list.resize(kMaxHistory);
}

std::optional<FileLine> ParseOutputLine(std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // A first colon at index 0 or 1 is skipped, so in "C:\src\a.c:12: text" the path ends at the
    // colon after "a.c".
    if (colon <= 1) colon = line.find(':', colon + 1);  // a drive letter
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::size_t next = line.find(':', colon + 1);
    if (next == std::string_view::npos) return std::nullopt;
    std::string_view number = line.substr(colon + 1, next - colon - 1);
    while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (number.size() > 9) return std::nullopt;
    return FileLine{std::string(line.substr(0, colon)), std::stoi(std::string(number))};
}

}  // namespace qx
