// What every chip operation starts with: the pattern upload and the chip identity check, the
// firmware-version gate of download and programming, the password area; and the output and box
// helpers the operations share.
#include <algorithm>
#include <chrono>
#include <thread>

#include "common/platform/text_lines.h"
#include "common/text/text.h"
#include "ide/emulator/chip_operations.h"
#include "ide/emulator/firmware_version.h"

namespace qx {

// Only bits 7, 6, 1 and 0 of the memory type decide the blank word. For example, 0x87 & 0xC3 =
// 0x83 gives 0x0000, while 0x47 & 0xC3 = 0x43 gives 0xFFFF.
uint16_t BlankCheckWord(const CDevice& device) {
    switch (device.id.memType & 0xC3) {
        case 0x03:
        case 0x83:
        case 0xC3: return 0x0000;
        default: return 0xFFFF;
    }
}

uint32_t ProgrammingOptionAddress(uint32_t address) {
    constexpr uint32_t kHighOptions = 0x9000, kLowered = 0x1100;
    // The test is strictly greater, so 0x9000 itself is kept and 0x9010 becomes 0x7F10.
    return address > kHighOptions ? address - kLowered : address;
}

void ChipOperations::Print(const std::string& text) {
    // Each line of a multi-line text becomes its own entry in the Build list.
    for (const std::string& line : SplitLines(text)) host_.Output(OutputList::Build, line);
}

void ChipOperations::ErrorBox(const std::string& text) { host_.Error(text, Text("common.error_caption")); }

void ChipOperations::PlainBox(const std::string& text) {
    host_.MessageBox({text, "", MsgIcon::None, MsgButtons::Ok});
}

void ChipOperations::Wait(int ms) {
    // Without the hook, the calling thread blocks for the whole pause.
    if (pause) pause(ms);
    else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int ChipOperations::PrepareChip(IdentityUse use, ChipIdentityReply& reply) {
    // The pattern: a reset (offset 0, no bytes), then the pattern in 32-byte pieces. A piece the
    // emulator does not take ends the upload; the identity check below then decides.
    if (emu_.LoadPatternBlock(0, nullptr, 0) == 0 && device_.patSize != 0) {
        // The upload runs only if the reset was accepted. A 70-byte pattern, for example, goes out
        // as pieces at offsets 0, 32 and 64 of 32, 32 and 6 bytes.
        for (std::size_t at = 0; at < device_.pattern.size(); at += kEmuChunk) {
            std::size_t n = std::min(kEmuChunk, device_.pattern.size() - at);
            if (emu_.LoadPatternBlock(static_cast<uint32_t>(at), device_.pattern.data() + at, n) != 0) break;
        }
    }
    // The reply is rebuilt from the device and the use before every check, so earlier content
    // never leaks in. Callers read the id bytes from it afterwards.
    reply = ChipIdentityReply{MakeChipIdentity(device_, use)};
    int result = emu_.ConnectChipCheck(reply);
    // Only the password result shows a box here. Other non-zero results are left to the caller,
    // which uses IdentityFailureBox.
    if (result == kConnectBadPassword) ErrorBox(Text("chipops.password_error"));
    return result;
}

void ChipOperations::IdentityFailureBox(int result) {
    if (result == kEmuFailed) {
        // An unreachable emulator gets a plain box with no icon; the two chip failures get error
        // boxes.
        PlainBox(Text("chipops.no_emulator"));
    } else if (result == kConnectNoChip) {
        ErrorBox(Text("chipops.chip_unconnected"));
    } else {
        ErrorBox(TextF("chipops.chip_mismatch", device_.catalogueName.c_str()));
    }
}

void ChipOperations::PrintIdentity(const ChipIdentityReply& reply) {
    Print(TextF("chipops.identity", reply.id[2], reply.id[1], reply.id[3]));
}

// The emulator is opened only for the version query and is closed whatever happened, so the
// operation must open it again. If Open fails, no version is asked for.
bool ChipOperations::FirmwareGate() {
    if (!device_.id.haveVersionCheck2) return true;
    std::string version;
    bool answered = emu_.Open() == 0 && emu_.GetFirmwareVersion(version) == 0;
    emu_.Close();
    if (!answered) {
        PlainBox(Text("ide.10003"));
        return false;
    }
    if (FirmwareVersionLower(version, device_.id.versionCheck2)) {
        PlainBox(Text("ide.10002"));
        return false;
    }
    return true;
}

// The emulator is opened and closed inside this method. With `anyPassword`, a read failure returns
// the read's own code. Otherwise, any byte other than 0xFF, as in {FF, FF, 00, FF}, counts as a
// password. An empty area passes as blank.
int ChipOperations::CheckPasswordArea(bool anyPassword) {
    if (emu_.Open() != 0) return kEmuFailed;
    int rc = 0;
    if (anyPassword) {
        std::vector<uint8_t> area(device_.password.passWDSize);
        rc = emu_.ReadMemory(PasswordAddress(device_), area.data(), area.size());
        if (rc == 0 && !std::all_of(area.begin(), area.end(), [](uint8_t b) { return b == 0xFF; }))
            rc = kConnectBadPassword;
    } else {
        rc = emu_.CheckPassword();
    }
    emu_.Close();
    return rc;
}

}  // namespace qx
