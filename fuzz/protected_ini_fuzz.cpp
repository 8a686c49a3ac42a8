// Arbitrary bytes as an enciphered (or plain) device file and as CHIP.SYS: decoding and parsing
// must never crash, and what we encode must decode back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/protect/protect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (auto kind : {qx::ProtectedKind::DeviceFile, qx::ProtectedKind::SettingsFile}) {
        qx::ProtectedIni ini = qx::ParseProtectedIni(bytes, kind);
        for (const std::string& section : ini.ini.SectionNames())
            for (const std::string& key : ini.ini.KeysOf(section)) (void)ini.ini.GetInt(section, key, 0);
    }
    std::string plain = qx::DecodeProtectedText(bytes);
    if (qx::DecodeProtectedText(qx::EncodeProtectedText(plain)) != plain) __builtin_trap();
    auto zip = qx::UnsealBytes(bytes);
    if (zip && qx::SealBytes(*zip) != bytes) __builtin_trap();
    return 0;
}
