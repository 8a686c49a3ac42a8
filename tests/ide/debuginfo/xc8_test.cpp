// The XC8 readers on real XC8 1.x outputs: variables with types, arrays, pointers, structures,
// unions and bit-fields from the .sdb with addresses from the .map; the function table; the
// function lines of the dump; edge cases of the type records that the real files do not show.
#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include "common/host/recording_host.h"
#include "ide/debuginfo/cdebugger_format.h"
#include "ide/debuginfo/xc8_reader.h"
#include "ide/debuginfo/xc8_types.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/debuginfo/debuginfo_test_util.h"

namespace qx {
namespace {

using namespace debuginfo;

const _SYMBOL_MEMBER* Member(const std::vector<_SYMBOL_MEMBER>& members, const std::string& name) {
    for (const auto& m : members) {
        if (m.name == name) return &m;
        if (const auto* inner = Member(m.members, name)) return inner;
    }
    return nullptr;
}

struct Xc8Set {
    SymbolTable symbols;
    std::vector<stru_FunctionInfo> functions;
    std::optional<uint32_t> main;
};

Xc8Set ReadSet(const fs::path& dir, const std::string& stem) {
    Xc8Set set;
    std::string map = test::ReadAll(dir / (stem + ".map"));
    ReadSdbSymbols(test::ReadAll(dir / (stem + ".sdb")), Xc8MapIndex(map), set.symbols);
    set.functions = ReadXc8Functions(map, set.main);
    return set;
}

TEST(Xc8Symbols, Pic18VariablesLocalsArraysPointersAndBits) {
    QX_REQUIRE_REAL(dir, "xc8-v1.37-pic18f4550-rtc");
    Xc8Set set = ReadSet(dir, "RTC_HC05_PIC18F4550.X.production");
    const SymbolTable& s = set.symbols;

    const _SYMBOL* buffer = s.Find("_uartBuffer");  // `[16]uc, bssCOMRAM 000030
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->shape, kShapeArray);
    EXPECT_EQ(buffer->typeCode, kTypeUChar);
    EXPECT_EQ(buffer->size, 16u);
    EXPECT_EQ(buffer->address, 0x30u);

    const _SYMBOL* local = s.Find("main@RTC_data");  // a local of main: `[8]uc at 000075
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->owner, "main");
    EXPECT_EQ(local->address, 0x75u);
    EXPECT_EQ(local->size, 8u);

    const _SYMBOL* pointer = s.Find("sprintf@sp");  // `*.39uc
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->shape, kShapePointer);
    EXPECT_EQ(pointer->typeCode, kTypeUChar);
    EXPECT_EQ(pointer->size, 2u);

    const _SYMBOL* bit = s.Find("_ACKDT");  // `VEb, a bit address
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->typeCode, kTypeBit);
    EXPECT_EQ(bit->address, 0x7E2Du);

    const _SYMBOL* counter = s.Find("_i");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->typeCode, kTypeUInt);
    EXPECT_EQ(counter->shape, kShapePlain);

    EXPECT_EQ(s.Find("_main"), nullptr);     // functions are no variables
    EXPECT_EQ(s.Find("_UART_ISR"), nullptr);  // `II(v: an interrupt function
    EXPECT_EQ(s.Find("_dpowers"), nullptr);  // constant array in program memory
}

TEST(Xc8Symbols, UnionsOfBitFieldStructures) {
    QX_REQUIRE_REAL(dir, "xc8-v1.33-pic16f1704-streamdcc");
    Xc8Set set = ReadSet(dir, "main");
    // [u S101 . 1 `S87 1 . 1 0 `S96 1 . 1 0 ]: two structures of bit-fields over one byte.
    const _SYMBOL* intcon = set.symbols.Find("_INTCONbits");
    ASSERT_NE(intcon, nullptr);
    EXPECT_TRUE(intcon->aggregate);
    EXPECT_EQ(intcon->address, 0x0Bu);
    ASSERT_EQ(intcon->members.size(), 2u);
    EXPECT_TRUE(intcon->members[0].aggregate);
    EXPECT_EQ(intcon->members[0].members.size(), 8u);  // S87: IOCIF .. GIE, nothing of S96
    EXPECT_EQ(intcon->members[1].members.size(), 4u);  // S96: ., T0IF, ., T0IE

    const _SYMBOL_MEMBER* gie = Member(intcon->members, "GIE");
    ASSERT_NE(gie, nullptr);
    EXPECT_EQ(gie->typeCode, kTypeUChar);
    EXPECT_EQ(gie->bitWidth, 1);
    EXPECT_EQ(gie->bitPosition, 7);
    EXPECT_EQ(gie->offset, 0u);
    const _SYMBOL_MEMBER& gap = intcon->members[1].members[0];  // `uc 1 . 1 0 :2:0
    EXPECT_EQ(gap.bitWidth, 2);
    EXPECT_EQ(gap.bitPosition, 0);

    const _SYMBOL* lata5 = set.symbols.Find("_LATA5");
    ASSERT_NE(lata5, nullptr);
    EXPECT_EQ(lata5->address, 0x865u);
}

