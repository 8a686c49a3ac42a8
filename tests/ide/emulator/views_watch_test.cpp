// The watch view against the simulated emulator: XC8 variables of real compiler outputs
// (structures, unions with bit-fields, arrays, bits) and assembly / older-compiler symbols,
// values in both displays and typed values written back.
#include "ide/debuginfo/xc8_reader.h"
#include "ide/emulator/views/view_refresh.h"
#include "tests/ide/debuginfo/debuginfo_test_util.h"
#include "tests/ide/emulator/views_fixture.h"

namespace qx::test {
namespace {

std::vector<_WATCH> Watches(std::initializer_list<const char*> names) {
    std::vector<_WATCH> list;
    for (const char* n : names) list.push_back({n, 0});
    return list;
}

SymbolTable ReadXc8(const fs::path& dir, const std::string& stem) {
    SymbolTable symbols;
    std::string map = ReadAll(dir / (stem + ".map"));
    debuginfo::ReadSdbSymbols(ReadAll(dir / (stem + ".sdb")), debuginfo::Xc8MapIndex(map), symbols);
    return symbols;
}

// "name|address|value" of each row, indented by depth.
std::vector<std::string> Show(const std::vector<WatchRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(std::string(2 * r.depth, ' ') + r.name + "|" + r.address + "|" + r.value);
    return out;
}

std::size_t RowNamed(const std::vector<WatchRow>& rows, const std::string& name) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name) return i;
    ADD_FAILURE() << "no row " << name;
    return rows.size();
}

// xc8 1.21, PIC18: union USART { uc val; struct { RX_NINE:1 .. OVERRUN_ERROR:1, fill:4 } } at
// 0x2C, main's locals valorad_ascii ([5]uc at 0x22) and valorad_int (i at 0x27), global i at 0x2A.
TEST_F(ViewsTest, Xc8UnionBitFieldsArraysAndLocals) {
    QX_REQUIRE_REAL(dir, "xc8-v1.21-pic18f2550-template");
    SymbolTable symbols = ReadXc8(dir, "template_ad_usart_pic18f2550.X.production");
    Debug();
    Poke(Ram(0x22), {'1', '2', '3', '4', '5', 0xFE, 0xFF, 0, 0x34, 0x12, 0x9A});
    WatchView view(*emu, device);
    view.SetSymbols(&symbols, ToolChain::Xc8Pic18);
    auto list = Watches({"USART_Status", "main@valorad_ascii", "main@valorad_int", "i", "nothing"});
    ASSERT_EQ(view.Refresh(list), 0);
    EXPECT_EQ(Show(view.Rows()), (std::vector<std::string>{
        "USART_Status|0x002C|", "  val|0x002C|154", "  .|0x002C|", "    RX_NINE|0x002C|0",
        "    TX_NINE|0x002C|1", "    FRAME_ERROR|0x002C|0", "    OVERRUN_ERROR|0x002C|1", "    fill|0x002C|9",
        "main@valorad_ascii|0x0022|", "  [0]|0x0022|49", "  [1]|0x0023|50", "  [2]|0x0024|51", "  [3]|0x0025|52",
        "  [4]|0x0026|53", "main@valorad_int|0x0027|-2", "i|0x002A|4660", "nothing||"}));
    EXPECT_EQ(view.Rows()[2].parent, 0);
    EXPECT_EQ(view.Rows()[7].parent, 2);
    // A member named through its variable ("variable.member") shows alone, at its own address;
    // a path that reaches no member shows only its name.
    auto members = Watches({"USART_Status.val", "USART_Status.nothing", "i.val", ".val", "USART_Status."});
    EXPECT_TRUE(view.Knows("USART_Status.val"));
    EXPECT_FALSE(view.Knows("i.val"));
    ASSERT_EQ(view.Refresh(members), 0);
    EXPECT_EQ(Show(view.Rows()), (std::vector<std::string>{"USART_Status.val|0x002C|154", "USART_Status.nothing||",
                                                           "i.val||", ".val||", "USART_Status.||"}));

    view.SetHexDisplay(true);
    ASSERT_EQ(view.Refresh(list), 0);
    const auto& rows = view.Rows();
    EXPECT_EQ(rows[RowNamed(rows, "val")].value, "0x9A");
    EXPECT_EQ(rows[RowNamed(rows, "fill")].value, "0x09");
    EXPECT_EQ(rows[RowNamed(rows, "main@valorad_int")].value, "0xFFFE");
    EXPECT_EQ(rows[RowNamed(rows, "i")].value, "0x1234");
    EXPECT_EQ(rows[RowNamed(rows, "[0]")].value, "0x31");
}

