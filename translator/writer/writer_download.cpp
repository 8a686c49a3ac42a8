// The writer's storage transfers: a burn-job download into a slot and the font library, both
// with the eight-report window (eight writes outstanding, one more after each acknowledgement).
#include <algorithm>

#include "common/platform/files.h"
#include "common/text/text.h"
#include "ide/emulator/firmware_version.h"
#include "translator/writer/writer_link.h"

namespace qx::writer {
namespace {

// Pads a transfer out to a whole window; every filler byte is 0xFF.
const uint8_t kFiller[kPacketBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

}  // namespace

// Reads 2-byte replies until one acknowledges (byte 1 = 0); others are consumed.
bool WriterLink::ReadAck() {
    // The loop has no bound: it ends only on an acknowledgement or a failed receive.
    for (;;) {
        uint8_t reply[kAckReply] = {};
        if (ReceiveReport(device_, reply, sizeof reply) != kHidOk) return false;
        if (reply[1] == 0) return true;
    }
}

bool WriterLink::WindowedWrite(int packets, const std::function<uint32_t(int)>& address,
                               const std::function<const uint8_t*(int)>& data, int progressEnd, bool drain) {
    int sent = 0;
    auto sendOne = [&](int k, const uint8_t* bytes) {
        // From the kWindow-th packet on, each send first consumes one acknowledgement, so no more
        // than kWindow writes are ever unanswered.
        if (k >= static_cast<int>(kWindow) && !ReadAck()) return false;
        if (!Send(StorageWriteCommand(address(k), bytes))) return false;
        ++sent;
        return true;
    };
    for (int k = 0; k < packets; ++k) {
        state_.packetIndex = k;
        host_.PumpEvents();
        if (!sendOne(k, data(k))) return false;
        // Progress tracks only the first progressEnd packets. At that point the bar is set full
        // and hidden, and later packets leave it alone.
        if (k + 1 < progressEnd) host_.ProgressPos(k + 1);
        else if (k + 1 == progressEnd) {
            host_.ProgressPos(progressEnd);
            host_.ProgressRange(0, 0);  // the bar is hidden after the last file packet
        }
    }
    // Fillers take the next indices, so address(sent) places them right after the data; with
    // kWindow at 8, 13 packets get fillers 13..15.
    while (sent % kWindow != 0)
        if (!sendOne(sent, kFiller)) return false;
    if (!drain) return true;
    // Every acknowledgement before the last window was already read by sendOne, so min(sent,
    // kWindow) remain. With no packets, none are read.
    for (int outstanding = std::min(sent, static_cast<int>(kWindow)); outstanding > 0; --outstanding)
        if (!ReadAck()) return false;
    return true;
}

WriterResult WriterLink::Disconnected() {
    state_.downloadBusy = false;
    state_.packetIndex = 0;
    host_.ProgressRange(0, 0);
    Close();
    host_.Error(Text("tr.104"));
    return WriterResult::Disconnected;
}

WriterResult WriterLink::DownloadJob(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env,
                                     int slotValue) {
    if (!Open()) return WriterResult::NoWriter;
    auto stop = [&](WriterResult r) {
        Close();
        if (r != WriterResult::NoWriter && r != WriterResult::Done) host_.Error(WriterResultText(r));
        return r;
    };
    if (!QueryVersion()) return stop(WriterResult::NoWriter);
    // The firmware gate of the chosen kind.
    bool gate = kind_ == kHidKindWriter ? dev.haveVersionCheck1 == 1 : dev.haveVersionCheck2 == 1;
    const std::string& need = kind_ == kHidKindWriter ? dev.versionCheck1 : dev.versionCheck2;
    if (gate && FirmwareVersionLower(state_.firmwareVersion, need)) return stop(WriterResult::FirmwareTooLow);
    if (!RefreshStorageMap() || !RefreshSlotCount()) return stop(WriterResult::NoWriter);
    std::optional<int> slot = ChooseSlot(slotValue, state_.occupancy);
    if (!slot) return stop(WriterResult::StorageFull);
    // A slot the writer does not have fails even when ChooseSlot returns one.
    if (*slot < 0 || *slot >= state_.slotCount) return stop(WriterResult::NoSuchSlot);

    // A build failure bypasses stop, so the build's own message is shown instead of a result text.
    if (Status built = burn::BuildWriterFile(job, dev, burn::KeyMode::KeepKey, env); !built) {
        Close();
        host_.Error(built.message());
        return WriterResult::BuildFailed;
    }
    state_.downloadSlot = *slot;
    state_.patternPackets = burn::PatternBlocks1(job);
    state_.pattern2Packets = burn::PatternBlocks2(job);
    DownloadStream stream =
        MakeDownloadStream(job.output, job.pattern1, state_.patternPackets, job.pattern2, state_.pattern2Packets);
    state_.filePackets = stream.filePackets;
    state_.downloadBusy = true;
    host_.ProgressRange(0, stream.filePackets);
    // Slot s starts at packet s * kPacketsPerSlot, and stream packet k is written at byte (k +
    // firstPacket) * kPacketBytes.
    const uint32_t firstPacket = static_cast<uint32_t>(*slot) * kPacketsPerSlot;
    // progressEnd is the file packet count, so pattern packets after the file do not move the bar.
    // drain reads every reply before the directory writes.
    bool ok = WindowedWrite(
        stream.totalPackets, [&](int k) { return (static_cast<uint32_t>(k) + firstPacket) * kPacketBytes; },
        [&](int k) { return stream.bytes.data() + static_cast<std::size_t>(k) * kPacketBytes; }, stream.filePackets,
        true);
    if (!ok) return Disconnected();
    const uint32_t recordAddress = static_cast<uint32_t>(*slot) * kPacketBytes;
    // The slot's directory record is scrambled with the key from byte 1, followed by the
    // current-slot record and the end of transaction; && stops at the first failed send.
    ok = Send(DirectoryWriteCommand(recordAddress, ScrambledDirectoryRecord(*slot, job.key.data() + 1))) &&
         Send(DirectoryWriteCommand(kCurrentSlotRecord, DirectoryRecord(*slot))) && Send(EndTransactionCommand());
    state_.packetIndex = 0;
    state_.downloadBusy = false;
    if (!ok) return Disconnected();
    // Marks the slot occupied locally, so the state matches without reading the map again.
    state_.occupancy |= uint64_t{1} << *slot;
    Close();
    return WriterResult::Done;
}

bool SaveBeforeDownload(burn::BurnJob& job, const TranslatorDevice& dev, const burn::BurnEnvironment& env, Host& host,
                        const std::function<std::optional<fs::path>()>& choosePath) {
    if (!job.modified) return true;
    if (host.MessageBox({Text("tr.105"), "", MsgIcon::Question, MsgButtons::YesNo}) != MsgAnswer::Yes) return false;
    // An empty choosePath counts as a cancel.
    std::optional<fs::path> path = choosePath ? choosePath() : std::nullopt;
    if (!path) return false;
    Status saved = burn::BuildWriterFile(job, dev, burn::KeyMode::KeepKey, env);
    // The file is written only after a successful build; either failure ends up in saved.
    if (saved) saved = WriteFileAtomic(*path, std::string(job.output.begin(), job.output.end()));
    if (!saved) {
        host.Error(saved.message());
        return false;
    }
    job.modified = false;
    return true;
}

std::optional<fs::path> FindFontLibrary(const fs::path& install) {
    std::error_code ec;
    std::vector<fs::path> found;
    // Errors go through ec, so a missing Font directory yields no entries and nullopt instead of
    // an exception. Only the extension is compared without case; the prefix test is
    // case-sensitive.
    for (const auto& e : fs::directory_iterator(install / "Font", ec)) {
        std::string name = e.path().filename().string();
        if (e.is_regular_file(ec) && name.size() >= 4 && EqualsNoCase(name.substr(name.size() - 4), ".bin") &&
            name.rfind("GB2312_12_Font", 0) == 0)
            found.push_back(e.path());
    }
    if (found.empty()) return std::nullopt;
    // The greatest path wins, so the last GB2312_12_Font*.bin name in order is taken.
    return *std::max_element(found.begin(), found.end());
}

WriterResult WriterLink::UpgradeFontLibrary(Bytes file) {
    if (file.empty()) return WriterResult::Cancelled;
    if (!Open()) return WriterResult::NoWriter;
    uint8_t reply[kStatusReply] = {};
    if (!Exchange(StatusCommand(), reply, sizeof reply)) return Disconnected();
    state_.status = StatusFromReply(reply);
    // Rounds up to whole packets and pads the tail with 0xFF, so a file of kPacketBytes + 1 bytes
    // sends two packets.
    const int packets = static_cast<int>((file.size() + kPacketBytes - 1) / kPacketBytes);
    file.resize(static_cast<std::size_t>(packets) * kPacketBytes, 0xFF);
    host_.ProgressRange(0, packets);
    const uint32_t base = state_.status.fontAddress;
    // Without drain, the end of transaction is sent while replies may still be outstanding.
    bool ok = WindowedWrite(
        packets, [&](int k) { return base + static_cast<uint32_t>(k) * kPacketBytes; },
        [&](int k) { return file.data() + static_cast<std::size_t>(k) * kPacketBytes; }, packets, false);
    if (!ok || !Send(EndTransactionCommand())) return Disconnected();
    state_.packetIndex = 0;
    Close();
    return WriterResult::Done;
}

}  // namespace qx::writer