TEST(Xc8Functions, MapCodeLinesGiveRangesAndMain) {
    QX_REQUIRE_REAL(dir, "xc8-v1.37-pic18f4550-rtc");
    Xc8Set set = ReadSet(dir, "RTC_HC05_PIC18F4550.X.production");
    auto find = [&](const std::string& name) -> const stru_FunctionInfo* {
        for (const auto& f : set.functions)
            if (f.name == name) return &f;
        return nullptr;
    };
    const stru_FunctionInfo* main = find("_main");  // _main CODE 11F2 0000 141
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->start, 0x11F2u);
    EXPECT_EQ(main->end, 0x11F2u + 141 - 2);
    EXPECT_EQ(set.main, 0x11F2u);
    ASSERT_NE(find("_UART_ISR"), nullptr);
    ASSERT_NE(find("i2_LCD_Port"), nullptr);
    EXPECT_EQ(find("_dpowers"), nullptr);  // SMALLCONST, not CODE
    std::set<std::string> names;
    for (const auto& f : set.functions) EXPECT_TRUE(names.insert(f.name).second) << f.name;
}

// The interrupt function's map line gives the vector (0x0008) and the size of the body, which
// lies in its own section (__pintcode_body .. __end_of_UART_ISR): the range is the body, no two
// functions overlap, and every C line of the build falls inside a function.
TEST(Xc8Functions, InterruptBodyGivesTheRange) {
    QX_REQUIRE_REAL(dir, "xc8-v1.37-pic18f4550-rtc");
    const std::string stem = "RTC_HC05_PIC18F4550.X.production";
    Xc8Set set = ReadSet(dir, stem);
    std::map<int, uint32_t> first;
    std::string dump = test::Xc8Pic18LineDump(test::ReadAll(dir / (stem + ".lst")), "Main.c", first);
    AssignFunctionLines(set.functions, dump, "/p", SourceIndex({"/p/Main.c"}));
    const stru_FunctionInfo* isr = nullptr;
    for (const auto& f : set.functions)
        if (f.name == "_UART_ISR") isr = &f;
    ASSERT_NE(isr, nullptr);
    EXPECT_EQ(isr->start, 0xCF6u);
    EXPECT_EQ(isr->end, 0xEBEu);
    EXPECT_TRUE(isr->hasLines);
    EXPECT_EQ(isr->firstLine, 108);  // the first C line of the body
    for (const auto& a : set.functions)
        for (const auto& b : set.functions) {
            if (&a != &b) {
                EXPECT_TRUE(a.end < b.start || b.end < a.start) << a.name << " overlaps " << b.name;
            }
        }
    ASSERT_GT(first.size(), 100u);
    for (const auto& [line, address] : first) {
        int owners = 0;
        for (const auto& f : set.functions) owners += address >= f.start && address <= f.end;
        EXPECT_EQ(owners, 1) << "Main.c line " << line << " at " << std::hex << address;
    }
}

