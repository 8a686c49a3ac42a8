/*
 * Turns raw bytes into UTF-8 text lines. ByteOrderMark and the uchardet detector pick a Windows
 * code-page number, and kCodepages maps that number to an iconv converter name for ConvertToUtf8.
 * TextLinesOf and ReadTextLines chain the two: they detect from a leading sample, convert the
 * whole input, and fall back to the unconverted bytes when either step fails.
 */
#include "ide/build/codepage.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cerrno>
#include <memory>

namespace qx {
namespace {

// Detector names, the Windows code page and the converter's name for it.
struct CodepageName {
    // The detector's charset name, matched in any case.
    const char* detected;
    int codepage;
    const char* iconvName;
};

// A code page may appear under more than one detector name. Lookups by number take the first
// matching row, as with the two 936 rows that both convert as GBK.
constexpr CodepageName kCodepages[] = {
    {"ASCII", 20127, "ASCII"},          {"UTF-8", 65001, "UTF-8"},
    {"UTF-16LE", 1200, "UTF-16LE"},     {"UTF-16BE", 1201, "UTF-16BE"},
    {"UTF-32LE", 12000, "UTF-32LE"},    {"UTF-32BE", 12001, "UTF-32BE"},
    {"GB2312", 936, "GBK"},             {"GBK", 936, "GBK"},
    {"GB18030", 54936, "GB18030"},      {"HZ-GB-2312", 52936, "HZ"},
    {"BIG5", 950, "BIG5"},              {"EUC-TW", 51950, "EUC-TW"},
    {"SHIFT_JIS", 932, "SHIFT_JIS"},    {"EUC-JP", 51932, "EUC-JP"},
    {"ISO-2022-JP", 50220, "ISO-2022-JP"}, {"EUC-KR", 51949, "EUC-KR"},
    {"UHC", 949, "CP949"},              {"ISO-2022-KR", 50225, "ISO-2022-KR"},
    {"ISO-2022-CN", 50227, "ISO-2022-CN"}, {"KOI8-R", 20866, "KOI8-R"},
    {"KOI8-U", 21866, "KOI8-U"},        {"IBM855", 855, "IBM855"},
    {"IBM866", 866, "IBM866"},          {"MAC-CYRILLIC", 10007, "MAC-CYRILLIC"},
    {"TIS-620", 874, "CP874"},          {"VISCII", 1258, "VISCII"},
    {"WINDOWS-1250", 1250, "CP1250"},   {"WINDOWS-1251", 1251, "CP1251"},
    {"WINDOWS-1252", 1252, "CP1252"},   {"WINDOWS-1253", 1253, "CP1253"},
    {"WINDOWS-1254", 1254, "CP1254"},   {"WINDOWS-1255", 1255, "CP1255"},
    {"WINDOWS-1256", 1256, "CP1256"},   {"WINDOWS-1257", 1257, "CP1257"},
    {"WINDOWS-1258", 1258, "CP1258"},   {"ISO-8859-1", 28591, "ISO-8859-1"},
    {"ISO-8859-2", 28592, "ISO-8859-2"}, {"ISO-8859-3", 28593, "ISO-8859-3"},
    {"ISO-8859-4", 28594, "ISO-8859-4"}, {"ISO-8859-5", 28595, "ISO-8859-5"},
    {"ISO-8859-6", 28596, "ISO-8859-6"}, {"ISO-8859-7", 28597, "ISO-8859-7"},
    {"ISO-8859-8", 28598, "ISO-8859-8"}, {"ISO-8859-9", 28599, "ISO-8859-9"},
    {"ISO-8859-13", 28603, "ISO-8859-13"}, {"ISO-8859-15", 28605, "ISO-8859-15"},
};

const CodepageName* ByCodepage(int codepage) {
    for (const auto& c : kCodepages)
        if (c.codepage == codepage) return &c;
    return nullptr;
}

// Deleter and closer bind the detector and converter to scope, so each early return releases them.
// IconvCloser is built only after the -1 check, so it never closes a failed handle.
struct DetectorDeleter {
    void operator()(uchardet* d) const { uchardet_delete(d); }
};

struct IconvCloser {
    iconv_t cd;
    ~IconvCloser() { iconv_close(cd); }
};

// A byte-order mark names the encoding for sure (the detector leaves UTF-16 marks alone).
int ByteOrderMark(std::string_view b) {
    // The four-byte UTF-32 marks are tested before the two-byte UTF-16 ones, because the UTF-32LE
    // mark begins with the UTF-16LE mark.
    if (b.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)) return 12000;
    if (b.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) return 12001;
    if (b.substr(0, 2) == "\xFF\xFE") return 1200;
    if (b.substr(0, 2) == "\xFE\xFF") return 1201;
    if (b.substr(0, 3) == "\xEF\xBB\xBF") return 65001;
    return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

int detectCodepage(const char* bytes, std::size_t length) {
    // A null pointer or zero length gives -1, the same result as an unknown encoding.
    if (!bytes || length == 0) return -1;
    if (int bom = ByteOrderMark(std::string_view(bytes, length)); bom != -1) return bom;
    std::unique_ptr<uchardet, DetectorDeleter> detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), bytes, length) != 0) return -1;
    uchardet_data_end(detector.get());
    std::string_view name = uchardet_get_charset(detector.get());
    // A charset name the detector reports but the table lacks also yields -1.
    for (const auto& c : kCodepages)
        if (EqualsNoCase(name, c.detected)) return c.codepage;
    return -1;
}

std::optional<std::string> ConvertToUtf8(std::string_view bytes, int codepage) {
    const CodepageName* cp = ByCodepage(codepage);
    if (!cp) return std::nullopt;
    iconv_t cd = iconv_open("UTF-8", cp->iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    IconvCloser closer{cd};
    std::string out;
    char buf[8192];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // Each pass converts into an 8 KiB buffer and appends what it produced. E2BIG only means the
    // buffer filled, so the loop goes round again with the remaining input.
    while (inLeft > 0) {
        char* o = buf;
        std::size_t oLeft = sizeof buf;
        std::size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<std::size_t>(o - buf));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        // An invalid or cut-off sequence: show a replacement character and go on.
        out += kReplacement;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // A byte-order mark that survives conversion starts the UTF-8 output with these three bytes,
    // so it is removed here.
    if (out.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0) out.erase(0, kUtf8Bom.size());
    return out;
}

std::vector<std::string> TextLinesOf(std::string_view bytes) {
    // Only the first kDetectBytes bytes feed the detector, but the whole input is converted.
    int codepage = detectCodepage(bytes.data(), std::min(bytes.size(), kDetectBytes));
    if (codepage != -1)
        if (auto text = ConvertToUtf8(bytes, codepage)) return SplitLines(*text);
    return SplitLines(bytes);
}

std::optional<std::vector<std::string>> ReadTextLines(const fs::path& path) {
    auto bytes = ReadFileBytes(path);
    // An empty file gives nullopt, not an empty list of lines.
    if (!bytes || bytes->empty()) return std::nullopt;
    return TextLinesOf(*bytes);
}

}  // namespace qx
