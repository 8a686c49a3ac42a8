// The writer link against the simulated writer: the download stream and its window, the
// directory records the writer checks, slot lists with stored comments, erase, the configuration
// area, the font library, and the faults (a writer that vanishes, answers late or refuses a
// packet; full storage; a slot beyond the count; old firmware).
#include <gtest/gtest.h>

#include <chrono>

#include "common/text/text.h"
#include "standins/devices/writer_device.h"
#include "tests/common/net/local_http_server.h"
#include "tests/standins/devices/sim_test_server.h"
#include "tests/translator/burn_fixture.h"
#include "translator/writer/writer_link.h"
#include "translator/writer/writer_notice.h"

namespace qx::test {
namespace {

using namespace qx::writer;

// The stream is cut into 32-byte packets: 1000 or 1010 file bytes both take 32 packets. The
// caller's pattern packet counts are added on top (32+4 = 36, 32+2 = 34), and the byte buffer is
// the total times 32.
TEST(WriterStreamTest, PacketsTakeFileThenPatternBytes) {
    burn::Bytes file(1010), p1(100), p2(70);
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i);
    for (std::size_t i = 0; i < p1.size(); ++i) p1[i] = static_cast<uint8_t>(0x80 + i);
    for (std::size_t i = 0; i < p2.size(); ++i) p2[i] = static_cast<uint8_t>(0x40 + i);
    struct Case {
        std::size_t fileBytes;
        int p1Packets, p2Packets, filePackets, total;
    } cases[] = {{1000, 0, 0, 32, 32}, {1010, 4, 0, 32, 36}, {1000, 0, 2, 32, 34}};
    for (const Case& c : cases) {
        burn::Bytes image(file.begin(), file.begin() + static_cast<long>(c.fileBytes));
        DownloadStream s = MakeDownloadStream(image, c.p1Packets ? p1 : burn::Bytes{}, c.p1Packets, p2, c.p2Packets);
        EXPECT_EQ(s.filePackets, c.filePackets);
        EXPECT_EQ(s.totalPackets, c.total);
        ASSERT_EQ(s.bytes.size(), static_cast<std::size_t>(c.total) * 32);
    }
    // Packet 31 of the 1010-byte file: its last 18 bytes, then the first 14 pattern bytes.
    DownloadStream s = MakeDownloadStream(file, p1, 4, {}, 0);
    // 1010 = 31*32 + 18, so file[1009] is byte 17 of packet 31 and p1[0] follows at byte 18.
    EXPECT_EQ(s.bytes[31 * 32 + 17], file[1009]);
    EXPECT_EQ(s.bytes[31 * 32 + 18], p1[0]);
    // p1 fills offsets 1010 to 1109, and 1109 = 34*32 + 21, so its last byte sits at byte 21 of
    // packet 34.
    EXPECT_EQ(s.bytes[34 * 32 + 21], p1[99]);
    EXPECT_EQ(s.bytes[34 * 32 + 22], 0xFF);  // the pattern packets are filled up with 0xFF
    // No first pattern: the second pattern completes the last file packet.
    DownloadStream t = MakeDownloadStream(burn::Bytes(file.begin(), file.begin() + 1000), {}, 0, p2, 2);
    // 1000 = 31*32 + 8, so p2 starts at byte 8 of packet 31.
    EXPECT_EQ(t.bytes[31 * 32 + 8], p2[0]);
}

TEST(WriterStreamTest, FirstFreeSlot) {
    // 0xFF asks for the first free slot in the occupancy mask. With slots 0-2 taken that is 3,
    // with the low 60 bits set there is none, and with only bit 59 clear it is 59.
    EXPECT_EQ(ChooseSlot(0xFF, 0b111), 3);
    EXPECT_EQ(ChooseSlot(7, 0b111), 7);  // a chosen slot is taken as it is
    EXPECT_EQ(ChooseSlot(0xFF, (uint64_t{1} << 60) - 1), std::nullopt);
    EXPECT_EQ(ChooseSlot(0xFF, ~uint64_t{0} ^ (uint64_t{1} << 59)), 59);
}

class WriterLinkTest : public BurnBench {
protected:
    // Replaces any running simulator with a fresh one. The settings are appended to the device
    // description, and a state path lets the writer's slots outlast a restart.
    void Serve(const std::string& settings = "", const fs::path& state = {}) {
        sim = std::make_unique<SimTestServer>();
        sim->Add("writer", "writer", "vid=0x0483;pid=0x5760;product=QX-Writer PM;" + settings, {}, state);
        sim->Start();
    }
    // Builds a link that looks for a writer-kind HID device with this vendor and product id and
    // reports to host.
    WriterLink Link() {
        _MW_HidPOD entry;
        entry.vendorId = 0x0483;
        entry.productId = 0x5760;
        entry.name = "QX-Writer";
        entry.kind = kHidKindWriter;
        return WriterLink({entry}, kHidKindWriter, host);
    }
    burn::BurnJob Job(const std::string& comment) {
        burn::BurnJob job = NewJob();
        EXPECT_TRUE(burn::EditComment(job, Dev(), comment, env).ok());
        return job;
    }
    // Reads writer storage directly, not through WriterLink, in pieces of at most 32 bytes. It
    // opens and closes the device for each piece and skips the two leading reply bytes. It returns
    // an empty string if the device cannot be opened.
    std::string Storage(uint32_t address, std::size_t n) {
        std::string out;
        for (std::size_t done = 0; done < n; done += 32) {
            std::size_t piece = std::min<std::size_t>(32, n - done);
            HidCurrentDevice dev;
            _MW_HidPOD entry;
            entry.vendorId = 0x0483;
            entry.productId = 0x5760;
            if (OpenDevice({entry}, dev) != kHidOk) return {};
            Bytes cmd = StorageReadCommand(address + static_cast<uint32_t>(done), static_cast<uint16_t>(piece));
            uint8_t reply[34] = {};
            SendReport(dev, cmd.data(), cmd.size());
            ReceiveReport(dev, reply, piece + 2);
            CloseDevice(dev);
            out.append(reinterpret_cast<char*>(reply + 2), piece);
        }
        return out;
    }
    // True if any message box shown through host carried the text for the given id.
    bool BoxSays(const std::string& id) const {
        return std::any_of(host.boxes.begin(), host.boxes.end(), [&](const MessageBoxRequest& b) { return b.text == Text(id); });
    }

