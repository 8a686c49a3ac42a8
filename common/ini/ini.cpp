/*
 * Holds an INI text as its lines and answers lookups through an index built on demand, so
 * unchanged lines, comments and spacing come back out as they were. Section and key names compare
 * case-insensitively after trimming, and the first of duplicate sections or keys wins. The section
 * map is built on the first lookup and each section's key map on the first use of that section.
 * Every edit clears indexed_, so the next lookup rebuilds everything, and pointers taken from
 * FindSection or FindKey must not be held across an edit. ToText joins the lines with the ending
 * Parse detected, and Save writes that text through WriteFileAtomic.
 */
#include "common/ini/ini.h"

#include <algorithm>
#include <cctype>

#include "common/platform/files.h"
#include "common/platform/text_lines.h"

namespace qx {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Strips spaces and tabs from both ends, but a carriage return only from the end.
std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// "[name]" -> name; anything else -> nullopt.
std::optional<std::string_view> SectionHeader(std::string_view line) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    std::size_t close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

// Removes one pair of matching quotes after trimming and keeps the spaces inside them; mismatched
// quotes stay in the value.
std::string UnquoteValue(std::string_view v) {
    v = Trim(v);
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

}  // namespace

// Reads an optional sign, an optional 0x prefix and the digits up to the first other character:
// "12ab" gives 12, "-0x10" gives -16, and "0x" or "ab" gives nullopt.
std::optional<long long> ParseProfileNumber(std::string_view text) {
    std::string_view t = Trim(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    unsigned long long value = 0;
    std::size_t digits = 0;
    for (char c : t) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else break;
        value = value * base + d;  // wraps like the 32-bit original on absurd input
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    long long v = static_cast<long long>(value);
    return negative ? -v : v;
}

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    std::size_t crlf = text.find("\r\n");
    std::size_t lf = text.find('\n');
    // The ending is CRLF only when the first LF follows a CR, or when there is no LF at all:
    // "a\r\nb\n" keeps CRLF, while "a\nb\r\n" takes LF.
    doc.eol_ = (lf != std::string_view::npos && crlf != std::string_view::npos && crlf + 1 == lf) ? "\r\n" : "\n";
    if (lf == std::string_view::npos) doc.eol_ = "\r\n";
    for (std::string_view line : SplitLineViews(text)) doc.lines_.emplace_back(line);
    return doc;
}

Result<IniDocument> IniDocument::Load(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) return bytes.error();
    return Parse(*bytes);
}

// A section ends at the next header line or at the end of the text. A duplicate header still ends
// the section before it, but the lines under the duplicate belong to no section, so their keys are
// never found.
void IniDocument::Reindex() const {
    sections_.clear();
    SectionIndex* previous = nullptr;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] != '[') continue;
        auto name = SectionHeader(line);
        if (!name) continue;
        if (previous) previous->end = i;
        previous = nullptr;
        // Later duplicates of a section are skipped, as the private-profile functions do.
        auto [it, inserted] = sections_.try_emplace(Lower(*name), SectionIndex{i, lines_.size(), 0, false, {}});
        if (inserted) previous = &it->second;
    }
    indexed_ = true;
}

// lastLine becomes the last non-blank line, comments included, so SetString inserts new keys
// before trailing blank lines. Lines without '=' are not keys, and of repeated keys the first
// wins.
void IniDocument::IndexKeys(SectionIndex& s) const {
    s.lastLine = s.header;
    for (std::size_t i = s.header + 1; i < s.end; ++i) {
        const std::string& line = lines_[i];
        std::string_view t = Trim(line);
        if (t.empty()) continue;
        s.lastLine = i;
        if (t.front() == ';') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        s.keys.try_emplace(Lower(Trim(std::string_view(line).substr(0, eq))), KeyPos{i, eq});
    }
    s.keysBuilt = true;
}

// Reindex and IndexKeys are const yet fill the index, so lookups on a const document build it too.
const IniDocument::SectionIndex* IniDocument::FindSection(std::string_view section) const {
    if (!indexed_) Reindex();
    auto it = sections_.find(Lower(Trim(section)));
    if (it == sections_.end()) return nullptr;
    if (!it->second.keysBuilt) IndexKeys(it->second);
    return &it->second;
}

