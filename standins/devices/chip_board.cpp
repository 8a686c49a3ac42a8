// Chip descriptions by identity, and the board's memories.
#include "standins/devices/chip_board.h"

#include "common/catalogue/catalogue.h"
#include "common/host/recording_host.h"

namespace qx::devsim {
namespace {

constexpr uint8_t kIdentityOptionOffset = 0x20;

// Keeps what `bytes` holds up to the blank's size and fills the rest from the blank.
void Fit(std::string& bytes, const std::string& blank) {
    // Starting from a copy of the blank makes the result exactly the blank's length. For example,
    // 4 stored bytes against an 8-byte blank keep those 4 and take the blank's last 4, while 10
    // stored bytes are cut to 8.
    std::string out = blank;
    std::size_t keep = std::min(bytes.size(), blank.size());
    out.replace(0, keep, bytes, 0, keep);
    bytes = std::move(out);
}

// Builds `size` bytes by cycling through `unit`, so an odd size ends partway through the unit:
// unit FF 00 with size 3 gives FF 00 FF. The loop divides by the unit's size, so the unit must not
// be empty.
std::string Repeat(std::string_view unit, std::size_t size) {
    std::string out;
    out.reserve(size);
    while (out.size() < size) out += unit[out.size() % unit.size()];
    return out;
}

}  // namespace

// "auto" is stored without selecting anything, so the current chip stays until Identify matches
// one. A named chip is described, stored under its catalogue name and selected at once. An unknown
// name leaves both the setting and the current chip unchanged.
bool ChipBoard::SetChip(const std::string& name) {
    if (name == "auto") {
        setting_ = name;
        return true;
    }
    const ChipInfo* info = Describe(name);
    if (!info) return false;
    setting_ = info->name;
    Select(info);
    return true;
}

// Each description is built once per name and kept in described_, so the pointers handed out stay
// valid for the board's life. A failed lookup is not kept, so it is tried again on the next call.
const ChipInfo* ChipBoard::Describe(const std::string& name) {
    if (auto it = described_.find(name); it != described_.end()) return it->second.get();
    auto info = std::make_unique<ChipInfo>();
    // Load reports into this recorder, which is then dropped, so problems with a device file are
    // not passed on.
    RecordingHost quiet;
    std::error_code ec;
    // The device file is looked up case-insensitively in the installation's device folder. The
    // error_code overload of fs::exists does not throw, and a filesystem error counts as the file
    // being absent.
    if (!fs::exists(FindCaseInsensitive(DeviceFolder(install_), name + ".dev").value_or(""), ec)) return nullptr;
    if (!info->device.Load(install_, name, quiet)) return nullptr;
    info->name = name;
    // Only bits 0, 1, 6 and 7 of MemType form the class. For example, MemType 0x13 gives class
    // 0x03 and a blank word of 0x0000, while 0x12 gives class 0x02 and 0xFFFF.
    info->memClass = info->device.id.memType & 0xC3;
    info->blankWord = (info->memClass == 0x03 || info->memClass == 0x83 || info->memClass == 0xC3) ? 0x0000 : 0xFFFF;
    // The option-area length is a little-endian value in header bytes 36 and 37, capped at
    // kOptionAreaBytes. Bytes 0x40, 0x00 give 64, and 0x00, 0x01 (256) are cut to 64.
    info->optionBytes = info->device.option.header[36] | (info->device.option.header[37] << 8);
    info->optionBytes = std::min(info->optionBytes, kOptionAreaBytes);
    // Every option word is checked: if several sit at the identity address the last one wins, and
    // if none does identityOption stays 0.
    for (int w = 0; w < info->device.option.optWords; ++w)
        if (info->device.option.addresses[w] == info->device.option.optStart + kIdentityOptionOffset)
            info->identityOption = info->device.option.values[w];
    return (described_[name] = std::move(info)).get();
}

// A fixed setting ignores the identity and reselects that chip, refitting its memories. Under
// auto, the catalogue is scanned once per board and searched in order; the first description whose
// ChipType and ChipNo match and whose MemType matches wins.
const ChipInfo* ChipBoard::Identify(uint8_t memType, uint8_t chipType, uint8_t chipNo) {
    if (setting_ != "auto") {
        Select(Describe(setting_));
        return current_;
    }
    if (!scanned_) {
        catalogue_ = ScanCatalogue(DeviceFolder(install_));
        scanned_ = true;
    }
    for (const std::string& name : catalogue_) {
        const ChipInfo* info = Describe(name);
        if (!info) continue;
        const ChipIdentity& id = info->device.id;
        // MemType matches as stored or raised by 0x10, and the sum wraps in 8 bits: a stored 0xF5
        // also matches a query of 0x05.
        bool mem = memType == id.memType || memType == static_cast<uint8_t>(id.memType + 0x10);
        if (mem && id.chipType == chipType && id.chipNo == chipNo) {
            // Skips the refit when this chip is already current.
            if (info != current_) Select(info);
            return current_;
        }
    }
    // With no match, the current chip stays as it was.
    return nullptr;
}

// Program words and the option area repeat the blank word, low byte first. EEPROM cells are FF 00
// whatever the class, and the password area is all 0xFF. Negative sizes in a description count as
// zero.
ChipMemories ChipBoard::Blank(const ChipInfo& info) const {
    ChipMemories m;
    std::string word = {static_cast<char>(info.blankWord & 0xFF), static_cast<char>(info.blankWord >> 8)};
    // Two bytes per word: a 1024-word ROM gives 2048 bytes.
    m.program = Repeat(word, 2 * static_cast<std::size_t>(std::max(info.device.rom.size, 0)));
    m.eeprom = Repeat(std::string_view("\xFF\x00", 2), 2 * static_cast<std::size_t>(std::max(info.device.eeprom.size, 0)));
    m.options = Repeat(word, kOptionAreaBytes);
    m.password = Repeat("\xFF", kPasswordAreaBytes);
    return m;
}

// Both memory sets of the chip's slot are cut or padded to the description, keeping any content
// already stored. The slot is created empty on first use and so starts fully blank. Later code can
// then index the memories by the description's sizes.
void ChipBoard::Select(const ChipInfo* info) {
    current_ = info;
    if (!info) return;
    BoardSlot& s = slots_[info->name];
    ChipMemories blank = Blank(*info);
    for (ChipMemories* m : {&s.chip, &s.emulator}) {
        Fit(m->program, blank.program);
        Fit(m->eeprom, blank.eeprom);
        Fit(m->options, blank.options);
        Fit(m->password, blank.password);
    }
}

BoardSlot& ChipBoard::slot() {
    static BoardSlot none;
    // With no chip current, a shared static slot is emptied on every call, so anything written to
    // it is lost at the next call.
    if (!current_) return none = {};
    return slots_[current_->name];
}

// Only the chip's own memories are erased; the emulator's copy is kept.
void ChipBoard::EraseChip() {
    if (!current_) return;
    slot().chip = Blank(*current_);
    // A class-3 chip has one set of memories, which programming and download both reach.
    if (current_->memClass == 3) slot().emulator = Blank(*current_);
}

// Each slot writes eight keys of the form slot.NAME.chip.FIELD or slot.NAME.emu.FIELD.
// board.current is empty when no chip is current.
void ChipBoard::Save(StateBlob& blob) const {
    blob["board.current"] = current_ ? current_->name : "";
    for (const auto& [name, s] : slots_) {
        const std::pair<const char*, const ChipMemories*> sets[] = {{"chip", &s.chip}, {"emu", &s.emulator}};
        for (const auto& [which, m] : sets) {
            std::string prefix = "slot." + name + "." + which + ".";
            blob[prefix + "program"] = m->program;
            blob[prefix + "eeprom"] = m->eeprom;
            blob[prefix + "options"] = m->options;
            blob[prefix + "password"] = m->password;
        }
    }
}

void ChipBoard::Load(const StateBlob& blob) {
    for (const auto& [key, bytes] : blob) {
        if (key.rfind("slot.", 0) != 0) continue;
        std::size_t dot3 = key.rfind('.'), dot2 = key.rfind('.', dot3 - 1);
        // Skips keys with an empty name between "slot." and the set.
        if (dot2 <= 5) continue;
        std::string name = key.substr(5, dot2 - 5), which = key.substr(dot2 + 1, dot3 - dot2 - 1);
        std::string field = key.substr(dot3 + 1);
        ChipMemories& m = which == "chip" ? slots_[name].chip : slots_[name].emulator;
        if (field == "program") m.program = bytes;
        if (field == "eeprom") m.eeprom = bytes;
        if (field == "options") m.options = bytes;
        if (field == "password") m.password = bytes;
    }
    // The configuration says which chip sits on the board; with "auto" the last one identified.
    if (setting_ != "auto") Select(Describe(setting_));
    else if (auto it = blob.find("board.current"); it != blob.end() && !it->second.empty()) Select(Describe(it->second));
}

}  // namespace qx::devsim
