// CDebuggerFormat::Load and the look-ups on small hand-made build products: the HEX image and
// the code-address set, the merging rules of the line table, the "COFF" check, the assembly
// listings' symbols, the failure boxes, and FindListingLine.
#include <gtest/gtest.h>

#include "common/host/recording_host.h"
#include "common/text/text.h"
#include "ide/debuginfo/cdebugger_format.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/debuginfo/debuginfo_test_util.h"

namespace qx {
namespace {

// :LLAAAATT + data + checksum
std::string Record(uint16_t address, uint8_t type, const std::vector<uint8_t>& data) {
    char buf[16];
    std::string line = ":";
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::snprintf(buf, sizeof buf, "%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    line += buf;
    for (uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        line += buf;
        sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + buf;
}

class Load : public ::testing::Test {
protected:
    fs::path P(const std::string& rel) const { return dir_.path() / rel; }
    DebugProject Project(ToolChain chain = ToolChain::Assembly) const {
        return {dir_.path(), "Demo", {P("main.asm").string(), P("Util.ASM").string()}, chain, 0x20};
    }
    void WriteHex(const std::string& text) { test::WriteText(P("output/Demo.hex"), text); }
    void WriteDump(const std::string& entries, const std::string& head = "COFF File and Optional Headers\n\n") {
        test::WriteText(P("output/Demo.cofv"), head + "Line Number Table\nLine     Address  Symbol\n" + entries + "\n");
    }
    void SetUp() override {
        // Words 0..3 at byte 0; a record running past the 64-byte image; a record moved above
        // 0xFFFF by an extended-address record.
        WriteHex(Record(0, 0, {1, 2, 3, 4, 5, 6, 7, 8}) + Record(0x3C, 0, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}) +
                 Record(0, 4, {0, 1}) + Record(0x10, 0, {0xEE, 0xEE}) + ":00000001FF\n");
    }

    test::TempDir dir_;
    RecordingHost host_;
};

TEST_F(Load, AssemblyProjectTablesAndLookups) {
    WriteDump("10       0x0     main.asm\n11       0x1     main.asm\n"
              "11       0x2     main.asm\n"        // same line again: the first address stays
              "20       0x1     UTIL.asm\n"        // same address again: the later line replaces
              "5        0x3     missing.asm\n"     // not in the project: dropped
              "7        0x4     " + P("main.asm").string() + "\n");
    test::WriteText(P("obj/main.lst"),
                    "000000   0201     MOVIA 1\nSYMBOL TABLE\n  LABEL                             VALUE\n"
                    "start                             00000000\n counter 00000020\nA,B 1\n"
                    "COUNTER                           00000021\nstart                             00000099\n\n"
                    "after 5\n");
    CDebuggerFormat debug(host_);
    ASSERT_TRUE(debug.Load(Project()));
    EXPECT_TRUE(host_.boxes.empty());

    const std::vector<uint8_t>& image = debug.ProgramImage();
    ASSERT_EQ(image.size(), 0x40u);
    EXPECT_EQ(image[0], 1);
    EXPECT_EQ(image[0x3F], 0xA3);  // the rest of that record lies beyond the image
    EXPECT_EQ(image[0x10], 0xFF);  // the data above 0xFFFF is ignored
    EXPECT_EQ(debug.CodeAddresses(), (std::set<uint32_t>{0, 1, 2, 3, 0x1E, 0x1F}));

    EXPECT_EQ(debug.FindLine(0), (SourceLine{10, 0}));
    EXPECT_EQ(debug.FindLine(1), (SourceLine{20, 1}));
    EXPECT_EQ(debug.FindLine(2), SourceLine{});
    EXPECT_EQ(debug.FindLine(3), SourceLine{});
    EXPECT_EQ(debug.FindAddress(7, 0), 4);
    EXPECT_EQ(debug.FindAddress(11, 0), -1);  // its address went to UTIL.asm line 20
    EXPECT_EQ(debug.FindAddress(20, 1), 1);

    ASSERT_NE(debug.Symbols().Find("start"), nullptr);
    EXPECT_EQ(debug.Symbols().Find("start")->address, 0u);  // first value of a name wins
    EXPECT_EQ(debug.Symbols().Find("COUNTER")->address, 0x21u);
    EXPECT_EQ(debug.Symbols().Find("counter"), nullptr);  // begins with a blank
    EXPECT_EQ(debug.Symbols().Find("after"), nullptr);    // after the empty line
    EXPECT_EQ(debug.Symbols().size(), 2u);

    EXPECT_EQ(debug.FileIndex(P("UTIL.ASM").string()), 1);
    EXPECT_EQ(debug.FileIndex(""), -1);
    EXPECT_EQ(debug.FileIndex(P("other.asm").string()), -1);
}

TEST_F(Load, DumpWithoutCoffGivesNoBreakpointLines) {
    WriteDump("10       0x0     main.asm\n", "Some other header\n");
    CDebuggerFormat debug(host_);
    ASSERT_TRUE(debug.Load(Project()));
    EXPECT_TRUE(debug.LineTable().empty());
    EXPECT_EQ(debug.FindAddress(10, 0), -1);
    // A PIC18-mode XC8 build reads the table without the check, and its set holds byte addresses.
    CDebuggerFormat xc8(host_);
    ASSERT_TRUE(xc8.Load(Project(ToolChain::Xc8Pic18)));
    EXPECT_EQ(xc8.FindAddress(10, 0), 0);
    EXPECT_EQ(xc8.CodeAddresses().size(), 12u);
    EXPECT_TRUE(xc8.IsCodeAddress(0x3F));
}

TEST_F(Load, FailuresShowTheBoxAndLeaveTablesEmpty) {
    struct Case {
        const char* what;
        std::string hex;
        bool writeDump;
        std::string file, text;
    };
    const std::vector<Case> cases = {
        {"missing dump", Record(0, 0, {1, 2}) + ":00000001FF\n", false, "Demo.cofv", " Open Failed."},
        {"line without colon", Record(0, 0, {1, 2}) + "0200000001\n:00000001FF\n", true, "Demo.hex", " File Format Error."},
        {"record ends early", ":0400000001\n:00000001FF\n", true, "Demo.hex", " File Format Error."},
        {"missing image", "", true, "Demo.hex", " File Format Error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(P("output"));
        if (!c.hex.empty()) WriteHex(c.hex);
        if (c.writeDump) WriteDump("10       0x0     main.asm\n");
        RecordingHost host;
        CDebuggerFormat debug(host);
        EXPECT_FALSE(debug.Load(Project()));
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text, P("output/" + c.file).string() + c.text);
        EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);
        EXPECT_TRUE(debug.LineTable().empty());
        EXPECT_TRUE(debug.CodeAddresses().empty());
        EXPECT_TRUE(debug.ProgramImage().empty());
    }
}

TEST_F(Load, ReloadReplacesEverything) {
    WriteDump("10       0x0     main.asm\n");
    CDebuggerFormat debug(host_);
    ASSERT_TRUE(debug.Load(Project()));
    WriteDump("12       0x1     main.asm\n");
    ASSERT_TRUE(debug.Load(Project()));
    EXPECT_EQ(debug.LineTable(), (std::vector<_LINEINFO>{{1, 12, 0}}));
}

TEST(FindListingLine, FirstLineWithTheAddress) {
    test::TempDir dir;
    fs::path listing = dir.path() / "Demo.lst";
    test::WriteText(listing,
                    "---- /p/main.c ------\n1:\t\t\t\tint x;\n  000010  1234\t\t\t\tNOP\n"
                    "  000012  0201  F000\t\tAGOTO 0x1\n000014  0000\t\t\t\tNOP\n  00001G  0000\t\t\t\tNOP\n"
                    "  000014  0000\t\t\t\tNOP\n  000010  0000\t\t\t\tNOP\n");
    EXPECT_EQ(CDebuggerFormat::FindListingLine(listing, 0x10), 2);
    EXPECT_EQ(CDebuggerFormat::FindListingLine(listing, 0x12), 3);
    EXPECT_EQ(CDebuggerFormat::FindListingLine(listing, 0x14), 6);  // a line must start with white space
    EXPECT_EQ(CDebuggerFormat::FindListingLine(listing, 0x99), -1);
    EXPECT_EQ(CDebuggerFormat::FindListingLine(dir.path() / "none.lst", 0x10), -1);
}

}  // namespace
}  // namespace qx
