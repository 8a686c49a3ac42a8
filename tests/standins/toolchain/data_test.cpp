// Relocatable data of the family tool chain: UDATA / IDATA sections in the assembler and the
// object file, their placement into the linker script's DATABANK ranges, data symbols as
// register operands, the generated __cinit run on the simulator's core, and the map's Symbols
// section read back with the IDE's reader.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/hex/intel_hex.h"
#include "ide/debuginfo/oldc_reader.h"
#include "standins/devices/core/p18_core.h"
#include "standins/devices/core/qx_core.h"
#include "standins/toolchain/isa/isa.h"
#include "standins/toolchain/objfile/object.h"
#include "tests/common/program_path.h"
#include "tests/common/temp_dir.h"
#include "tests/standins/toolchain/tool_runner.h"

namespace qx::test {
namespace {

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

using Sources = std::vector<std::pair<std::string, std::string>>;  // stem, text

// A project folder with obj/ and output/: assembles every source as obj/<stem>.asm (the way the
// old compiler's output is assembled) and links them into output/P.
class DataProject {
public:
    explicit DataProject(std::string device) : device_(std::move(device)) {
        fs::create_directories(dir() / "obj");
        fs::create_directories(dir() / "output");
    }
    const fs::path& dir() const { return tmp_.path(); }

    // Empty text when every source assembled; else the assembler's messages.
    std::string Assemble(const Sources& sources) {
        std::string out;
        for (const auto& [stem, text] : sources) {
            Write(dir() / "obj" / (stem + ".asm"), text);
            out += RunTool("qxasm.dll", AsmArgs(device_, stem, "obj\\" + stem + ".asm"), dir()).output;
            objects_.push_back("obj\\" + stem + ".o");
        }
        return out;
    }
    ToolRun Link() {
        std::vector<std::string> args{"-m", "-c"};
        args.insert(args.end(), objects_.begin(), objects_.end());
        args.insert(args.end(), {"-o", "output\\P", "-s", (ToolchainFolder() / "lkr" / (device_ + ".lkr")).string()});
        return RunTool("qxlink.dll", args, dir());
    }
    std::string Read(const std::string& name) const {
        auto text = ReadFileBytes(dir() / name);
        return text ? *text : std::string();
    }

private:
    std::string device_;
    TempDir tmp_;
    std::vector<std::string> objects_;
};

struct Bank {
    uint32_t start, end;
};

// The DATABANK ranges of a sample script.
std::vector<Bank> DataBanks(const std::string& device) {
    std::vector<Bank> banks;
    std::ifstream in(ToolchainFolder() / "lkr" / (device + ".lkr"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("DATABANK", 0) != 0) continue;
        const size_t s = line.find("START="), e = line.find("END=");
        banks.push_back({static_cast<uint32_t>(std::stoul(line.substr(s + 6), nullptr, 16)),
                         static_cast<uint32_t>(std::stoul(line.substr(e + 4), nullptr, 16))});
    }
    return banks;
}

TEST(DataObjects, SectionsSymbolsAndInitialValuesRoundTrip) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "obj");
    Write(tmp.path() / "m.asm",
          "  GLOBAL counter\n"
          "vars UDATA\ncounter RES 2\nflag RES 1\n"
          "  IDATA\ntext DB 7,\"ok\"\n"
          "STARTUP CODE 0x10\n  BANKBSR0 counter\n  MOVAR counter\n  MOVAR flag\n"
          "code_m CODE\n  BANKBSR1 text\n  RETURN\nshare UDATA_SHR 0x70\nsaved RES 1\n  CODE\n  MOVIA saved\n");
    ToolRun r = RunTool("qxasm.dll", AsmArgs("QX2E16", "m", "m.asm"), tmp.path());
    ASSERT_EQ(r.output, "");
    const std::string text = *ReadFileBytes(tmp.path() / "obj/m.o");
    auto obj = tc::ParseObject(text);
    ASSERT_TRUE(obj.ok()) << obj.message();
    EXPECT_EQ(tc::SerializeObject(*obj), text);
    std::map<std::string, std::pair<std::string, int64_t>> symbols;  // name -> section name, offset
    for (const tc::ObjSymbol& s : obj->symbols)
        if (s.kind == tc::ObjSymbol::kLabel) symbols[s.name] = {obj->sections[s.section].name, s.value};
    EXPECT_EQ(symbols["counter"], std::make_pair(std::string("vars"), int64_t{0}));
    EXPECT_EQ(symbols["flag"], std::make_pair(std::string("vars"), int64_t{2}));
    EXPECT_EQ(symbols["text"], std::make_pair(std::string(".idata"), int64_t{0}));
    ASSERT_EQ(obj->sections.size(), 5u);  // relocatable code, vars, .idata, code at 0x10, share
    EXPECT_TRUE(obj->sections[4].absolute);
    EXPECT_EQ(obj->sections[4].start, 0x70u);
    EXPECT_EQ(obj->sections[4].kind, tc::ObjSection::kUData);
    EXPECT_NE(text.find("SECTION UDATA 112 1 share ABS\n"), std::string::npos);
    EXPECT_NE(text.find("ITEM I MOVIA 0 2 1 0 17 1 #112\n"), std::string::npos) << text;  // its address is known
    EXPECT_EQ(obj->sections[1].kind, tc::ObjSection::kUData);
    EXPECT_EQ(obj->sections[1].size, 3u);
    EXPECT_EQ(obj->sections[2].kind, tc::ObjSection::kIData);
    EXPECT_EQ(obj->sections[2].size, 3u);
    EXPECT_TRUE(obj->sections[3].absolute);
    EXPECT_EQ(obj->sections[3].start, 0x10u);
    EXPECT_EQ(obj->sections[0].size, 3u);  // BANKBSR1 with its operand is one word