const IniDocument::KeyPos* IniDocument::FindKey(std::string_view section, std::string_view key) const {
    const SectionIndex* s = FindSection(section);
    if (!s) return nullptr;
    auto it = s->keys.find(Lower(Trim(key)));
    return it == s->keys.end() ? nullptr : &it->second;
}

std::optional<std::string> IniDocument::GetRaw(std::string_view section, std::string_view key) const {
    const KeyPos* k = FindKey(section, key);
    if (!k) return std::nullopt;
    // The value is everything after the first '=': "a=b=c" gives b=c.
    return UnquoteValue(std::string_view(lines_[k->line]).substr(k->eq + 1));
}

std::string IniDocument::GetString(std::string_view section, std::string_view key,
                                   std::string_view def) const {
    std::string v = GetRaw(section, key).value_or(std::string(def));
    if (v.size() > kIniValueMax) v.resize(kIniValueMax);
    return v;
}

// A missing or blank value gives def, but an unreadable one gives 0. The number passes through
// unsigned int, so 0xFFFFFFFF comes back as -1 with a 32-bit int.
int IniDocument::GetInt(std::string_view section, std::string_view key, int def) const {
    auto raw = GetRaw(section, key);
    if (!raw || Trim(*raw).empty()) return def;
    std::string v = raw->substr(0, std::min(raw->size(), kIniValueMax));
    auto n = ParseProfileNumber(v);
    return n ? static_cast<int>(static_cast<unsigned int>(*n)) : 0;
}

bool IniDocument::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniDocument::HasKey(std::string_view section, std::string_view key) const {
    return FindKey(section, key) != nullptr;
}

// Sorting by header line returns the names in file order, spelled as they appear in the file.
std::vector<std::string> IniDocument::SectionNames() const {
    if (!indexed_) Reindex();
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const auto& [lower, s] : sections_)
        found.emplace_back(s.header, std::string(*SectionHeader(lines_[s.header])));
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

std::vector<std::string> IniDocument::KeysOf(std::string_view section) const {
    const SectionIndex* s = FindSection(section);
    std::vector<std::pair<std::size_t, std::string>> found;
    if (s)
        for (const auto& [lower, k] : s->keys)
            found.emplace_back(k.line, std::string(Trim(std::string_view(lines_[k.line]).substr(0, k.eq))));
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

// An existing key keeps its spelling and everything before '=', and only the value after it is
// replaced. A new key goes after the section's last non-blank line. A new section is appended,
// after a blank line unless the text already ends in one.
void IniDocument::SetString(std::string_view section, std::string_view key, std::string_view value) {
    if (const KeyPos* k = FindKey(section, key)) {
        std::string& line = lines_[k->line];
        line = line.substr(0, k->eq + 1) + std::string(value);
    } else if (const SectionIndex* s = FindSection(section)) {
        lines_.insert(lines_.begin() + static_cast<long>(s->lastLine + 1),
                      std::string(key) + "=" + std::string(value));
    } else {
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(std::string(key) + "=" + std::string(value));
    }
    indexed_ = false;
}

void IniDocument::SetInt(std::string_view section, std::string_view key, long long value) {
    SetString(section, key, std::to_string(value));
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    if (const KeyPos* k = FindKey(section, key)) {
        lines_.erase(lines_.begin() + static_cast<long>(k->line));
        indexed_ = false;
    }
}

// Only the first section of that name and the lines under it go; a duplicate section further on
// stays.
void IniDocument::DeleteSection(std::string_view section) {
    const SectionIndex* s = FindSection(section);
    if (!s) return;
    std::size_t end = s->header + 1;
    while (end < lines_.size() && !SectionHeader(lines_[end])) ++end;
    lines_.erase(lines_.begin() + static_cast<long>(s->header), lines_.begin() + static_cast<long>(end));
    indexed_ = false;
}

std::string IniDocument::ToText() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        out += eol_;
    }
    return out;
}

Status IniDocument::Save(const std::string& path) const { return WriteFileAtomic(path, ToText()); }

}  // namespace qx
