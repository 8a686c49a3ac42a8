/*
 * Builds the bilingual text table and looks texts up in it. The QX_TEXT lines of every fragment
 * that is present expand into one vector of TextEntry, and on the first lookup two key-indexed
 * maps are built from it. The active language is a plain global set by SetLanguage, and Text picks
 * the map by it. TextF and Format share VFormat for printf-style expansion.
 */
#include "common/text/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace qx {
namespace {

// Each fragment line expands to one brace-initialised entry followed by a comma, so the fragments
// can be included one after another inside the initialiser.
#define QX_TEXT(key, en, zh) TextEntry{key, en, zh},
const std::vector<TextEntry> kTable = {
#include "common/text/texts_common.inc"
#if __has_include("common/text/texts_device.inc")
#include "common/text/texts_device.inc"
#endif
#if __has_include("common/text/texts_hid.inc")
#include "common/text/texts_hid.inc"
#endif
#if __has_include("common/text/texts_project.inc")
#include "common/text/texts_project.inc"
#endif
#if __has_include("common/text/texts_build.inc")
#include "common/text/texts_build.inc"
#endif
#if __has_include("common/text/texts_debuginfo.inc")
#include "common/text/texts_debuginfo.inc"
#endif
#if __has_include("common/text/texts_emulator.inc")
#include "common/text/texts_emulator.inc"
#endif
#if __has_include("common/text/texts_shell.inc")
#include "common/text/texts_shell.inc"
#endif
#if __has_include("common/text/texts_config.inc")
#include "common/text/texts_config.inc"
#endif
#if __has_include("common/text/texts_translator.inc")
#include "common/text/texts_translator.inc"
#endif
#if __has_include("common/text/texts_reflash.inc")
#include "common/text/texts_reflash.inc"
#endif
};
#undef QX_TEXT

struct Tables {
    std::map<std::string, std::string, std::less<>> en, zh;
    Tables() {
        for (const auto& e : kTable) {
            // try_emplace keeps the first entry of a duplicated key, so an earlier fragment wins
            // over a later one.
            en.try_emplace(e.key, e.en);
            zh.try_emplace(e.key, e.zh);
        }
    }
};

const Tables& GetTables() {
    // A function-local static builds both maps once, on first use, with thread-safe
    // initialisation.
    static const Tables t;
    return t;
}

Language g_language = Language::English;

std::string VFormat(const char* fmt, va_list ap) {
    va_list copy;
    // The measuring pass consumes a va_list, so it works on a copy and leaves ap for the second
    // pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // On an encoding error the format string itself is returned unexpanded.
    if (n < 0) return fmt;
    // The extra byte holds the terminator that vsnprintf writes, and the resize below cuts it off.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, ap);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

void SetLanguage(Language lang) { g_language = lang; }
Language CurrentLanguage() { return g_language; }

Language ChooseLanguage(int systemLangId, std::string_view localeName) {
    if (systemLangId == 0) return Language::Chinese;
    if (systemLangId == 1) return Language::English;
    std::string locale(localeName);
    if (locale.empty()) {
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) {
                locale = v;
                break;
            }
        }
    }
    // rfind at position 0 tests for a prefix: "zh_CN.UTF-8" gives Chinese, while "en_US" or an
    // empty locale gives English.
    return locale.rfind("zh", 0) == 0 ? Language::Chinese : Language::English;
}

const std::string& Text(std::string_view key, Language lang) {
    const auto& table = lang == Language::Chinese ? GetTables().zh : GetTables().en;
    auto it = table.find(key);
    if (it != table.end()) return it->second;
    // An unknown key gets a stored "<?key?>" string, kept per thread and built once per key, so
    // the returned reference stays valid after the function returns.
    static thread_local std::map<std::string, std::string, std::less<>> missing;
    auto m = missing.find(key);
    if (m == missing.end()) m = missing.emplace(std::string(key), "<?" + std::string(key) + "?>").first;
    return m->second;
}

const std::string& Text(std::string_view key) { return Text(key, g_language); }

// Presence is checked in the English map only; both maps are built from the same keys.
bool HasText(std::string_view key) { return GetTables().en.count(key) != 0; }

std::string TextF(const char* key, ...) {
    va_list ap;
    va_start(ap, key);
    std::string out = VFormat(Text(key).c_str(), ap);
    va_end(ap);
    return out;
}

std::string Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string out = VFormat(fmt, ap);
    va_end(ap);
    return out;
}

const std::vector<TextEntry>& AllTexts() { return kTable; }

}  // namespace qx