    // Damaged data records are refused as a whole.
    const char* damaged[] = {
        "QXOBJ 1\nCORE 16\nSECTION UDATA 0 1 x\nEND\n",                               // data as section 0
        "QXOBJ 1\nCORE 16\nSECTION REL 0 0\nSECTION UDATA 0 1\nEND\n",                // no name
        "QXOBJ 1\nCORE 16\nSECTION REL 0 0\nSECTION IDATA 4 1 x\nEND\n",              // an address
        "QXOBJ 1\nCORE 16\nSECTION REL 0 0\nSECTION IDATA 0 1 x OVR\nEND\n",          // initial values overlaid
        "QXOBJ 1\nCORE 16\nSECTION REL 0 0\nSECTION UDATA 0 1 x NEAR\nEND\n",
        "QXOBJ 1\nCORE 16\nFILE a\nSECTION REL 0 0\nSECTION UDATA 0 1 x\nITEM D - 1 0 1 0 1 1 #3\nEND\n",
        "QXOBJ 1\nCORE 16\nFILE a\nSECTION REL 0 0\nSECTION IDATA 0 1 x\nITEM I NOP 1 0 1 0 1 0\nEND\n",
        "QXOBJ 1\nCORE 16\nFILE a\nSECTION REL 0 0\nSECTION IDATA 0 1 x\nITEM D - 1 0 1 0 1 0\nEND\n",  // no value
        "QXOBJ 1\nCORE 16\nFILE a\nSECTION REL 0 0\nSECTION IDATA 0 2 x\nITEM D - 1 0 2 0 1 2 #1 #2\nEND\n",
        "QXOBJ 1\nCORE 16\nFILE a\nSECTION REL 0 0\nSECTION UDATA 0 1 x\nITEM R - 1 0 1 0 1 1 #1\nEND\n",
    };
    for (const char* d : damaged) EXPECT_FALSE(tc::ParseObject(d).ok()) << d;
}

struct SharingCase {
    const char* device;
    uint32_t fbits;      // width of the register field
    const char* filler;  // data placed first, to push the rest into bank 1
};

