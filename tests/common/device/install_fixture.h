// A throw-away installation folder (Bin/, Device/, Pats/) for tests of the catalogue, the
// device loader and the settings reader.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "common/protect/protect.h"
#include "tests/common/temp_dir.h"

namespace qx::test {

class InstallFixture {
public:
    const std::filesystem::path& root() const { return dir_.path(); }

    static void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Device/<file>; enciphered when asked.
    void Device(const std::string& file, std::string_view text, bool encipher = false) const {
        WriteFile(root() / "Device" / file, encipher ? EncodeProtectedText(text) : std::string(text));
    }
    void Pattern(const std::string& file, std::string_view bytes) const { WriteFile(root() / "Pats" / file, bytes); }
    // Bin/CHIP.SYS from its plain text (always enciphered).
    void ChipSys(std::string_view text) const { WriteFile(root() / "Bin" / "CHIP.SYS", EncodeProtectedText(text)); }

private:
    TempDir dir_;
};

}  // namespace qx::test
