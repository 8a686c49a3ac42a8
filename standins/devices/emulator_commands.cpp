// The emulator's commands: request layouts in, reply layouts out. Malformed requests get an
// error status where the command has one and no reply where it has none.
#include <algorithm>

#include "standins/devices/emulator_device.h"

namespace qx::devsim {
namespace {

// Largest number of data bytes a write, read or pattern request may carry.
constexpr std::size_t kChunkMax = 32;
constexpr uint8_t kStatusOk = 0;
constexpr uint8_t kStatusFailed = 1;       // a write the chip did not take
constexpr uint8_t kStatusMalformed = 2;    // a request that does not parse
constexpr uint8_t kStatusNoChip = 0xFF;    // no chip or bad contact
constexpr uint8_t kIdentifyFailed = 2;     // a chip that is not the one asked for
constexpr std::size_t kVersionReply = 20;
constexpr std::size_t kChipIdReply = 8;

// Out-of-range bytes read as 0, so Word on a short request gives a partial value without
// overrunning. Callers still check the size before they trust a field.
uint8_t Byte(std::string_view s, std::size_t i) { return i < s.size() ? static_cast<uint8_t>(s[i]) : 0; }
uint16_t Word(std::string_view s, std::size_t i) { return static_cast<uint16_t>(Byte(s, i) | Byte(s, i + 1) << 8); }
std::string One(uint8_t b) { return std::string(1, static_cast<char>(b)); }

std::string Identity(uint8_t status, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return {static_cast<char>(status), static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
            static_cast<char>(b3)};
}

}  // namespace

EmulatorDevice::Reply EmulatorDevice::WriteMemory(std::string_view req) {
    // Worked out before validation so that even a malformed reply reports it; a sent value of
    // 0xFFFF wraps to address 0.
    uint32_t address = (Word(req, 1) + 1u) & 0xFFFF;  // the request carries address - 1
    std::size_t n = Byte(req, 3);
    Failure f;
    std::string_view data;
    // Layout: command, address - 1 (little-endian), count n, then n data bytes.
    if (req.size() < 4 || n > kChunkMax || req.size() < 4 + n) {
        f = {kStatusMalformed, static_cast<uint16_t>(address), 0xFFFF};
    } else {
        data = req.substr(4, n);
        // The counter advances on every well-formed write since ConnectChip reset it. When it
        // equals badStatusChunk_, the write is not done and is reported as failed, with the chip's
        // current word at the address.
        if (writesSinceConnect_++ == badStatusChunk_) {
            f = {kStatusFailed, static_cast<uint16_t>(address), static_cast<uint16_t>(Word(ReadBlock(address, 2), 0))};
            // A failure reply must show a difference, so a chip word equal to the data has its low
            // byte flipped.
            if (f.chip == static_cast<uint16_t>(Word(data, 0))) f.chip ^= 0x00FF;  // the chip holds something else
        } else {
            f = WriteBlock(address, data);
        }
    }
    // The short reply is the status byte alone.
    if (!longReply_) return One(f.status);
    // The long reply is seven bytes: status, buffer word, chip word and address, each
    // little-endian. On success these are the first data word, the chip's word at the address
    // after the write, and the address. On failure they come from the failing offset. A malformed
    // request has no data, so its buffer word reads as 0.
    uint16_t buf = Word(data, f.status ? f.address - address : 0);
    uint16_t chip = f.status ? f.chip : Word(ReadBlock(address, 2), 0);
    uint16_t at = f.status ? f.address : static_cast<uint16_t>(address);
    return std::string{static_cast<char>(f.status), static_cast<char>(buf), static_cast<char>(buf >> 8),
                       static_cast<char>(chip), static_cast<char>(chip >> 8), static_cast<char>(at),
                       static_cast<char>(at >> 8)};
}

EmulatorDevice::Reply EmulatorDevice::ReadMemory(std::string_view req) {
    std::size_t n = Byte(req, 3);
    // A malformed request, or one whose count does not fit an input report less one byte, gets no
    // reply. The address is used as sent, without the +1 of WriteMemory.
    if (req.size() < 4 || n > kChunkMax || n > identity().inputLength - 1) return std::nullopt;
    return ReadBlock(Word(req, 1), n);
}

EmulatorDevice::Reply EmulatorDevice::QueryStatus(std::string_view) {
    return PcReply(ReportedPc());
}

EmulatorDevice::Reply EmulatorDevice::Run(std::string_view) {
    StartRunning(-1);
    return One(kStatusOk);
}

EmulatorDevice::Reply EmulatorDevice::Halt(std::string_view) {
    running_ = false;
    return One(kStatusOk);
}

EmulatorDevice::Reply EmulatorDevice::StepInto(std::string_view) {
    running_ = false;
    // Without a current chip nothing runs and the unchanged PC is reported.
    if (board_.current()) core_->Step();
    return PcReply(ReportedPc());
}

EmulatorDevice::Reply EmulatorDevice::StepOver(std::string_view) {
    running_ = false;
    if (!board_.current()) return PcReply(ReportedPc());
    if (!core_->AtCall()) {
        core_->Step();
        return PcReply(ReportedPc());
    }
    uint64_t executed = 0;
    // Run stops once the depth drops below the target, so depth d before the call stops when the
    // return brings it back to d. If the budget runs out, the device keeps running toward the same
    // depth; a breakpoint or runaway just reports PC.
    int returnDepth = core_->callDepth() + 1;  // back at this depth once the call returns
    if (core_->Run(stepBudget_, returnDepth, executed) == CoreStop::Budget) StartRunning(returnDepth);
    return PcReply(ReportedPc());
}

EmulatorDevice::Reply EmulatorDevice::StepOut(std::string_view) {
    running_ = false;
    if (!board_.current()) return One(kStatusOk);
    uint64_t executed = 0;
    int depth = core_->callDepth();
    // Stops after the return that leaves the current routine. Unlike the step commands, the reply
    // is only a status byte, not the PC.
    if (core_->Run(stepBudget_, depth, executed) == CoreStop::Budget) StartRunning(depth);
    return One(kStatusOk);
}

EmulatorDevice::Reply EmulatorDevice::Reset(std::string_view) {
    running_ = false;
    core_->Reset();
    // Reset also zeroes the stopwatch base, besides resetting the core.
    stopwatchBase_ = 0;
    return One(kStatusOk);
}

EmulatorDevice::Reply EmulatorDevice::ConnectChip(std::string_view req) {
    if (req.size() < 5) return Identity(kStatusMalformed, 0, 0, 0, 0);
    if (noChip_ || badContact_) return Identity(kStatusNoChip, 0, 0, 0, 0);
    // Layout: command, memory type, an unread byte, chip type, chip number.
    uint8_t memType = Byte(req, 1), chipType = Byte(req, 3), chipNo = Byte(req, 4);
    const ChipInfo* chip = board_.Identify(memType, chipType, chipNo);
    if (!chip) return Identity(kIdentifyFailed, 0, 0, 0, 0);
    const ChipIdentity& id = chip->device.id;
    // The core is configured and the device marked connected before the match check, so a chip of
    // the wrong identity is still connected. Its real identity is returned with the failure
    // status.
    ConfigureCore();
    connected_ = true;
    writesSinceConnect_ = 0;
    bool memOk = memType == id.memType || memType == static_cast<uint8_t>(id.memType + 0x10);
    if (!memOk || chipType != id.chipType || chipNo != id.chipNo)
        return Identity(kIdentifyFailed, id.memType, chip->identityOption, id.chipType, id.chipNo);
    // Asking with memory type + 0x10 selects programming, except for memory class 3.
    programming_ = chip->memClass != 3 && memType == static_cast<uint8_t>(id.memType + 0x10);
    return Identity(kStatusOk, memType, chip->identityOption, id.chipType, id.chipNo);
}

EmulatorDevice::Reply EmulatorDevice::AbortOperation(std::string_view) {
    running_ = false;
    return One(kStatusOk);
}

EmulatorDevice::Reply EmulatorDevice::EraseChip(std::string_view req) {
    if (req.size() < 3) return One(kStatusMalformed);
    if (noChip_ || badContact_ || !board_.current()) return One(kStatusNoChip);
    board_.EraseChip();
    MarkDirty();
    return One(kStatusOk);
}

EmulatorDevice::Reply EmulatorDevice::SetChipMode(std::string_view req) {
    // A short request replies 0 and leaves the mode unchanged. Otherwise the reply says whether
    // long write replies are on.
    if (req.size() < 3) return One(0);
    wordAddressed_ = Byte(req, 1) == 1;
    return One(longReply_ ? 1 : 0);
}

EmulatorDevice::Reply EmulatorDevice::LoadPattern(std::string_view req) {
    // Layout: command, 0x02, a 32-bit little-endian offset, a 16-bit count, then the data.
    uint32_t offset = Word(req, 2) | static_cast<uint32_t>(Word(req, 4)) << 16;
    std::size_t n = Word(req, 6);
    if (req.size() < 8 || Byte(req, 1) != 0x02 || n > kChunkMax || req.size() < 8 + n) return One(kStatusMalformed);
    // Offset 0 with count 0 clears the pattern; this is checked before the offset range.
    if (offset == 0 && n == 0) {
        pattern_.clear();
        return One(kStatusOk);
    }
    if (offset > 0xFFFF) return One(kStatusMalformed);
    // Gaps are filled with 0xFF: offset 0x40 with 4 bytes on an empty pattern makes 0x44 bytes, of
    // which the first 0x40 are 0xFF.
    if (pattern_.size() < offset + n) pattern_.resize(offset + n, '\xFF');
    pattern_.replace(offset, n, req.substr(8, n));
    return One(kStatusOk);
}

EmulatorDevice::Reply EmulatorDevice::GetFirmwareVersion(std::string_view req) {
    std::string reply(kVersionReply, '\0');
    // A request with 0x05 in byte 1 gets that byte echoed at index 1 and the text from index 2.
    // The copy stops one byte short of the end, so the last byte stays 0: up to 18 characters at
    // index 1, 17 at index 2.
    std::size_t at = Byte(req, 1) == 0x05 ? 2 : 1;
    if (at == 2) reply[1] = 0x05;
    reply.replace(at, std::min(firmware_.size(), kVersionReply - at - 1), firmware_, 0, kVersionReply - at - 1);
    return reply;
}

EmulatorDevice::Reply EmulatorDevice::GetChipId(std::string_view req) {
    std::string reply(kChipIdReply, '\0');
    // Identification uses the same three request bytes as ConnectChip. Byte 0 is 0 on success and
    // 0xFF otherwise, and the chip id goes little-endian into bytes 2 and 3.
    const ChipInfo* chip = req.size() >= 5 && !noChip_ && !badContact_
                               ? board_.Identify(Byte(req, 1), Byte(req, 3), Byte(req, 4))
                               : nullptr;
    if (!chip) {
        reply[0] = static_cast<char>(kStatusNoChip);
        return reply;
    }
    reply[2] = static_cast<char>(chip->device.id.chipId & 0xFF);
    reply[3] = static_cast<char>(chip->device.id.chipId >> 8);
    return reply;
}

// 0x47 00: the end of programming. 0xDE sub 04 lo hi: a check of the programmed chip between
// two supply levels (millivolts). Neither is answered; both are kept in the device state.
EmulatorDevice::Reply EmulatorDevice::PostProgramming(std::string_view req) {
    // substr keeps at most the first two bytes and takes fewer from a shorter request.
    KeepPost(req.substr(0, 2));
    return std::nullopt;
}

EmulatorDevice::Reply EmulatorDevice::PostProgrammingCheck(std::string_view req) {
    // Keeps the command, the sub-command and the two supply levels, up to seven bytes.
    KeepPost(req.substr(0, 7));
    return std::nullopt;
}

void EmulatorDevice::KeepPost(std::string_view payload) {
    constexpr std::size_t kKept = 16;
    postPayloads_.emplace_back(payload);
    // Only the last 16 payloads are kept, the oldest dropped first, and each call marks the device
    // state dirty.
    if (postPayloads_.size() > kKept) postPayloads_.erase(postPayloads_.begin());
    MarkDirty();
}

}  // namespace qx::devsim