// Two modules, each with its own data and one GLOBAL symbol shared through EXTERN, and a
// section at a fixed address: every section lies inside one DATABANK, none overlaps another,
// and the EXTERN operand encodes the defining module's address.
TEST(DataLink, ModulesGetDisjointDataAndExternOperandsTheRightRegister) {
    for (const SharingCase& c : {SharingCase{"Q6F514", 7, ""}, SharingCase{"QX2E16", 8, ""},
                                 SharingCase{"QX8K16", 8, "big UDATA\nfill RES 0xDD\n"}}) {
        SCOPED_TRACE(c.device);
        DataProject p(c.device);
        ASSERT_EQ(p.Assemble({{"a", std::string(c.filler) + "  GLOBAL shared\n  UDATA\nshared RES 2\nmine RES 5\n"
                                    "  ORG 0\n  NOP\nsharebank UDATA_SHR 0x21\nPSAVE RES 2\n"},
                              {"b", "  EXTERN shared\n  UDATA\ntheirs RES 4\n"
                                    "  CODE\nuse: MOVAR shared\n  MOVAR shared+1\n  MOVAR theirs\n  RETURN\n"}}),
                  "");
        ToolRun r = p.Link();
        ASSERT_EQ(r.output, "");
        debuginfo::OldCMap map(p.Read("output/P.map"), {});
        const auto shared = map.Find("shared"), mine = map.Find("mine"), theirs = map.Find("theirs"), use = map.Find("use");
        ASSERT_TRUE(shared && mine && theirs && use);
        ASSERT_EQ(map.Find("PSAVE"), 0x21u);
        const std::vector<std::pair<uint32_t, uint32_t>> spans = {{*shared, 7}, {*theirs, 4}, {0x21, 2}};
        EXPECT_EQ(*mine, *shared + 2);
        const auto banks = DataBanks(c.device);
        for (const auto& span : spans) {
            const uint32_t start = span.first, size = span.second;
            EXPECT_TRUE(std::any_of(banks.begin(), banks.end(),
                                    [&](const Bank& b) { return start >= b.start && start + size - 1 <= b.end; }))
                << std::hex << start;
        }
        for (size_t i = 0; i < spans.size(); ++i) {
            for (size_t k = i + 1; k < spans.size(); ++k)
                EXPECT_TRUE(spans[i].first + spans[i].second <= spans[k].first ||
                            spans[k].first + spans[k].second <= spans[i].first)
                    << i << " " << k;
        }
        auto image = ReadIntelHexFile(p.dir() / "output/P.hex");
        ASSERT_TRUE(image.ok());
        const auto word = [&](uint32_t a) { return image->ByteAt(a * 2) | (image->ByteAt(a * 2 + 1) << 8); };
        const uint32_t mask = (1u << c.fbits) - 1;
        EXPECT_EQ(word(*use) & mask, *shared & mask);
        EXPECT_EQ(word(*use + 1) & mask, (*shared + 1) & mask);
        EXPECT_EQ(word(*use + 2) & mask, *theirs & mask);
        if (c.filler[0]) {
            EXPECT_GT(*shared, 0xFFu);
        }
        // The debug object keeps data symbols apart from code labels.
        const std::string cof = p.Read("output/P.cof");
        EXPECT_NE(cof.find("SYMBOL shared " + std::to_string(*shared) + " C"), std::string::npos) << cof;
    }
}

// UDATA_OVR sections of one name share one place, as large as the largest, in every module;
// at a fixed address too.
TEST(DataLink, OverlaySectionsShareTheirPlace) {
    DataProject p("QX2E16");
    ASSERT_EQ(p.Assemble({{"a", "temps UDATA_OVR\nta RES 3\n  UDATA\nafter RES 1\nstk UDATA_OVR 0x70\nsa RES 1\n"},
                          {"b", "temps UDATA_OVR\ntb RES 5\nstk UDATA_OVR 0x70\nsb RES 2\n  CODE\n  RETURN\n"}}),
              "");
    ASSERT_EQ(p.Link().output, "");
    debuginfo::OldCMap map(p.Read("output/P.map"), {});
    const auto ta = map.Find("ta"), tb = map.Find("tb"), after = map.Find("after");
    ASSERT_TRUE(ta && tb && after);
    EXPECT_EQ(*ta, *tb);
    EXPECT_TRUE(*after + 1 <= *ta || *ta + 5 <= *after);
    EXPECT_EQ(map.Find("sa"), 0x70u);
    EXPECT_EQ(map.Find("sb"), 0x70u);
}

