// The transport against simulated devices: tables, discovery, framing, result codes, time-outs
// and the faults a device can show.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/hid/hid.h"
#include "common/hid/hid_backend.h"
#include "common/settings/settings.h"
#include "tests/standins/devices/sim_test_server.h"

namespace qx {
namespace {

using namespace std::chrono_literals;

// Answers every report with its name's first letter and the payload it received.
class EchoDevice : public devsim::SimDevice {
public:
    using SimDevice::SimDevice;
    const char* Kind() const override { return "echo"; }
    std::optional<std::string> HandleReport(std::string_view payload) override {
        return std::string(1, identity().name[0]) + std::string(payload);
    }
};

class HidTransportTest : public ::testing::Test {
protected:
    void AddEcho(const std::string& name, const std::string& settings) {
        devsim::SimIdentity id;
        id.name = name;
        id.serial = "S-" + name;
        auto dev = std::make_unique<EchoDevice>(id, devsim::SimEnvironment{});
        ASSERT_TRUE(dev->Apply(settings).ok());
        sim.Add(std::move(dev));
    }
    static _MW_HidPOD Entry(uint16_t vid, uint16_t pid, std::string name, uint8_t kind = kHidKindEmulator) {
        _MW_HidPOD e;
        e.vendorId = vid;
        e.productId = pid;
        e.name = std::move(name);
        e.kind = kind;
        return e;
    }
    // Opens with a short read time-out so that fault cases end quickly.
    uint32_t Open(const HidDeviceTable& table, int kind = -1) {
        uint32_t rc = OpenDevice(table, dev, kind);
        dev.readTimeout = 300;
        return rc;
    }
    std::string Exchange(std::string_view payload, std::size_t n, uint32_t* rc = nullptr) {
        uint32_t r = SendReport(dev, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
        std::string reply(n, '\0');
        if (r == kHidOk) r = ReceiveReport(dev, reinterpret_cast<uint8_t*>(reply.data()), n);
        if (rc) *rc = r;
        return r == kHidOk ? reply : std::string();
    }

    test::SimTestServer sim;
    HidCurrentDevice dev;
};

TEST_F(HidTransportTest, EmptyTableFindsNothing) {
    AddEcho("a", "vid=0x1111;pid=0x2222;product=QX-LINK");
    sim.Start();
    EXPECT_EQ(Open({}), kHidNoDevice);
    EXPECT_FALSE(dev.IsOpen());
    uint8_t byte = 0;
    EXPECT_EQ(SendReport(dev, &byte, 1), kHidWriteClosed);
    EXPECT_EQ(ReceiveReport(dev, &byte, 1), kHidCapsFailed);
}

TEST_F(HidTransportTest, MatchesIdsAndProductFragment) {
    AddEcho("a", "vid=0x1111;pid=0x2222;product=QX-LINK Emulator");
    sim.Start();
    struct Case {
        _MW_HidPOD entry;
        uint32_t rc;
    } cases[] = {
        {Entry(0x1111, 0x2222, "LINK"), kHidOk},
        {Entry(0x1111, 0x2222, ""), kHidOk},           // an empty name accepts any product
        {Entry(0x1111, 0x2222, "Writer"), kHidNoDevice},  // ids match, name does not
        {Entry(0x1111, 0x2223, "LINK"), kHidNoDevice},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Open({c.entry}), c.rc) << c.entry.name;
        EXPECT_EQ(dev.IsOpen(), c.rc == kHidOk);
        CloseDevice(dev);
    }
    // Reflash matches on ids alone.
    _MW_HidPOD reflash = ReflashDevice(0x1111, 0x2222);
    reflash.name = "Writer";
    EXPECT_EQ(OpenReflashDevice(reflash), kHidOk);
    EXPECT_EQ(reflash.readTimeout, 7000u);
    EXPECT_EQ(reflash.writeTimeout, 500u);
}

TEST_F(HidTransportTest, FirstPresentEntryAndFirstEnumeratedDeviceWin) {
    AddEcho("b", "vid=0x1111;pid=0x2222;product=QX-LINK");
    AddEcho("a", "vid=0x1111;pid=0x2222;product=QX-LINK");
    AddEcho("w", "vid=0x3333;pid=0x4444;product=QX-Writer");
    sim.Start();
    HidDeviceTable table = {Entry(0x9999, 0x9999, ""), Entry(0x1111, 0x2222, "LINK")};
    ASSERT_EQ(Open(table), kHidOk);
    EXPECT_EQ(dev.productId, 0x2222);
    EXPECT_EQ(Exchange("x", 2), "ax");  // "a" enumerates before "b"
    // Translator's kind filter skips the emulator entry when the writer kind is selected.
    HidDeviceTable translator = {Entry(0x3333, 0x4444, "Writer", kHidKindWriter), Entry(0x1111, 0x2222, "")};
    ASSERT_EQ(Open(translator, kHidKindEmulator), kHidOk);
    EXPECT_EQ(dev.vendorId, 0x1111);
    ASSERT_EQ(Open(translator, kHidKindWriter), kHidOk);
    EXPECT_EQ(Exchange("x", 2), "wx");
}

TEST_F(HidTransportTest, FramesWholeReportsAndReturnsOnlyTheBytesAsked) {
    AddEcho("a", "vid=0x1111;pid=0x2222;report=65");
    sim.Start();
    ASSERT_EQ(Open({Entry(0x1111, 0x2222, "")}), kHidOk);
    // A 4-byte payload travels in a full report: the echo shows 60 zero bytes after it.
    std::string reply = Exchange("\x01\x02\x03\x04", 64);
    ASSERT_EQ(reply.size(), 64u);
    EXPECT_EQ(reply.substr(0, 5), "a\x01\x02\x03\x04");
    EXPECT_EQ(reply.substr(5), std::string(59, '\0'));
    // A short read copies only what was asked; the rest of the buffer stays as it was.
    uint8_t buf[8];
    std::fill(std::begin(buf), std::end(buf), 0xAA);
    uint8_t payload[2] = {0x55, 0x66};
    ASSERT_EQ(SendReport(dev, payload, 2), kHidOk);
    std::size_t read = 0;
    ASSERT_EQ(ReceiveReport(dev, buf, 3, &read), kHidOk);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(buf[0], 'a');
    EXPECT_EQ(buf[1], 0x55);
    EXPECT_EQ(buf[2], 0x66);
    EXPECT_EQ(buf[3], 0xAA);
}

TEST_F(HidTransportTest, RejectsPayloadsAndReadsBeyondTheReport) {
    AddEcho("a", "vid=0x1111;pid=0x2222;report=9");
    AddEcho("big", "vid=0x1111;pid=0x3333;report=200");
    sim.Start();
    ASSERT_EQ(Open({Entry(0x1111, 0x2222, "")}), kHidOk);
    uint8_t payload[kHidMaxPayload] = {};
    EXPECT_EQ(SendReport(dev, payload, 9), kHidCapsFailed);  // 8 payload bytes fit, 9 do not
    EXPECT_EQ(SendReport(dev, payload, 8), kHidOk);
    uint8_t buf[16];
    EXPECT_EQ(ReceiveReport(dev, buf, 9), kHidCapsFailed);
    // Reports longer than the 128-byte buffers are not supported: the device is not used.
    EXPECT_EQ(Open({Entry(0x1111, 0x3333, "")}), kHidNoDevice);
}

TEST_F(HidTransportTest, TimeOutsAndLateReplies) {
    AddEcho("a", "vid=0x1111;pid=0x2222");
    sim.Start();
    ASSERT_EQ(Open({Entry(0x1111, 0x2222, "")}), kHidOk);
    ASSERT_EQ(sim.Control("a", "noreply=1"), "ok");
    uint32_t rc = 0;
    auto start = std::chrono::steady_clock::now();
    Exchange("1", 2, &rc);
    EXPECT_EQ(rc, kHidTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // A late reply misses its read and waits in the input queue for the next one.
    ASSERT_EQ(sim.Control("a", "noreply=0;delay_ms=500"), "ok");
    Exchange("2", 2, &rc);
    EXPECT_EQ(rc, kHidTimeout);
    ASSERT_EQ(sim.Control("a", "delay_ms=0"), "ok");
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(Exchange("3", 2), "a2");
    EXPECT_EQ(Exchange("4", 2), "a3");
    // Reflash's read flushes the queue when no report is there at once, so a reply to a
    // command written after the flush is what it reads.
    ASSERT_EQ(sim.Control("a", "delay_ms=100"), "ok");
    uint8_t p = '5';
    ASSERT_EQ(SendReport(dev, &p, 1), kHidOk);
    uint8_t buf[2] = {};
    EXPECT_EQ(ReceiveReport(dev, buf, 2, nullptr, HidReadMode::FlushWhenPending), kHidOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "a4");  // the stale one was queued
    EXPECT_EQ(ReceiveReport(dev, buf, 2, nullptr, HidReadMode::FlushWhenPending), kHidOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "a5");
}

// The link carries one report each way per interval, and a reply crosses at the earliest in the
// interval after its request's: a lone exchange costs at least two intervals, pipelined requests
// one interval each after the first, and replies keep their requests' order.
TEST_F(HidTransportTest, TheLinkHoldsExchangesToItsIntervals) {
    AddEcho("a", "vid=0x1111;pid=0x2222;reply_us=0;link_us=5000");
    sim.Start();
    ASSERT_EQ(Open({Entry(0x1111, 0x2222, "")}), kHidOk);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Exchange("0", 2), "a0");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 10ms);
    constexpr int kQueued = 6;
    start = std::chrono::steady_clock::now();
    for (int i = 1; i <= kQueued; ++i) {
        uint8_t p = static_cast<uint8_t>('0' + i);
        ASSERT_EQ(SendReport(dev, &p, 1), kHidOk);
    }
    for (int i = 1; i <= kQueued; ++i) {
        uint8_t buf[2] = {};
        ASSERT_EQ(ReceiveReport(dev, buf, 2), kHidOk);
        EXPECT_EQ(buf[1], '0' + i);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, (kQueued + 1) * 5ms);
}

TEST_F(HidTransportTest, VanishingDevices) {
    AddEcho("a", "vid=0x1111;pid=0x2222");
    AddEcho("n", "vid=0x1111;pid=0x5555;nocaps=1");
    sim.Start();
    HidDeviceTable table = {Entry(0x1111, 0x2222, "")};
    ASSERT_EQ(Open(table), kHidOk);
    ASSERT_EQ(sim.Control("a", "disconnect_after=2"), "ok");
    EXPECT_EQ(Exchange("1", 2), "a1");
    uint32_t rc = 0;
    Exchange("2", 2, &rc);  // the device drops off while this report is answered
    EXPECT_EQ(rc, kHidCapsFailed);
    uint8_t p = 0;
    EXPECT_EQ(SendReport(dev, &p, 1), kHidCapsFailed);
    EXPECT_EQ(Open(table), kHidNoDevice);  // gone between commands
    ASSERT_EQ(sim.Control("a", "absent=0;disconnect_after=-1"), "ok");
    ASSERT_EQ(Open(table), kHidOk);
    EXPECT_EQ(Exchange("3", 2), "a3");
    // A device whose capabilities cannot be read is skipped.
    EXPECT_EQ(Open({Entry(0x1111, 0x5555, "")}), kHidNoDevice);
}

TEST_F(HidTransportTest, BrokenClientsDoNotStopTheServer) {
    AddEcho("a", "vid=0x1111;pid=0x2222");
    sim.Start();
    const std::string cases[] = {
        std::string("O\x05\x00" "ab", 5),        // cut short, then closed
        std::string("O\x02\x00" "ab", 5),        // a report of the wrong length
        std::string("Z\x01\x00" "a", 4),         // an unknown frame type
        std::string("O\xFF\xFF", 3),             // longer than any frame
        std::string("C\x03\x00" "x=1", 6),       // an unknown setting
    };
    for (const std::string& bytes : cases) {
        int fd = ConnectSimSocket(sim.folder() / "a.sock");
        ASSERT_GE(fd, 0);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
    EXPECT_NE(sim.Control("a", "nonsense=1").find("error"), std::string::npos);
    ASSERT_EQ(Open({Entry(0x1111, 0x2222, "")}), kHidOk);
    EXPECT_EQ(Exchange("ok", 3), "aok");
}

TEST(HidDeviceTables, ComeFromTheSettingsInOrder) {
    ChipSettings s;
    s.ideDevices = {{0x0483, 0x5750, "QX-LINK", "n1"}, {1, 2, "", ""}};
    s.pmDevices = {{3, 4, "Writer", "fw notice"}};
    HidDeviceTable ide = IdeDeviceTable(s);
    ASSERT_EQ(ide.size(), 2u);
    EXPECT_EQ(ide[0].vendorId, 0x0483);
    EXPECT_EQ(ide[0].name, "QX-LINK");
    EXPECT_EQ(ide[0].kind, kHidKindEmulator);
    EXPECT_EQ(ide[0].readTimeout, 5000u);
    HidDeviceTable tr = TranslatorDeviceTable(s);
    ASSERT_EQ(tr.size(), 3u);
    EXPECT_EQ(tr[0].kind, kHidKindWriter);
    EXPECT_EQ(tr[0].notice, "fw notice");
    EXPECT_EQ(tr[1].productId, 0x5750);
}

}  // namespace
}  // namespace qx