TEST_F(ViewsTest, Xc8WritesKeepTheOtherBitsOfABitField) {
    QX_REQUIRE_REAL(dir, "xc8-v1.21-pic18f2550-template");
    SymbolTable symbols = ReadXc8(dir, "template_ad_usart_pic18f2550.X.production");
    Debug();
    Poke(Ram(0x22), {'1', '2', '3', '4', '5', 0xFE, 0xFF, 0, 0x34, 0x12, 0x9A});
    std::array<std::vector<_WATCH>, kWatchTabs> watches{Watches({"USART_Status", "main@valorad_ascii", "main@valorad_int"})};
    DebugViews views(*emu, device, host, watches);
    views.Watch().SetSymbols(&symbols, ToolChain::Xc8Pic18);
    views.Refresh(kRefreshWatch);
    auto row = [&](const char* name) { return RowNamed(views.Watch().Rows(), name); };

    EXPECT_EQ(views.WriteWatch(row("fill"), "3"), 0);
    EXPECT_EQ(Peek(Ram(0x2C), 1)[0], 0x3A);
    EXPECT_EQ(views.Watch().Rows()[row("val")].value, "58");  // refreshed after the edit
    EXPECT_EQ(views.WriteWatch(row("fill"), "16"), kViewRefused);  // 4 bits
    EXPECT_EQ(views.WriteWatch(row("main@valorad_int"), "-300"), 0);
    EXPECT_EQ(Peek(Ram(0x27), 2), (std::vector<uint8_t>{0xD4, 0xFE}));  // least significant first
    EXPECT_EQ(views.WriteWatch(row("USART_Status"), "1"), kViewRefused);  // no value of its own
    views.SetHexDisplay(true);
    EXPECT_EQ(views.Watch().Rows()[row("[2]")].value, "0x33");
    EXPECT_EQ(views.WriteWatch(row("[2]"), "41"), 0);  // the current base: hexadecimal
    EXPECT_EQ(Peek(Ram(0x24), 1)[0], 0x41);
    EXPECT_EQ(views.WriteWatch(row("[2]"), "-1"), kViewRefused);
    EXPECT_TRUE(host.boxes.empty());
}

// xc8 1.37, PIC18: uartBuffer ([16]uc at 0x30) and the bit ACKDT at bit address 0x7E2D.
TEST_F(ViewsTest, Xc8ArraysAndBits) {
    QX_REQUIRE_REAL(dir, "xc8-v1.37-pic18f4550-rtc");
    SymbolTable symbols = ReadXc8(dir, "RTC_HC05_PIC18F4550.X.production");
    Debug();
    std::vector<uint8_t> buffer(16);
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 3);
    Poke(Ram(0x30), buffer);
    Poke(Ram(0x7E2D / 8), {0x20});  // bit 5
    WatchView view(*emu, device);
    view.SetSymbols(&symbols, ToolChain::Xc8Pic18);
    ASSERT_EQ(view.Refresh(Watches({"uartBuffer", "ACKDT"})), 0);
    const auto& rows = view.Rows();
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[0].name, "uartBuffer");
    EXPECT_EQ(rows[16].name, "[15]");
    EXPECT_EQ(rows[16].address, "0x003F");
    EXPECT_EQ(rows[16].value, "45");
    EXPECT_EQ(rows[17].address, "0x0FC5");
    EXPECT_EQ(rows[17].value, "1");
    EXPECT_EQ(view.WriteValue(17, "0"), 0);
    EXPECT_EQ(view.WriteValue(17, "2"), kViewRefused);
    EXPECT_EQ(Peek(Ram(0x7E2D / 8), 1)[0], 0x00);
}

// Assembly and older-compiler symbols: the sum of up to 4 bytes, locals from their registers,
// larger symbols with no address or value.
TEST_F(ViewsTest, AssemblySymbolsAndRegisterLocals) {
    SymbolTable symbols;
    _SYMBOL counter;
    counter.name = "counter";
    counter.address = 0x40;
    counter.size = 2;
    symbols.Add(counter);
    _SYMBOL table = counter;
    table.name = "table";
    table.size = 6;
    symbols.Add(table);
    _SYMBOL local;
    local.name = "main@x";
    local.size = 2;
    local.registers = {{"r0x1000", 0x51}, {"r0x1001", 0x50}};
    symbols.Add(local);
    Debug();
    Poke(Ram(0x40), {0x34, 0x12});
    Poke(Ram(0x50), {0xAB, 0xCD});
    WatchView view(*emu, device);
    view.SetSymbols(&symbols, ToolChain::OldC);
    auto list = Watches({"counter", "table", "main@x", "_counter"});
    ASSERT_EQ(view.Refresh(list), 0);
    EXPECT_EQ(Show(view.Rows()), (std::vector<std::string>{"counter|0x0040|4660", "table||", "main@x|0x0000|43981", "_counter||"}));
    view.SetHexDisplay(true);
    ASSERT_EQ(view.Refresh(list), 0);
    EXPECT_EQ(view.Rows()[0].value, "0x1234");
    EXPECT_EQ(view.Rows()[2].value, "0xABCD");
    EXPECT_EQ(view.WriteValue(2, "0102"), 0);
    EXPECT_EQ(Peek(Ram(0x50), 2), (std::vector<uint8_t>{0x01, 0x02}));  // low byte to the first register
    EXPECT_EQ(view.WriteValue(1, "1"), kViewRefused);

    // Without a symbol table every name shows only itself; a failed read keeps the rows.
    ASSERT_EQ(sim.Control("emu", "noreply_cmd=3"), "ok");
    EXPECT_EQ(view.Refresh(list), kEmuFailed);
    EXPECT_EQ(view.Rows()[0].value, "0x1234");
    view.SetSymbols(nullptr, ToolChain::Assembly);
    ASSERT_EQ(view.Refresh(list), 0);
    EXPECT_EQ(Show(view.Rows()), (std::vector<std::string>{"counter||", "table||", "main@x||", "_counter||"}));
}

}  // namespace
}  // namespace qx::test