// A variable of a fixed-address section above 0xFF is an operand in its own module as it is in
// another: the register field takes its low bits.
TEST(DataLink, FixedVariablesAboveTheFirstBankAreOperandsInTheirOwnModule) {
    DataProject p("QX2E16");
    ASSERT_EQ(p.Assemble({{"a", "vars UDATA 0x110\nx RES 1\n  GLOBAL x\n  CODE\n  MOVAR x\n  RETURN\n"},
                          {"b", "  EXTERN x\n  CODE\n  MOVAR x\n  RETURN\n"}}),
              "");
    ASSERT_EQ(p.Link().output, "");
    debuginfo::OldCMap map(p.Read("output/P.map"), {});
    EXPECT_EQ(map.Find("x"), 0x110u);
}

TEST(DataLink, DataThatDoesNotFitIsAnErrorWithoutOutputs) {
    DataProject p("QX1A14");  // one range of 0x60 bytes
    ASSERT_EQ(p.Assemble({{"a", "big UDATA\nbuf RES 0x40\n"}, {"b", "  UDATA\nmore RES 0x21\n  CODE\n  RETURN\n"}}), "");
    Write(p.dir() / "output/P.hex", "stale");
    ToolRun r = p.Link();
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.output.find("b.o:0: Error[2004]"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("'.udata'"), std::string::npos) << r.output;
    for (const char* ext : {".hex", ".cof", ".lst", ".map"}) EXPECT_FALSE(fs::exists(p.dir() / ("output/P" + std::string(ext)))) << ext;
}

struct BankCase {
    const char* name;
    const char* device;
    Sources sources;
    const char* warning;  // expected Warning[2012] text, "" for none
};

// A BANKBSR0 / BANKBSR1 that names a variable placed in another bank is Warning[2012] at the
// instruction's line, naming the variable and its address; the link still writes its outputs.
TEST(DataLink, BankSelectionOfAVariableInAnotherBankIsAWarning) {
    // Q6F514: bank 0 is 0x20-0x7F, bank 1 0x8C-0x9F (14-bit field); QX8K16: bank 1 from 0x10C.
    const std::string fill14 = "fill UDATA\npad RES 0x60\n", fill16 = "fill UDATA\npad RES 0xE0\n";
    const BankCase cases[] = {
        {"bank 0 variable, BANKBSR0", "Q6F514", {{"a", "  UDATA\nv RES 1\n  CODE\n  BANKBSR0 v\n  MOVAR v\n  RETURN\n"}}, ""},
        {"bank 1 variable, BANKBSR0", "Q6F514",
         {{"a", fill14 + "  UDATA\nv RES 1\n  CODE\n  NOP\n  BANKBSR0 v\n  MOVAR v\n  RETURN\n"}},
         "a.asm:7: Warning[2012] BANKBSR0 selects bank 0, but variable 'v' lies at 0x8C in bank 1"},
        {"bank 1 variable, BANKBSR1", "Q6F514",
         {{"a", fill14 + "  UDATA\nv RES 1\n  CODE\n  BANKBSR1 v\n  MOVAR v\n  BANKBSR0 pad\n  RETURN\n"}}, ""},
        {"bank 0 variable, BANKBSR1", "QX2E16",
         {{"a", "  UDATA\nv RES 1\n  CODE\n  BANKBSR1 v\n  RETURN\n"}},
         "a.asm:4: Warning[2012] BANKBSR1 selects bank 1, but variable 'v' lies at 0x20 in bank 0"},
        {"EXTERN variable of another module", "QX8K16",
         {{"a", fill16 + "  GLOBAL shared\n  UDATA\nshared RES 2\n"},
          {"b", "  EXTERN shared\n  CODE\n  BANKBSR1 shared\n  BANKBSR0 shared\n  MOVAR shared\n  RETURN\n"}},
         "b.asm:4: Warning[2012] BANKBSR0 selects bank 0, but variable 'shared' lies at 0x10C in bank 1"},
        {"constants and code labels are not checked", "Q6F514",
         {{"a", "TRISX EQU 0x85\n  CODE\nhere: BANKBSR0 TRISX\n  BANKBSR1 here\n  RETURN\n"}}, ""},
    };
    for (const BankCase& c : cases) {
        SCOPED_TRACE(c.name);
        DataProject p(c.device);
        ASSERT_EQ(p.Assemble(c.sources), "");
        ToolRun r = p.Link();
        EXPECT_EQ(r.exit_status, 0) << r.output;
        if (c.warning[0]) {
            EXPECT_NE(r.output.find(c.warning), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("Warning[2012]"), r.output.rfind("Warning[2012]")) << "one per instruction";
        } else {
            EXPECT_EQ(r.output, "");
        }
        for (const char* ext : {".hex", ".cof", ".lst", ".map"})
            EXPECT_TRUE(fs::exists(p.dir() / ("output/P" + std::string(ext)))) << ext;
    }
}