// XC8 up to 1.34 cuts the names of the map's function list to 15 characters; the symbol at the
// same address gives the whole name, so lookups by name find the function.
TEST(Xc8Functions, CutMapNamesAreCompleted) {
    struct Case {
        const char* fixture;
        const char* stem;
    } cases[] = {{"xc8-v1.21-pic18f2550-template", "template_ad_usart_pic18f2550.X.production"},
                 {"xc8-v1.33-pic16f1704-streamdcc", "main"}};
    int checked = 0;
    for (const Case& c : cases) {
        const fs::path dir = test::RealFixture(c.fixture);
        if (dir.empty()) continue;
        ++checked;
        Xc8Set set = ReadSet(dir, c.stem);
        std::string map = test::ReadAll(dir / (std::string(c.stem) + ".map"));
        Xc8MapIndex index(map);
        bool initialization = false;
        for (const auto& f : set.functions) {
            EXPECT_NE(f.name, "__initializatio") << c.fixture;
            initialization |= f.name == "__initialization";
            EXPECT_EQ(index.Find(f.name), f.start) << c.fixture << " " << f.name;
        }
        EXPECT_TRUE(initialization) << c.fixture;
    }
    if (checked == 0) GTEST_SKIP() << "real compiler outputs not found: " QX_REAL_FIXTURES;
    // A name of exactly that width is kept when the symbol list holds it; the shortest completion
    // at the same address wins over longer ones and over names elsewhere.
    std::string map =
        "\t\t_LCD_WriteStrin\t\tCODE           \t0100\t0000\t20\n"
        "\t\t_exactly_15_chr\t\tCODE           \t0200\t0000\t10\n"
        "_LCD_WriteString2        text1        000300\n"
        "_LCD_WriteString         text2        000100\n"
        "_LCD_WriteStringX        text2        000100\n"
        "_exactly_15_chr          text3        000200\n"
        "_exactly_15_chrs         text3        000200\n";
    std::optional<uint32_t> main;
    auto functions = ReadXc8Functions(map, main);
    ASSERT_EQ(functions.size(), 2u);
    EXPECT_EQ(functions[0].name, "_LCD_WriteString");
    EXPECT_EQ(functions[1].name, "_exactly_15_chr");
}

TEST(Xc8Functions, DumpLinesFillFirstAndLastLine) {
    std::vector<stru_FunctionInfo> functions(2);
    functions[0].name = "_main";
    functions[0].start = 0x100;
    functions[0].end = 0x11E;
    functions[1].name = "_isr";
    functions[1].start = 0x8;
    functions[1].end = 0x20;
    std::string dump =
        "COFF File and Optional Headers\n\nLine Number Table\nLine     Address  Symbol\n"
        "12       0x100     /p/main.c\n15       0x10a     /p/main.c\n13       0x11e     /p/main.c\n"
        "40       0x200     /p/main.c\n\n";
    SourceIndex sources({"/p/other.c", "/p/main.c"});
    AssignFunctionLines(functions, dump, "/p", sources);
    EXPECT_TRUE(functions[0].hasLines);
    EXPECT_EQ(functions[0].firstLine, 12);
    EXPECT_EQ(functions[0].lastLine, 13);  // the most recent entry, not the largest
    EXPECT_EQ(functions[0].file, 1);
    EXPECT_FALSE(functions[1].hasLines);
}

TEST(Xc8Functions, Pic14FunctionLinesOfTheDump) {
    std::string dump =
        "COFF File and Optional Headers\n\n"
        "\t\t_main       \t\tCODE           \t000c\t0040\t5\t/p/main.c\n"
        "\t\t_delay       \t\tCODE           \t001e\t0060\t3\t/p/delay.c\n"
        "\t\t_main       \t\tCODE           \t0001\t0090\t2\t/p/main.c\n";
    SourceIndex sources({"/p/main.c", "/p/delay.c"});
    std::optional<uint32_t> main;
    auto functions = ReadPic14Functions(dump, sources, main);
    ASSERT_EQ(functions.size(), 2u);  // a name seen before is ignored
    EXPECT_EQ(functions[0].firstLine, 12);  // printed in hexadecimal
    EXPECT_EQ(functions[0].lastLine, 16);
    EXPECT_EQ(functions[0].start, 0x40u);
    EXPECT_FALSE(functions[0].hasLines);
    EXPECT_EQ(functions[1].file, 1);
    EXPECT_EQ(main, 0x40u);
}

