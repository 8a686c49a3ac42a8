// The bilingual string table: every user-visible text in English and Chinese (UTF-8),
// chosen once at start-up.
// Keys: "ide.<id>" and "tr.<id>" for texts the IDE and Translator resources number,
// and short dotted names ("device.not_found") for texts that carry no number.
// The table is assembled from every fragment common/text/texts_<area>.inc (one per subsystem),
// each a list of QX_TEXT("key", "English", "中文") lines.
// Text() of an unknown key returns "<?key?>" so a missing text shows up at once in tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx {

enum class Language { English = 1033, Chinese = 2052 };

void SetLanguage(Language lang);
Language CurrentLanguage();

// The start-up rule: 0 -> Chinese, 1 -> English, anything else follows the locale
// (Chinese when the locale name starts with "zh", English otherwise). An empty locale name
// means: look at LC_ALL, LC_MESSAGES and LANG.
Language ChooseLanguage(int systemLangId, std::string_view localeName = "");

const std::string& Text(std::string_view key);
const std::string& Text(std::string_view key, Language lang);
bool HasText(std::string_view key);

// printf-style formatting of a text of the table (the texts carry printf formats).
std::string TextF(const char* key, ...);
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

struct TextEntry {
    const char* key;
    const char* en;
    const char* zh;
};
// Every entry of the table, in fragment order (for tests: no duplicates, no empty texts).
const std::vector<TextEntry>& AllTexts();

}  // namespace qx