// The object keeps the name a bank selection was given as an optional last field of its item;
// objects written before have no such field and still read. A name that is not a symbol of the
// object, or the field on another instruction, is damage.
TEST(DataObjects, BankSelectionKeepsItsVariable) {
    const std::string head = "QXOBJ 1\nCORE 14\nFILE a.asm\nSECTION REL 0 2\nSECTION UDATA 0 1 .udata\nSYMBOL L - v 1 0 -\n";
    auto old = tc::ParseObject(head + "ITEM I BANKBSR0 0 0 1 0 3 0\nITEM I MOVAR 0 1 1 0 4 1 @v\nEND\n");
    ASSERT_TRUE(old.ok()) << old.message();
    EXPECT_EQ(old->items[0].bank_symbol, "");
    const std::string named = head + "ITEM I BANKBSR1 0 0 1 0 3 0 @v\nEND\n";
    auto obj = tc::ParseObject(named);
    ASSERT_TRUE(obj.ok()) << obj.message();
    EXPECT_EQ(obj->items[0].bank_symbol, "v");
    EXPECT_EQ(tc::SerializeObject(*obj), named);
    for (const char* item : {"ITEM I BANKBSR0 0 0 1 0 3 0 @w\n", "ITEM I NOP 0 0 1 0 3 0 @v\n",
                             "ITEM I BANKBSR0 0 0 1 0 3 0 @\n", "ITEM I BANKBSR0 0 0 1 0 3 0 v\n",
                             "ITEM I BANKBSR0 0 0 1 0 3 0 @v @v\n", "ITEM R - 0 0 1 0 3 0 @v\n"})
        EXPECT_FALSE(tc::ParseObject(head + item + "END\n").ok()) << item;
}

struct CinitCase {
    const char* device;
    isa::Core core;
    uint32_t words;
    const char* filler;  // UDATA placed before the IDATA, to push it into another bank
};