// Records no real file here holds: an enumeration, a structure with multi-byte members, an
// array member, wide bit-fields and a structure that names itself.
TEST(Xc8Types, EnumerationsStructuresAndBrokenRecords) {
    std::string sdb =
        "[e E12 colour `uc RED 0 GREEN 1 ]\n"
        "[s S20 point 5 `ui 1 x 2 0 `[3]uc 1 name 3 2 ]\n"
        "[s S30 flags 2 `ui 1 hi 2 0 :12:4 `ui 1 lo 2 0 :4:0 ]\n"
        "[s S40 loop 1 `S40 1 self 1 0 ]\n"
        "[v _c c `E12  1 e 1 0 ]\n[v _p p `S20  1 e 5 0 ]\n[v _f f `VES30  1 e 2 0 ]\n"
        "[v _l l `S40  1 e 1 0 ]\n[v _g g `(v  1 e 0 0 ]\n[v _isr isr `II(v  1 e 1 0 ]\n[v _fp fp `*.2(v  1 e 2 0 ]\n[v _x x `uc 1 e one 0 ]\n[v _nomap nomap `uc  1 e 1 0 ]\n"
        "[v _abs abs `VEuc  1 e 1 @42 ]\n";
    std::string map = "_c  bssCOMRAM  000010\n_p  bssCOMRAM  000020\n_f bss 30\n_l bss 40\n_x bss 50\n"
                      "_isr intcode 8\n_fp bss 60\n";
    SymbolTable s;
    ReadSdbSymbols(sdb, Xc8MapIndex(map), s);
    ASSERT_NE(s.Find("_c"), nullptr);
    EXPECT_EQ(s.Find("_c")->shape, kShapeEnum);
    EXPECT_EQ(s.Find("_c")->typeCode, kTypeUChar);
    const _SYMBOL* p = s.Find("_p");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->members.size(), 2u);
    EXPECT_EQ(p->members[0].typeCode, kTypeUInt);
    EXPECT_EQ(p->members[1].shape, kShapeArray);
    EXPECT_EQ(p->members[1].offset, 2u);
    EXPECT_EQ(p->members[1].size, 3u);
    const _SYMBOL* f = s.Find("_f");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->members.size(), 2u);
    EXPECT_EQ(f->members[0].bitWidth, 12);
    EXPECT_EQ(f->members[0].bitPosition, 4);
    ASSERT_NE(s.Find("_l"), nullptr);  // self-reference ends at the nesting limit
    EXPECT_EQ(s.Find("_g"), nullptr);
    EXPECT_EQ(s.Find("_isr"), nullptr);  // a qualifier before the parenthesis: still a function
    ASSERT_NE(s.Find("_fp"), nullptr);   // a pointer to a function is a variable
    EXPECT_EQ(s.Find("_fp")->shape, kShapePointer);
    EXPECT_EQ(s.Find("_x"), nullptr);  // size is no number
    EXPECT_EQ(s.Find("_nomap"), nullptr);
    ASSERT_NE(s.Find("_abs"), nullptr);
    EXPECT_EQ(s.Find("_abs")->address, 42u);
}

// A PIC18-mode project from the real build: HEX, .sdb and .map in output/, and a dump whose line
// table holds, for every ";Main.c: N:" marker of the real listing, the address of the first
// instruction after it (what the dumper reads from the debug object of such a build).
TEST(Xc8Load, Pic18ProjectLinesFunctionsAndSymbols) {
    QX_REQUIRE_REAL(real, "xc8-v1.37-pic18f4550-rtc");
    const std::string stem = "RTC_HC05_PIC18F4550.X.production";
    test::TempDir tmp;
    const fs::path& dir = tmp.path();
    for (const char* ext : {".hex", ".sdb", ".map"}) test::CopyInto(real / (stem + ext), dir / "output" / (std::string("Rtc") + ext));
    std::map<int, uint32_t> firstAddress;
    std::string dump = test::Xc8Pic18LineDump(test::ReadAll(real / (stem + ".lst")), "Main.c", firstAddress);
    test::WriteText(dir / "output/Rtc.cofv", dump + "\n");  // no "COFF" line: not needed in PIC18 mode
    RecordingHost host;
    CDebuggerFormat debug(host);
    ASSERT_TRUE(debug.Load({dir, "Rtc", {(dir / "LCD.h").string(), (dir / "Main.c").string()}, ToolChain::Xc8Pic18, 16384}));
    EXPECT_TRUE(host.boxes.empty());

    ASSERT_GT(debug.LineTable().size(), 50u);
    for (const auto& [line, address] : firstAddress) {
        EXPECT_EQ(debug.FindAddress(line, 1), address) << line;
        EXPECT_EQ(debug.FindLine(address), (SourceLine{line, 1}));
    }
    EXPECT_EQ(debug.FindLine(0x11F3), SourceLine{});  // inside an instruction
    EXPECT_EQ(debug.MainAddress(), 0x11F2u);
    EXPECT_TRUE(debug.IsCodeAddress(0x11F2));  // byte addresses
    EXPECT_TRUE(debug.IsCodeAddress(0x11F3));
    const stru_FunctionInfo* main = nullptr;
    for (const auto& f : debug.Functions())
        if (f.name == "_main") main = &f;
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->hasLines);
    EXPECT_EQ(main->file, 1);
    EXPECT_GT(main->lastLine, 0);
    EXPECT_LE(main->firstLine, main->lastLine);
    EXPECT_NE(debug.FindAddress(main->firstLine, 1), -1);
    ASSERT_NE(debug.Symbols().Find("_uartBuffer"), nullptr);
}

}  // namespace
}  // namespace qx
