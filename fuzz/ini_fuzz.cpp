// Arbitrary bytes as INI text: parsing and every lookup must stay in bounds, and the text a
// document gives back must parse to the same sections.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/ini/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qx::IniDocument doc = qx::IniDocument::Parse(text);
    for (const std::string& section : doc.SectionNames()) {
        for (const std::string& key : doc.KeysOf(section)) {
            (void)doc.GetString(section, key, "default");
            (void)doc.GetInt(section, key, -1);
            (void)doc.GetRaw(section, key);
        }
        (void)doc.HasKey(section, "General");
    }
    // Lookups with names taken from the input itself.
    std::string_view probe = text.substr(0, size / 2);
    (void)doc.GetString(probe, text.substr(size / 2));
    (void)qx::ParseProfileNumber(text);
    if (qx::IniDocument::Parse(doc.ToText()).SectionNames() != doc.SectionNames()) __builtin_trap();
    return 0;
}