// The generated __cinit stores every IDATA byte: after the start-up code ran it on the
// simulator's core, RAM holds the initial values, also in banks 1 and 2, and BSR is 0 again.
TEST(DataLink, CinitPutsInitialValuesIntoRam) {
    const CinitCase cases[] = {
        {"QX2E16", isa::Core::k16, 4096, ""},
        {"Q6F514", isa::Core::k14, 2048, "fill UDATA\npad RES 0x60\n"},
        {"QX8K16", isa::Core::k16, 16384, "fill UDATA\npad RES 0xE0\nfill2 UDATA\npad1 RES 0xF4\n"},
        {"QX8P18", isa::Core::k18, 8192, "fill UDATA\npad RES 0x100\n"},  // bank 1, outside the access bank
    };
    for (const CinitCase& c : cases) {
        SCOPED_TRACE(c.device);
        DataProject p(c.device);
        const std::string start = "  EXTERN __cinit\n  ORG 0\n  CALL __cinit\nstop: GOTO stop\n";
        ASSERT_EQ(p.Assemble({{"start", start},
                              {"vals", std::string(c.filler) + "  GLOBAL table\n  IDATA\ntable DB 0x11,0xFE,-2\n"
                                       "msg DB \"Hi\"\n  UDATA\nplain RES 1\nptr IDATA\nlow_of DB low(msg)\n"}}),
                  "");
        ToolRun r = p.Link();
        ASSERT_EQ(r.output, "");
        debuginfo::OldCMap map(p.Read("output/P.map"), {});
        const auto table = map.Find("table"), msg = map.Find("msg"), low_of = map.Find("low_of"),
                   stop = map.Find("stop"), cinit = map.Find("__cinit");
        ASSERT_TRUE(table && msg && low_of && stop && cinit);
        auto image = ReadIntelHexFile(p.dir() / "output/P.hex");
        ASSERT_TRUE(image.ok());
        std::unique_ptr<devsim::SimCore> sim;
        uint32_t bsr = devsim::QxCore::BSR;
        if (c.core == isa::Core::k18) {
            auto p18 = std::make_unique<devsim::P18Core>();
            p18->Configure(c.words);
            sim = std::move(p18);
            bsr = 0xFE0;
        } else {
            auto qx = std::make_unique<devsim::QxCore>();
            qx->Configure(c.core, c.words);
            sim = std::move(qx);
        }
        devsim::SimCore& core = *sim;
        for (uint32_t w = 0; w < c.words; ++w)
            if (image->Has(2 * w)) core.WriteProgramWord(w, static_cast<uint16_t>(image->ByteAt(2 * w) | image->ByteAt(2 * w + 1) << 8));
        core.SetBreakpoint(*stop, true);
        uint64_t executed = 0;
        ASSERT_EQ(core.Run(10000, -1, executed), devsim::CoreStop::Breakpoint);
        const std::vector<uint8_t> expected = {0x11, 0xFE, 0xFE, 'H', 'i'};
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(core.PeekData(*table + i), expected[i]) << i;
        EXPECT_EQ(core.PeekData(*low_of), *msg & 0xFF);
        EXPECT_EQ(core.PeekData(bsr), 0);
        if (c.filler[0]) {
            EXPECT_GE(*table, c.core == isa::Core::k14 ? 0x80u : c.core == isa::Core::k18 ? 0x100u : 0x200u);
        }
    }
}

// Without IDATA the generated routine is a lone RETURN; without a reference it is not made.
TEST(DataLink, CinitIsMadeOnlyWhenReferenced) {
    DataProject p("QX2E16");
    ASSERT_EQ(p.Assemble({{"a", "  EXTERN __cinit\n  ORG 0\n  CALL __cinit\n"}}), "");
    ASSERT_EQ(p.Link().output, "");
    const auto cinit = debuginfo::OldCMap(p.Read("output/P.map"), {}).Find("__cinit");
    ASSERT_TRUE(cinit);
    auto image = ReadIntelHexFile(p.dir() / "output/P.hex");
    EXPECT_EQ(image->ByteAt(*cinit * 2) | image->ByteAt(*cinit * 2 + 1) << 8, 0x0002);  // RETURN

    DataProject q("QX2E16");
    ASSERT_EQ(q.Assemble({{"a", "  IDATA\nv DB 1\n  ORG 0\n  NOP\n"}}), "");
    ASSERT_EQ(q.Link().output, "");
    EXPECT_FALSE(debuginfo::OldCMap(q.Read("output/P.map"), {}).Find("__cinit"));
}

