// CEmulator: opening, the exchange of one command, memory transfers and the whole commands.
#include "ide/emulator/cemulator.h"

#include <algorithm>

namespace qx {
namespace {

// Each command code goes in the first byte of its request.
constexpr uint8_t kCmdWriteMemory = 0x02;
constexpr uint8_t kCmdReadMemory = 0x03;
constexpr uint8_t kCmdQueryStatus = 0x04;
constexpr uint8_t kCmdRun = 0x07;
constexpr uint8_t kCmdHalt = 0x08;
constexpr uint8_t kCmdStepInto = 0x09;
constexpr uint8_t kCmdReset = 0x0A;
constexpr uint8_t kCmdConnectChip = 0x0B;
constexpr uint8_t kCmdAbort = 0x0F;
constexpr uint8_t kCmdStepOut = 0x15;
constexpr uint8_t kCmdStepOver = 0x16;
constexpr uint8_t kCmdEraseChip = 0x17;
constexpr uint8_t kCmdSetChipMode = 0x48;
constexpr uint8_t kCmdLoadPattern = 0x80;
constexpr uint8_t kLoadPatternSub = 0x02;
// kPcReply is the reply length of the PC and status commands. kLongWriteReply is the write-status
// length once SetChipMode has turned long replies on.
constexpr std::size_t kPcReply = 6;
constexpr std::size_t kLongWriteReply = 7;
constexpr uint8_t kConnectStatusNoChip = 0xFF;

// Writes the low 16 bits little-endian, so 0x12345 gives 0x45, 0x23 and the higher bits are
// dropped.
void PutWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// p[3] is widened before its 24-bit shift, so a top byte of 0x80 or more does not reach an int's
// sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The request is the command, the 16-bit address - 1, one count byte and then the data, so address
// 0 wraps to 0xFFFF.
std::vector<uint8_t> WriteRequest(uint32_t address, const uint8_t* data, std::size_t n) {
    std::vector<uint8_t> req{kCmdWriteMemory};
    PutWord(req, (address - 1) & 0xFFFF);  // the request carries address - 1
    req.push_back(static_cast<uint8_t>(n));
    req.insert(req.end(), data, data + n);
    return req;
}

std::vector<uint8_t> ReadRequest(uint32_t address, std::size_t n) {
    std::vector<uint8_t> req{kCmdReadMemory};
    PutWord(req, address & 0xFFFF);
    req.push_back(static_cast<uint8_t>(n));
    return req;
}

// Rounds up: a length of 2 * kEmuChunk + 1 gives 3 chunks, and 0 gives none.
std::size_t ChunkCount(std::size_t length) { return length / kEmuChunk + (length % kEmuChunk ? 1 : 0); }

// In Words mode a full chunk advances the address by kEmuChunk / 2, so chunk 2 starts at start +
// kEmuChunk.
uint32_t ChunkAddress(uint32_t start, std::size_t k, Addressing mode) {
    return start + static_cast<uint32_t>(k * (mode == Addressing::Words ? kEmuChunk / 2 : kEmuChunk));
}

}  // namespace

// Opens the device unless the caller already did; closes only what it opened.
class CEmulator::Opening {
public:
    // mine_ is read before Open, and a device that is already open counts as ok without a check.
    explicit Opening(CEmulator& emu) : emu_(emu), mine_(!emu.IsOpen()) {
        ok_ = !mine_ || emu.Open() == 0;
    }
    ~Opening() {
        if (mine_ && ok_) emu_.Close();
    }
    bool ok() const { return ok_; }

private:
    CEmulator& emu_;
    bool mine_;
    bool ok_ = false;
};

CEmulator::CEmulator(HidDeviceTable table, CDevice& device, Host& host)
    : table_(std::move(table)), device_(device), host_(host) {}

CEmulator::~CEmulator() { Close(); }

int CEmulator::Open() {
    if (OpenDevice(table_, current_) != kHidOk) return kEmuFailed;
    current_.readTimeout = current_.writeTimeout = timeoutMs_;
    return 0;
}

void CEmulator::Close() { CloseDevice(current_); }

// Sends one request and, when n > 0, reads n reply bytes.
int CEmulator::Exchange(const std::vector<uint8_t>& request, uint8_t* reply, std::size_t n) {
    // The cache is cleared even when the send then fails.
    if (request.empty() || request[0] != kCmdReadMemory) readAhead_.Clear();  // it may change memory
    if (SendReport(current_, request.data(), request.size()) != kHidOk) return kEmuFailed;
    if (n && ReceiveReport(current_, reply, n) != kHidOk) return kEmuFailed;
    return 0;
}

// longReply is zeroed first, so a failed exchange leaves one-byte write statuses; any nonzero
// reply flag selects the seven-byte form.
int CEmulator::SetChipMode() {
    current_.longReply = 0;
    uint8_t flag = 0;
    std::vector<uint8_t> req{kCmdSetChipMode, device_.id.version,
                             OptionValueAt(device_, kEmuOptionBase + 0x23)};
    if (Exchange(req, &flag, 1) != 0) return kEmuFailed;
    current_.longReply = flag;
    return 0;
}

int CEmulator::ReadMemoryBlock(uint32_t address, uint8_t* buffer, std::size_t n) {
    return ReadBlock(address, buffer, n, true);
}

// A cache hit costs no device traffic; a miss is read directly and is not stored in the cache.
int CEmulator::ReadBlock(uint32_t address, uint8_t* buffer, std::size_t n, bool readAhead) {
    if (n > kEmuChunk) return kEmuFailed;
    if (readAhead && readAhead_.Find(address, buffer, n)) return 0;
    return Exchange(ReadRequest(address, n), buffer, n);
}

// Keeps up to kEmuPipelineDepth requests outstanding and takes their replies in send order,
// caching each reply by its address. With depth 2 and four reads, it sends 0 and 1, receives 0,
// sends 2, receives 1, and so on. A failed send only stops sending for that round; the call fails
// when nothing is outstanding or a receive fails.
int CEmulator::ReadAhead(std::vector<MemoryRange> ranges) {
    std::erase_if(ranges, [&](const MemoryRange& r) { return readAhead_.Holds(r.address, r.length); });
    const std::vector<MemoryRange> reads = PlanReads(std::move(ranges), kEmuChunk);
    std::size_t sent = 0, answered = 0;
    std::array<uint8_t, kEmuChunk> reply{};
    while (answered < reads.size()) {
        for (; sent < reads.size() && sent - answered < kEmuPipelineDepth; ++sent) {
            const auto req = ReadRequest(reads[sent].address, reads[sent].length);
            if (SendReport(current_, req.data(), req.size()) != kHidOk) break;
        }
        const MemoryRange& r = reads[answered];
        if (sent == answered || ReceiveReport(current_, reply.data(), r.length) != kHidOk) {
            readAhead_.Clear();
            Close();  // replies still on the way must not answer later reads: a new opening starts clean
            return kEmuFailed;
        }
        readAhead_.Add(r.address, reply.data(), r.length);
        ++answered;
    }
    return 0;
}

// The status reply is left pending: WriteMemoryBlock reads it at once, and WritePipelined reads it
// later.
int CEmulator::WriteMemoryNoReply(uint32_t address, const uint8_t* data, std::size_t n) {
    if (n > kEmuChunk) return kEmuFailed;
    return Exchange(WriteRequest(address, data, n), nullptr, 0);
}

// Any nonzero first byte is returned as the status, and the whole reply is kept in `failure` when
// one is given. A failed receive gives kEmuFailed and leaves `failure` untouched.
int CEmulator::ReadWriteStatus(WriteFailure* failure) {
    std::array<uint8_t, kLongWriteReply> reply{};
    std::size_t n = current_.longReply ? kLongWriteReply : 1;
    if (ReceiveReport(current_, reply.data(), n) != kHidOk) return kEmuFailed;
    if (reply[0] != 0 && failure) {
        failure->reply = reply;
        failure->replyLength = n;
    }
    return reply[0];
}

int CEmulator::WriteMemoryBlock(uint32_t address, const uint8_t* data, std::size_t n, WriteFailure* failure) {
    if (WriteMemoryNoReply(address, data, n) != 0) return kEmuFailed;
    return ReadWriteStatus(failure);
}

// The last chunk takes what remains of the length, and only Bytes-mode reads may be served from
// the read-ahead cache.
int CEmulator::ReadMemory(uint32_t start, uint8_t* buffer, std::size_t length, Addressing mode) {
    for (std::size_t k = 0; k < ChunkCount(length); ++k) {
        std::size_t n = std::min(kEmuChunk, length - k * kEmuChunk);
        if (ReadBlock(ChunkAddress(start, k, mode), buffer + k * kEmuChunk, n, mode == Addressing::Bytes) != 0)
            return kEmuFailed;
    }
    return 0;
}

// The first chunk with a nonzero status stops the write, and its index goes into failure->chunk.
int CEmulator::WriteMemory(uint32_t start, const uint8_t* data, std::size_t length, Addressing mode,
                           WriteFailure* failure) {
    for (std::size_t k = 0; k < ChunkCount(length); ++k) {
        std::size_t n = std::min(kEmuChunk, length - k * kEmuChunk);
        int status = WriteMemoryBlock(ChunkAddress(start, k, mode), data + k * kEmuChunk, n, failure);
        if (status != 0) {
            if (failure) failure->chunk = k;
            return status;
        }
    }
    return 0;
}

// Statuses are read in send order, so `answered` is the index of the chunk each status belongs to,
// and progress gets that index. With depth 2 and four chunks, it sends 0 and 1, reads 0 before
// sending 2, reads 1 before sending 3, then reads 2 and 3.
int CEmulator::WritePipelined(uint32_t start, const uint8_t* data, std::size_t length, Addressing mode,
                              WriteFailure* failure, const std::function<void(std::size_t)>& progress) {
    const std::size_t chunks = ChunkCount(length);
    std::size_t answered = 0;
    auto readOne = [&]() {
        int status = ReadWriteStatus(failure);
        if (status != 0 && failure) failure->chunk = answered;
        if (status == 0 && progress) progress(answered);
        ++answered;
        return status;
    };
    for (std::size_t k = 0; k < chunks; ++k) {
        if (k >= kEmuPipelineDepth)
            if (int status = readOne(); status != 0) return status;
        std::size_t n = std::min(kEmuChunk, length - k * kEmuChunk);
        if (WriteMemoryNoReply(ChunkAddress(start, k, mode), data + k * kEmuChunk, n) != 0) {
            if (failure) *failure = WriteFailure{k, 0, {}};  // no reply: the chunk was never sent
            return kEmuFailed;
        }
    }
    while (answered < chunks)
        if (int status = readOne(); status != 0) return status;
    return 0;
}

// pc is set to kEmuTargetLost first, so a failed exchange leaves that value; otherwise reply bytes
// 2 to 5 give it, little-endian.
int CEmulator::PcCommand(uint8_t code, uint32_t& pc) {
    uint8_t reply[kPcReply] = {};
    pc = kEmuTargetLost;
    if (Exchange({code}, reply, kPcReply) != 0) return kEmuFailed;
    pc = Le32(reply + 2);
    return 0;
}

int CEmulator::StepInto(uint32_t& pc) { return PcCommand(kCmdStepInto, pc); }
int CEmulator::StepOver(uint32_t& pc) { return PcCommand(kCmdStepOver, pc); }

// Unlike OneByteCommand, it neither opens the device nor reads a reply.
int CEmulator::SendNoReply(const std::vector<uint8_t>& payload) { return Exchange(payload, nullptr, 0); }

// One request, one reply byte whose value nobody examines.
int CEmulator::OneByteCommand(uint8_t code, const std::vector<uint8_t>& args) {
    // The device is closed on return only if this call opened it, and the result is the exchange
    // status alone.
    Opening open(*this);
    if (!open.ok()) return kEmuFailed;
    std::vector<uint8_t> req{code};
    req.insert(req.end(), args.begin(), args.end());
    uint8_t reply = 0;
    return Exchange(req, &reply, 1);
}

int CEmulator::Run() { return OneByteCommand(kCmdRun); }
int CEmulator::Halt() { return OneByteCommand(kCmdHalt); }
int CEmulator::Reset() { return OneByteCommand(kCmdReset); }
int CEmulator::StepOut() { return OneByteCommand(kCmdStepOut); }
int CEmulator::AbortOperation() { return OneByteCommand(kCmdAbort); }

int CEmulator::EraseChip(uint16_t wordCount) {
    return OneByteCommand(kCmdEraseChip, {static_cast<uint8_t>(wordCount), static_cast<uint8_t>(wordCount >> 8)});
}

// The arguments are the sub-code, the offset's low and then high 16 bits, n as 16 bits and then
// the data; offset 0x12345 gives 45 23 01 00.
int CEmulator::LoadPatternBlock(uint32_t offset, const uint8_t* data, std::size_t n) {
    if (n > kEmuChunk) return kEmuFailed;
    std::vector<uint8_t> args{kLoadPatternSub};
    PutWord(args, offset);
    PutWord(args, offset >> 16);
    PutWord(args, static_cast<uint32_t>(n));
    args.insert(args.end(), data, data + n);
    return OneByteCommand(kCmdLoadPattern, args);
}

// Returns the second reply byte as the status and bytes 2 to 5 as `value`; on failure `value` is
// left as it was.
uint8_t CEmulator::QueryTarget(uint32_t& value) {
    Opening open(*this);
    uint8_t reply[kPcReply] = {};
    if (!open.ok() || Exchange({kCmdQueryStatus}, reply, kPcReply) != 0) return kEmuUnreachable;
    value = Le32(reply + 2);
    return reply[1];
}

// SetChipMode runs first inside the same opening, which CheckPassword's read also uses. The four
// id bytes are sent, and the reply's four bytes replace them. Status 0xFF gives kConnectNoChip, 0
// with the password enabled goes to the password check, and any other status is returned as it
// stands.
int CEmulator::ConnectChipCheck(ChipIdentityReply& block) {
    Opening open(*this);
    if (!open.ok() || SetChipMode() != 0) return kEmuFailed;
    std::vector<uint8_t> req{kCmdConnectChip, block.id[0], block.id[1], block.id[2], block.id[3]};
    uint8_t reply[5] = {};
    if (Exchange(req, reply, sizeof reply) != 0) return kEmuFailed;
    std::copy(reply + 1, reply + 5, block.id.begin());
    block.status = reply[0];
    if (reply[0] == kConnectStatusNoChip) return kConnectNoChip;
    if (reply[0] == 0 && device_.password.passWDEn == 1) return CheckPassword();
    return reply[0];
}

// A password area of only 0xFF bytes holds no password; otherwise its text must be Pass_OLD.
int CEmulator::CheckPassword() {
    // An empty area also counts as all 0xFF. The text ends at the first zero byte, so the bytes
    // "abc", 0, 0xFF compare "abc" with passOld.
    std::vector<uint8_t> area(device_.password.passWDSize);
    if (ReadMemory(PasswordAddress(device_), area.data(), area.size()) != 0) return kEmuFailed;
    if (std::all_of(area.begin(), area.end(), [](uint8_t b) { return b == 0xFF; })) return 0;
    std::string text(area.begin(), std::find(area.begin(), area.end(), uint8_t{0}));
    return text == device_.password.passOld ? 0 : kConnectBadPassword;
}

}  // namespace qx