    std::unique_ptr<SimTestServer> sim;
};

TEST_F(WriterLinkTest, DownloadListEraseAndReadBack) {
    Serve();
    WriterLink link = Link();
    burn::BurnJob first = Job("lot 7"), second = Job("lot 8");
    // With 0xFF the two downloads take the first free slots, 0 and then 1.
    ASSERT_EQ(link.DownloadJob(first, Dev(), env, 0xFF), WriterResult::Done);
    ASSERT_EQ(link.DownloadJob(second, Dev(), env, 0xFF), WriterResult::Done);
    EXPECT_EQ(link.state().downloadSlot, 1);
    EXPECT_FALSE(link.state().downloadBusy);
    // The slot holds the file exactly as built; the progress ran over the file packets.
    EXPECT_EQ(Storage(kSlotBytes, second.output.size()), std::string(second.output.begin(), second.output.end()));
    // After the download the progress range is back to (0, 0), and the last progress value is the
    // packet count, ceil(size/32).
    EXPECT_EQ(host.progressRange, std::make_pair(0, 0));
    EXPECT_EQ(host.progress.back(), static_cast<int>((second.output.size() + 31) / 32));

    // The writer holds the configuration of the current slot's file (the last one downloaded).
    ASSERT_EQ(link.ReadChipConfiguration(), WriterResult::Done);
    auto lines = host.LinesOf(OutputList::Build);
    ASSERT_GE(lines.size(), 2u);
    // The second-to-last Build line opens with the area heading. The last line holds the second
    // job's file and ROM CRCs as four-digit upper-case hex.
    EXPECT_EQ(lines[lines.size() - 2].rfind("Chip Configration Area:  ", 0), 0u) << lines[lines.size() - 2];
    char checks[64];
    std::snprintf(checks, sizeof checks, " File CRC: %04X  Rom CRC: %04X", burn::ViewFileCrc(second),
                  burn::ViewRomCrc(second));
    EXPECT_EQ(lines.back(), checks);

    TranslatorDevice dev = Dev();  // the test chip's slot option gets its choices
    auto slotItem = std::find_if(dev.writerItems.begin(), dev.writerItems.end(),
                                 [](const WriterOptionItem& i) { return i.fileDownloadSpace == 1; });
    ASSERT_NE(slotItem, dev.writerItems.end());
    slotItem->choices = {{"Slot 0", "", 0}, {"Slot 1", "", 1}, {"Slot 2", "", 2}, {"First free", "", 0xFF}};
    // Each choice gets a download label (the slot's comment in parentheses, or Idle) and an erase
    // label. The first-free choice keeps its name and erases everything.
    auto lists = link.SlotLists(dev, false);
    ASSERT_GE(lists.size(), 3u);
    auto entry = [&](int value) {
        return *std::find_if(lists.begin(), lists.end(), [&](const SlotListEntry& e) { return e.value == value; });
    };
    EXPECT_EQ(entry(0).downloadText, "Slot 0(lot 7)");
    EXPECT_EQ(entry(1).downloadText, "Slot 1(lot 8)");
    EXPECT_EQ(entry(2).downloadText, "Slot 2(Idle)");
    EXPECT_EQ(entry(2).eraseText, "Slot 2(Erase)");
    EXPECT_EQ(entry(0xFF).downloadText, "First free");
    EXPECT_EQ(entry(0xFF).eraseText, "Erase All");

    ASSERT_EQ(link.EraseStorage(0), WriterResult::Done);
    ASSERT_EQ(link.QueryStorage(), WriterResult::Done);
    // With slot 0 erased, only bit 1 is left in the occupancy mask.
    EXPECT_EQ(link.state().occupancy, 0b10u);
    EXPECT_EQ(link.ReadSlotComment(1), "lot 8");
    EXPECT_EQ(link.EraseStorage(61), WriterResult::Cancelled);  // beyond the slot count: nothing
    ASSERT_EQ(link.EraseStorage(kEraseAll), WriterResult::Done);
    ASSERT_EQ(link.QueryStorage(), WriterResult::Done);
    EXPECT_EQ(link.state().occupancy, 0u);

}

// The link carries at most one report per direction per interval: a download of P packets
// cannot take less than P intervals, however fast both ends are.
TEST_F(WriterLinkTest, TheLinkCarriesOneReportPerInterval) {
    // link_us=2000 allows one report per 2 ms and reply_us=0 removes the reply delay, so P packets
    // need at least 2P ms.
    Serve("reply_us=0;link_us=2000");
    WriterLink link = Link();
    burn::BurnJob job = Job("timed");
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(link.DownloadJob(job, Dev(), env, 0), WriterResult::Done);
    auto elapsed = std::chrono::steady_clock::now() - t0;
    const long packets = static_cast<long>((job.output.size() + 31) / 32);
    EXPECT_GE(elapsed, std::chrono::milliseconds(2 * packets));
}

// The restart reuses the same state path, so slot 4 keeps its comment. The occupancy mask then
// shows only bit 4, which is 16.
TEST_F(WriterLinkTest, SlotsSurviveARestartOfTheWriter) {
    fs::path state = install.root() / "state";
    Serve("", state);
    WriterLink link = Link();
    burn::BurnJob job = Job("kept");
    ASSERT_EQ(link.DownloadJob(job, Dev(), env, 4), WriterResult::Done);
    ASSERT_EQ(link.QueryStorage(), WriterResult::Done);  // the directory records are in
    sim->Stop();
    Serve("", state);
    EXPECT_EQ(link.ReadSlotComment(4), "kept");
    ASSERT_EQ(link.QueryStorage(), WriterResult::Done);
    EXPECT_EQ(link.state().occupancy, 1u << 4);
}

// With slots=3, slot 5 is refused. Raising versionCheck1 to V9.0 makes the firmware too low. Both
// refusals happen before any packet, so no progress is reported.
TEST_F(WriterLinkTest, RefusalsSendNothing) {
    Serve("slots=3");
    WriterLink link = Link();
    burn::BurnJob job = Job("x");
    EXPECT_EQ(link.DownloadJob(job, Dev(), env, 5), WriterResult::NoSuchSlot);
    EXPECT_TRUE(BoxSays("tr.164"));
    TranslatorDevice strict = Dev();
    strict.haveVersionCheck1 = 1;
    strict.versionCheck1 = "V9.0";
    EXPECT_EQ(link.DownloadJob(job, strict, env, 0), WriterResult::FirmwareTooLow);
    EXPECT_TRUE(BoxSays("tr.106"));
    EXPECT_TRUE(host.progress.empty());
}

TEST_F(WriterLinkTest, FullStorage) {
    Serve("link_us=0;reply_us=0");
    WriterLink link = Link();
    burn::BurnJob job = Job("f");
    // kSlotsUsed first-free downloads fill every slot, so the next one finds the storage full.
    for (int s = 0; s < kSlotsUsed; ++s) ASSERT_EQ(link.DownloadJob(job, Dev(), env, 0xFF), WriterResult::Done) << s;
    EXPECT_EQ(link.DownloadJob(job, Dev(), env, 0xFF), WriterResult::StorageFull);
    EXPECT_TRUE(BoxSays("tr.107"));
}

// After the cut, downloadBusy is cleared and the writer stays gone until the control channel
// clears the fault, so the immediate retry reports NoWriter. Slot 0's file survives throughout.
TEST_F(WriterLinkTest, AVanishedWriterLosesOnlyTheSlotBeingWritten) {
    fs::path state = install.root() / "state";
    Serve("", state);
    WriterLink link = Link();
    burn::BurnJob kept = Job("kept"), cut = Job("cut");
    ASSERT_EQ(link.DownloadJob(kept, Dev(), env, 0), WriterResult::Done);
    ASSERT_EQ(link.QueryStorage(), WriterResult::Done);
    sim->Stop();
    Serve("disconnect_after=40", state);  // 37 packets into the next download
    EXPECT_EQ(link.DownloadJob(cut, Dev(), env, 1), WriterResult::Disconnected);
    EXPECT_TRUE(BoxSays("tr.104"));
    EXPECT_FALSE(link.state().downloadBusy);
    EXPECT_EQ(link.DownloadJob(cut, Dev(), env, 1), WriterResult::NoWriter);  // still gone
    ASSERT_EQ(sim->Control("writer", "disconnect_after=-1;absent=0"), "ok");
    EXPECT_EQ(link.ReadSlotComment(0), "kept");
    ASSERT_EQ(link.DownloadJob(cut, Dev(), env, 1), WriterResult::Done);  // the retry works
    EXPECT_EQ(link.ReadSlotComment(1), "cut");
}

TEST_F(WriterLinkTest, LateRepliesStillDownload) {
    // Replies arrive 20 ms late but still within the link's wait, so the download completes.
    Serve("delay_ms=20");
    WriterLink link = Link();
    burn::BurnJob job = Job("late");
    ASSERT_EQ(link.DownloadJob(job, Dev(), env, 2), WriterResult::Done);
    EXPECT_EQ(link.ReadSlotComment(2), "late");
}

// The writer refuses the 12th write. The link sees no reply and, after its read time-out, reports
// a disconnection with the same notice. Once the refusal is lifted, the same slot downloads
// normally.
TEST_F(WriterLinkTest, ARefusedPacketEndsTheDownload) {
    Serve("refuse_write=12");
    WriterLink link = Link();
    burn::BurnJob job = Job("r");
    EXPECT_EQ(link.DownloadJob(job, Dev(), env, 0), WriterResult::Disconnected);  // after the read time-out
    EXPECT_TRUE(BoxSays("tr.104"));
    ASSERT_EQ(sim->Control("writer", "refuse_write=-1"), "ok");
    ASSERT_EQ(link.DownloadJob(job, Dev(), env, 0), WriterResult::Done);
    EXPECT_EQ(link.ReadSlotComment(0), "r");
}

// The font goes to the address the writer reports in its status. Reading back 1024 bytes shows the
// 1000 font bytes followed by 24 bytes of 0xFF.
TEST_F(WriterLinkTest, FontLibraryGoesToTheAddressTheWriterGives) {
    Serve();
    WriterLink link = Link();
    burn::Bytes font(1000);
    for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(link.UpgradeFontLibrary(font), WriterResult::Done);
    EXPECT_EQ(link.state().status.fontAddress, devsim::WriterDevice::kFontAddress);
    std::string stored = Storage(devsim::WriterDevice::kFontAddress, 1024);
    EXPECT_EQ(stored.substr(0, 1000), std::string(font.begin(), font.end()));
    EXPECT_EQ(stored.substr(1000), std::string(24, '\xFF'));
}

TEST_F(BurnBench, AModifiedJobIsSavedBeforeItsDownload) {
    burn::BurnJob job = NewJob();
    ASSERT_TRUE(burn::EditComment(job, Dev(), "edited", env).ok());
    job.modified = true;
    const fs::path out = install.root() / "saved.QXP";
    // Host answers are used in order. No declines the save. Yes with an empty path choice cancels.
    // Yes with a path saves, clears modified and returns true. An unmodified job asks nothing, so
    // exactly three boxes are shown, the first being tr.105.
    host.answers = {MsgAnswer::No, MsgAnswer::Yes, MsgAnswer::Yes};
    EXPECT_FALSE(SaveBeforeDownload(job, Dev(), env, host, [&] { return std::optional<fs::path>(out); }));
    EXPECT_FALSE(SaveBeforeDownload(job, Dev(), env, host, [] { return std::optional<fs::path>(); }));  // cancelled
    EXPECT_FALSE(fs::exists(out));
    ASSERT_TRUE(SaveBeforeDownload(job, Dev(), env, host, [&] { return std::optional<fs::path>(out); }));
    EXPECT_FALSE(job.modified);
    auto saved = ReadFileBytes(out);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(*saved, std::string(job.output.begin(), job.output.end()));
    EXPECT_EQ(host.boxes[0].text, Text("tr.105"));
    EXPECT_TRUE(SaveBeforeDownload(job, Dev(), env, host, {}));  // not modified: nothing asked
    EXPECT_EQ(host.boxes.size(), 3u);
}

TEST(WriterNoticeTest, PublishedVersionAndTheCheck) {
    // The first example yields bare digits while the second keeps its leading V, as these
    // expectations stand.
    EXPECT_EQ(WriterPublishedVersion("QX-Writer V2.3.1 2026-05-01\n"), "2.3.1");
    EXPECT_EQ(WriterPublishedVersion("Version log\nV2.4-beta"), "V2.4");  // "Ve" is no version
    EXPECT_EQ(WriterPublishedVersion("no version here"), "");
    EXPECT_EQ(FirmwareNoticeText("www.example"), "Please go towww.example to download or obtain the latest firmware "
                                                 "version from the supplier");

    // A local server returns the update log. Installed V2.1.0 is older than the published 2.3.1,
    // so its notice is shown. V2.3.1 is not newer, so nothing is shown. The check is destroyed at
    // the end of the block, before shown is compared.
    LocalHttpServer web(200, "QX-Writer V2.3.1 - fixes\n");
    WebServer server{"127.0.0.1", web.port()};
    std::vector<std::string> shown;
    {
        WriterNoticeCheck check(server, [&](const std::string& n) { shown.push_back(n); });
        check.Start("V2.1.0", "notice text");
        ASSERT_TRUE(check.Wait(std::chrono::seconds(10)));
        EXPECT_EQ(check.Published(), "2.3.1");
        check.Start("V2.3.1", "not newer");
        ASSERT_TRUE(check.Wait(std::chrono::seconds(10)));
    }
    EXPECT_EQ(shown, std::vector<std::string>{"notice text"});
    EXPECT_NE(web.lastRequest().find("GET /gongju/qx-writer/QX-Writer_UpdateLog.txt"), std::string::npos);
}

// With update_advised=1 the first poll reads firmware V2.1.0, clears statusPending and gives one
// notice. The second poll repeats none of it. Once the writer is absent, polling fails, shows
// Unconnected and sets the missing and pending flags.
TEST_F(WriterLinkTest, AnAdvisedUpdateGivesTheNotice) {
    Serve("update_advised=1");
    WriterLink link = Link();
    std::vector<std::string> notices;
    link.onFirmwareNotice = [&](const std::string& n) { notices.push_back(n); };
    EXPECT_TRUE(link.PollWriter());
    EXPECT_EQ(link.state().firmwareVersion, "V2.1.0");
    EXPECT_FALSE(link.state().statusPending);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("to download or obtain"), std::string::npos);
    EXPECT_TRUE(link.PollWriter());  // found before: no second refresh
    EXPECT_EQ(notices.size(), 1u);
    ASSERT_EQ(sim->Control("writer", "absent=1"), "ok");
    EXPECT_FALSE(link.PollWriter());
    EXPECT_EQ(host.statusTexts.back(), "Unconnected");
    EXPECT_TRUE(link.state().foundMissing && link.state().statusPending && !link.state().connected);
}

}  // namespace
}  // namespace qx::test