// The Symbols section as the IDE reads it: compiler registers (r0x...) become local to the C
// file whose assembly defined them; program and data symbols keep their addresses.
TEST(DataLink, MapSymbolsReadBackWithTheIdeReader) {
    DataProject p("Q6F514");
    ASSERT_EQ(p.Assemble({{"main", "  GLOBAL _main,_count\n  UDATA\nr0x1001 RES 1\n_count RES 2\n"
                                   "S_main__main CODE\n_main: MOVAR r0x1001\n  RETURN\n"},
                          {"util", "  UDATA\nr0x1001 RES 1\n  CODE\n_util: RETURN\n"}}),
              "");
    ASSERT_EQ(p.Link().output, "");
    const std::string text = p.Read("output/P.map");
    debuginfo::OldCMap map(text, {"util.c", "main.c"});
    const auto main_r = map.Find("r0x1001@1"), util_r = map.Find("r0x1001@0"), count = map.Find("_count"),
               main_fn = map.Find("_main");
    ASSERT_TRUE(main_r && util_r && count && main_fn) << text;
    EXPECT_NE(*main_r, *util_r);
    EXPECT_EQ(*count, *main_r + 1);
    EXPECT_FALSE(map.Find("r0x1001"));
    EXPECT_NE(text.find("                        _main   0x0000"), std::string::npos) << text;
    EXPECT_NE(text.find("     program     extern obj/main.asm\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        data     static obj/util.asm\n"), std::string::npos) << text;
    SymbolTable symbols;
    map.AddGlobals(symbols);
    EXPECT_TRUE(symbols.Find("_count"));
}

// gplink as the referee: the same module (two UDATA variables, an IDATA table, code at 0)
// linked by gpasm/gplink for a PIC16F887, whose general-purpose RAM also starts at 0x20, and by
// the family tools for the Q6F514 gets the same data addresses, and the IDE's reader takes
// both maps alike.
TEST(DataLink, DataAddressesAgreeWithGplink) {
    const auto gpasm = OnPath("gpasm"), gplink = OnPath("gplink");
    const fs::path script = "/usr/share/gputils/lkr/16f887_g.lkr";
    if (!gpasm || !gplink || !fs::exists(script)) GTEST_SKIP() << "gputils (gpasm, gplink, 16f887_g.lkr) not installed";
    TempDir tmp;
    Write(tmp.path() / "a.asm",
          "\tlist p=16f887\n\t#include <p16f887.inc>\n\tglobal shared, _main\n"
          "\tudata\nshared\tres 2\nr0x1001\tres 1\n\tidata\ntbl\tdb 1,2,3\n"
          "STARTUP\tcode 0\n_main\tmovwf shared\n\tmovwf r0x1001\n\tgoto $\n\tend\n");
    for (std::vector<std::string> argv : {std::vector<std::string>{gpasm->string(), "-c", "a.asm"},
                                          {gplink->string(), "-m", "-s", script.string(), "-o", "p.hex", "a.o"}}) {
        ProcessSpec spec{.argv = argv, .workingDir = tmp.path(), .outputFile = tmp.path() / "gp.txt", .timeoutMs = 30000};
        ProcessResult r = RunProcess(spec);
        ASSERT_TRUE(r.ended() && r.exitStatus == 0) << argv[0] << ": " << ReadFileBytes(tmp.path() / "gp.txt").value();
    }
    DataProject p("Q6F514");
    ASSERT_EQ(p.Assemble({{"a", "  GLOBAL shared,_main\n  UDATA\nshared RES 2\nr0x1001 RES 1\n  IDATA\ntbl DB 1,2,3\n"
                                "STARTUP CODE 0\n_main MOVAR shared\n  MOVAR r0x1001\n  GOTO $\n  END\n"}}),
              "");
    ASSERT_EQ(p.Link().output, "");
    const debuginfo::OldCMap theirs(ReadFileBytes(tmp.path() / "p.map").value(), {"a.c"});
    const debuginfo::OldCMap ours(p.Read("output/P.map"), {"a.c"});
    for (const char* name : {"shared", "r0x1001@0", "tbl", "_main"}) {
        ASSERT_TRUE(theirs.Find(name)) << name;
        EXPECT_EQ(ours.Find(name), theirs.Find(name)) << name;
    }
}

}  // namespace
}  // namespace qx::test
