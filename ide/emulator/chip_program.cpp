// Download (into the emulator, for debugging) and programming (into the chip): the program
// image with at most 8 writes unanswered, the EEPROM initialisation, the option area with the
// password, then the breakpoints and a reset (download) or the post-programming payloads.
#include <algorithm>
#include <array>

#include "common/text/text.h"
#include "ide/emulator/chip_chunks.h"
#include "ide/emulator/chip_operations.h"

namespace qx {

using namespace chipops;

namespace {

constexpr uint32_t kOptionSpan = 0x20;          // option words written: less than this above the start
constexpr uint32_t kEepromInitOption = 0x21;    // option start + 0x21: EEPROM initialisation
constexpr uint32_t kIdentityOption = 0x20;      // option start + 0x20: chip kind
constexpr uint32_t kSupplyCheckOption = 0x22;   // option start + 0x22, bit 7: third payload
constexpr uint32_t kBit7Option = 0x8003;
constexpr std::size_t kOptionLengthAt = 36;     // bytes 36-37 of OPTION_Val: the option-area length
constexpr uint8_t kCmdWriteMemory = 0x02;

const std::vector<uint8_t> kEndOfProgramming = {0x47, 0x00};
const std::vector<uint8_t> kSupplyCheck = {0xDE, 0x80, 0x04, 0x00, 0x00, 0xF4, 0x01};
const std::vector<uint8_t> kSupplyCheck30 = {0xDE, 0x81, 0x04, 0xB8, 0x0B, 0xAC, 0x0D};
const std::vector<uint8_t> kSupplyCheckPB = {0xDE, 0x82, 0x04, 0x68, 0x10, 0x50, 0x14};

// The password bytes written into the chip: Pass_NEW's text (cut or padded with NULs to the
// password size), or 0xFF bytes when Pass_NEW is empty.
std::vector<uint8_t> NewPasswordBytes(const PasswordInfo& password) {
    std::vector<uint8_t> bytes(password.passWDSize, password.passNew.empty() ? 0xFF : 0x00);
    std::copy_n(password.passNew.begin(), std::min(bytes.size(), password.passNew.size()), bytes.begin());
    return bytes;
}

bool InOptionSpan(uint32_t address, uint32_t start) { return address >= start && address - start < kOptionSpan; }

}  // namespace

uint16_t UnsentChunkAddress(std::size_t chunk) { return static_cast<uint16_t>(kEmuChunk * chunk - 1); }

// The failure texts of the operation that writes.
struct ChipOperations::WriteTexts {
    const char* failed;          // after a write that failed or was refused
    const char* passwordFailed;  // after a failed password write
};

bool ChipOperations::Download(const std::vector<uint8_t>& image, const std::vector<_BREAKPOINT>& breakpoints) {
    if (!FirmwareGate()) return false;
    if (updateCheck) updateCheck();
    host_.ProgressRange(0, static_cast<int>(Chunks(image.size())));
    ProgressReset reset{host_};
    if (!LoadProgram(Target::Download, image) || !SetBreakpoints(breakpoints)) return false;
    Progress(0);
    // Debugging starts once the target has been reset.
    if (emu_.Reset() != 0) return false;
    emu_.SetState(DebugState::Debug);
    return true;
}

bool ChipOperations::Program(const std::vector<uint8_t>& image) {
    host_.ClearOutput(OutputList::Build);
    Print(Text("chipops.program_start"));
    if (!FirmwareGate()) return false;
    host_.ProgressRange(0, static_cast<int>(Chunks(image.size())));
    ProgressReset reset{host_};
    if (!LoadProgram(Target::Program, image)) return false;
    Print(TextF("chipops.program_ok", static_cast<int>(image.size() / 2)));
    emu_.SetState(DebugState::Edit);
    return true;
}

bool ChipOperations::LoadProgram(Target target, const std::vector<uint8_t>& image) {
    const bool download = target == Target::Download;
    const WriteTexts texts = download ? WriteTexts{"chipops.download_failed", "chipops.download_failed"}
                                      : WriteTexts{"chipops.program_failure", "chipops.program_failed"};
    ChipIdentityReply reply;
    int result = PrepareChip(download ? IdentityUse::Emulator : IdentityUse::ChipCheck, reply);
    if (result == kConnectBadPassword) return false;
    if (result != 0) {
        if (result != kEmuFailed && result != kConnectNoChip) PrintIdentity(reply);
        IdentityFailureBox(result);
        Print(Text(download ? "chipops.download_failed_identity" : "chipops.program_failed_identity"));
        return false;
    }
    // An emulator that cannot be reached is handled as a failed opening below.
    if (device_.password.passWDEn == 1 && CheckPasswordArea(false) == kConnectBadPassword) {
        ErrorBox(Text(download ? "chipops.download_password" : "chipops.program_password"));
        return false;
    }
    Print(Text("chipops.download_start"));
    if (emu_.Open() != 0) {
        if (!download) ErrorBox(Text("chipops.download_error3"));
        return false;
    }
    bool ok = WriteCode(target, image, texts) && WriteEeprom(texts) && WriteOptionArea(target, texts);
    if (ok && !download && !SendPostProgramming()) {
        Print(Text(texts.failed));
        ok = false;
    }
    emu_.Close();
    return ok;
}

bool ChipOperations::WriteCode(Target target, const std::vector<uint8_t>& image, const WriteTexts& texts) {
    const Addressing mode = ModeOf(device_);
    const uint32_t start =
        target == Target::Download ? ProgramAddress(device_, static_cast<uint32_t>(device_.rom.start)) : 0;
    WriteFailure failure;
    int rc = emu_.WritePipelined(start, image.data(), image.size(), mode, &failure,
                                 [&](std::size_t k) { Progress(static_cast<int>(k)); });
    if (rc == 0) return true;
    if (failure.replyLength == 0) {  // the chunk could not be sent
        uint16_t before = UnsentChunkAddress(failure.chunk);
        Print(TextF("chipops.addr_send", before >> 8, before & 0xFF));
    } else {
        std::size_t at = failure.chunk * kEmuChunk;
        PrintWriteFailure(rc, ChunkAddress(start, failure.chunk, mode), image.data() + at,
                          std::min(kEmuChunk, image.size() - at), failure);
    }
    Print(Text(texts.failed));
    return false;
}

bool ChipOperations::WriteEeprom(const WriteTexts& texts) {
    const uint32_t optStart = static_cast<uint32_t>(device_.option.optStart);
    if (device_.eeprom.size <= 0 || OptionValueAt(device_, optStart + kEepromInitOption) == 0) return true;
    std::vector<uint8_t> cells(2 * static_cast<std::size_t>(device_.eeprom.size));
    for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = 0xFF;  // words of 0x00FF
    return WriteBytes(2 * static_cast<uint32_t>(device_.eeprom.start), cells, texts.failed);
}

std::vector<OptionByte> ProgrammedOptionBytes(const CDevice& device, bool programming) {
    auto place = [&](uint32_t address) { return programming ? ProgrammingOptionAddress(address) : address; };
    const uint32_t start = place(static_cast<uint32_t>(device.option.optStart));
    const uint8_t memClass = MemoryTypeClass(device);
    std::vector<OptionByte> bytes;
    if (device.password.passWDEn != 0 && memClass == 3) {
        std::vector<uint8_t> area = Class3OptionArea(device);
        for (std::size_t i = 0; i < area.size(); ++i) bytes.push_back({start + static_cast<uint32_t>(i), area[i]});
        return bytes;
    }
    for (int w = 0; w < device.option.optWords && w < kMaxOptionWords; ++w) {
        uint32_t address = place(device.option.addresses[w]);
        if (!InOptionSpan(address, start)) continue;
        uint8_t value = device.option.values[w];
        if (device.option.addresses[w] == kBit7Option && (memClass == 1 || memClass == 4))
            value = programming ? value & 0x7F : value | 0x80;
        bytes.push_back({address, value});
    }
    return bytes;
}

// Class 3 keeps options and password in one area of W bytes: word pairs (0xFF, high byte of the
// blank option word), the option values at their offsets, the password in the last bytes.
std::vector<uint8_t> Class3OptionArea(const CDevice& device) {
    const auto& header = device.option.header;
    std::vector<uint8_t> area(header[kOptionLengthAt] | header[kOptionLengthAt + 1] << 8);
    const int width = std::clamp(device.option.bitWidth, 0, 16);
    const auto high = static_cast<uint8_t>(((1u << width) - 1) >> 8);
    for (std::size_t i = 0; i < area.size(); ++i) area[i] = i % 2 ? high : 0xFF;
    const uint32_t optStart = static_cast<uint32_t>(device.option.optStart);
    for (int w = 0; w < device.option.optWords && w < kMaxOptionWords; ++w) {
        uint32_t address = device.option.addresses[w];
        if (InOptionSpan(address, optStart) && address - optStart < area.size())
            area[address - optStart] = device.option.values[w];
    }
    std::vector<uint8_t> password = NewPasswordBytes(device.password);
    std::size_t n = std::min(password.size(), area.size());
    std::copy_n(password.begin(), n, area.end() - static_cast<std::ptrdiff_t>(n));
    return area;
}

bool ChipOperations::WriteOptionArea(Target target, const WriteTexts& texts) {
    const bool programming = target == Target::Program;
    if (device_.password.passWDEn != 0 && MemoryTypeClass(device_) == 3) {
        uint32_t start = static_cast<uint32_t>(device_.option.optStart);
        return WriteBytes(programming ? ProgrammingOptionAddress(start) : start, Class3OptionArea(device_),
                          texts.passwordFailed);
    }
    for (const OptionByte& b : ProgrammedOptionBytes(device_, programming))
        if (!WriteBytes(b.address, {b.value}, texts.failed)) return false;
    if (device_.password.passWDEn == 0) return true;
    return WriteBytes(kEmuPasswordBase, NewPasswordBytes(device_.password), texts.passwordFailed);
}

// Strictly request/reply writes in 32-byte chunks; a failure prints its reply and `failureKey`.
bool ChipOperations::WriteBytes(uint32_t address, const std::vector<uint8_t>& bytes, const char* failureKey) {
    WriteFailure failure;
    int rc = emu_.WriteMemory(address, bytes.data(), bytes.size(), Addressing::Bytes, &failure);
    if (rc == 0) return true;
    std::size_t at = failure.chunk * kEmuChunk;
    PrintWriteFailure(rc, ChunkAddress(address, failure.chunk, Addressing::Bytes), bytes.data() + at,
                      std::min(kEmuChunk, bytes.size() - at), failure);
    Print(Text(failureKey));
    return false;
}

// The failed chunk's reply is read into the buffer that held its request: bytes the emulator did
// not send (all of them when nothing came back, six with a 1-byte reply) still hold the request.
void ChipOperations::PrintWriteFailure(int rc, uint32_t address, const uint8_t* data, std::size_t n,
                                       const WriteFailure& failure) {
    const uint32_t field = (address - 1) & 0xFFFF;
    std::array<uint8_t, 7> b = {kCmdWriteMemory, static_cast<uint8_t>(field), static_cast<uint8_t>(field >> 8),
                                static_cast<uint8_t>(n), 0, 0, 0};
    std::copy_n(data, std::min<std::size_t>(n, 3), b.begin() + 4);
    const std::size_t received = rc == kEmuFailed ? 0 : std::min(failure.replyLength, b.size());
    std::copy_n(failure.reply.begin(), received, b.begin());
    Print(TextF("chipops.addr_status", b[6], b[5], b[4], b[3], b[2], b[1]));
}

// The end of programming and the supply checks, sent without reading replies.
bool ChipOperations::SendPostProgramming() {
    const uint32_t optStart = static_cast<uint32_t>(device_.option.optStart);
    std::vector<std::vector<uint8_t>> payloads = {kEndOfProgramming, kSupplyCheck};
    if (OptionValueAt(device_, optStart + kSupplyCheckOption) & 0x80) {
        uint8_t kind = OptionValueAt(device_, optStart + kIdentityOption);
        payloads.push_back(kind == '3' || kind == '0'   ? kSupplyCheck30
                           : kind == 'P' || kind == 'B' ? kSupplyCheckPB
                                                        : kSupplyCheck);
    }
    for (const auto& payload : payloads)
        if (emu_.SendNoReply(payload) != 0) return false;
    return true;
}

bool ChipOperations::SetBreakpoints(const std::vector<_BREAKPOINT>& breakpoints) {
    if (emu_.ClearAllBreakpoints() == kEmuFailed) return false;  // "Download code error8!" shown
    for (const _BREAKPOINT& bp : breakpoints)
        if (bp.enabled) emu_.SetBreakpoint(bp.address);  // a disabled one must not stop the program
    return true;
}

}  // namespace qx
