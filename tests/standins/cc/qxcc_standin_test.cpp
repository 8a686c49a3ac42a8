// The staged old C compiler stand-in (qxcc.dll and its variants) run with the build's exact
// command line on the OldC sample: the object and the family assembly it must leave, the link
// with the family linker and the run-time library, the program run on the family core, a
// compute-only program against SDCC + gputils on gpsim, and refused input.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "common/hex/intel_hex.h"
#include "common/platform/process.h"
#include "ide/build/batch_line.h"
#include "ide/build/tool_output.h"
#include "ide/debuginfo/oldc_reader.h"
#include "standins/devices/core/qx_core.h"
#include "tests/common/temp_dir.h"
#include "tests/standins/devices/gpsim_referee.h"

namespace qx {
namespace {

const fs::path kStage = fs::path(QX_TOOLCHAIN_STAGE) / "mcu";

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The first "Symbols" table of a map (the family linker's and gplink's have the same columns):
// name -> address.
std::map<std::string, uint32_t> MapSymbols(const std::string& map) {
    std::map<std::string, uint32_t> out;
    bool in = false;
    int skip = 0;
    for (const auto& l : Lines(map)) {
        std::istringstream words(l);
        std::string name, address, location;
        if (!in) {
            if (words >> name && name == "Symbols") in = true, skip = 2;  // gplink: "Symbols - Sorted by Name"
            continue;
        }
        if (skip > 0) {
            --skip;
            continue;
        }
        if (!(words >> name >> address >> location)) break;
        out[name] = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
    }
    return out;
}

// Runs a batch line in `dir` as the build does; returns the exit status.
int RunLine(const std::string& line, const fs::path& dir) {
    auto cmd = ParseBatchLine(line);
    EXPECT_TRUE(cmd.ok()) << line;
    if (!cmd) return -1;
    ProcessSpec spec;
    spec.argv = cmd->argv;
    spec.workingDir = dir;
    spec.outputFile = dir / NativeSeparators(cmd->outputFile);
    spec.timeoutMs = 120000;
    ProcessResult r = RunProcess(spec);
    return r.ended() ? r.exitStatus : -1;
}

int RunTool(std::vector<std::string> argv, const fs::path& dir, std::string* output = nullptr) {
    ProcessSpec spec;
    spec.argv = std::move(argv);
    spec.workingDir = dir;
    spec.outputFile = dir / "tool.out";
    spec.timeoutMs = 120000;
    ProcessResult r = RunProcess(spec);
    if (output) *output = ReadAll(dir / "tool.out");
    return r.ended() ? r.exitStatus : -1;
}

// Errors as the build's output filter counts them.
int Errors(const std::string& text) {
    int errors = 0;
    for (const std::string& l : Lines(text))
        if (!IsDroppedToolLine(l) && ClassifyToolLine(l) == LineCount::Error) ++errors;
    return errors;
}

class QxccStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kStage / "sdcc" / "bin" / "sdcc") || !fs::exists(kStage / "bina" / "qxcc.dll"))
            GTEST_SKIP() << "SDCC is not staged in " << kStage << " (run scripts/setup.sh, then build)";
        dir_ = tmp_.path() / "OldC";
        fs::create_directories(dir_);
        for (const auto& e : fs::directory_iterator(fs::path(QX_SOURCE_DIR) / "data/samples/OldC"))
            fs::copy(e.path(), dir_ / e.path().filename());
        for (const char* sub : {"obj", "output"}) fs::create_directories(dir_ / sub);
        // The header folders as the build leaves them: qx.h with CR LF line ends and the chip's
        // define after its third line.
        std::string patched;
        int number = 0;
        for (const auto& line : Lines(ReadAll(kStage / "inc" / "qx.h"))) {
            patched += line + "\r\n";
            if (++number == 3) patched += "#define _Q6F514\r\n";
        }
        for (const char* sub : {"header", "inc"}) {
            fs::create_directories(tmp_.path() / "T" / sub);
            std::ofstream(tmp_.path() / "T" / sub / "qx.h", std::ios::binary) << patched;
        }
    }

    // The build's compile line for an old-compiler source (note the doubled blanks).
    int Compile(const std::string& source, const std::string& device = "Q6F514",
                const std::string& tool = "qxcc.dll", const std::string& extra = "") {
        std::string stem = source.substr(0, source.size() - 2);
        return RunLine("\"" + (kStage / "bina" / tool).string() + "\" -V --verbose --use-non-free -mmc8x -p" + device +
                           " -Wa -I\"" + (tmp_.path() / "T" / "header").string() + "\"  -I\"" +
                           (tmp_.path() / "T" / "inc").string() +
                           "\" -o obj\\" + stem + ".o " + extra + " --std-c99 --i-code-in-asm -c " + source + " >obj\\" +
                           stem + ".err 2>&1",
                       dir_);
    }
    int Link(const std::string& objects, const std::string& device = "Q6F514") {
        return RunLine("\"" + (kStage / "bina" / "qxlink.dll").string() + "\" -m -c " + objects + " -o output\\OldC -s " +
                           (kStage / "lkr" / (device + ".lkr")).string() + " -I\"" + (kStage / "liba").string() + "\" " +
                           device + ".lib >obj\\Build.out 2>&1",
                       dir_);
    }

    test::TempDir tmp_;
    fs::path dir_;
};

// The family image of `hex` run on a core of `kind` for `budget` instructions, from RAM that
// is not zero.
void RunImage(devsim::QxCore& core, const fs::path& hex, isa::Core kind, uint32_t words, uint64_t budget) {
    auto image = ReadIntelHexFile(hex);
    ASSERT_TRUE(image.ok()) << image.message();
    core.Configure(kind, words);
    for (const auto& [start, bytes] : image->segments())
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            core.WriteProgramWord(static_cast<uint32_t>((start + i) / 2), static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
    // RAM holds junk at power-up: the start-up code must clear what C expects to be zero.
    for (uint32_t a = 0x20; a < 0x80; ++a) core.PokeData(a, 0x5A);
    core.Reset();
    uint64_t executed = 0;
    core.Run(budget, -1, executed);
}

// A source named in another case than its file's is compiled from that file, as the family's
// other tools find theirs.
TEST_F(QxccStandIn, SourceNamedInAnotherCaseIsFound) {
    ASSERT_EQ(Compile("CALC.C"), 0) << ReadAll(dir_ / "obj/CALC.err");
    EXPECT_TRUE(fs::is_regular_file(dir_ / "obj/CALC.o"));
}

TEST_F(QxccStandIn, SampleCompilesLinksAndRuns) {
    // Every variant is the same compiler under the name the build runs for its chip type.
    for (const char* tool : {"qxcc.dll", "qxcc_a.dll", "qxcc_b.dll", "qxcc_840.dll"}) {
        SCOPED_TRACE(tool);
        ASSERT_EQ(Compile("main.c", "Q6F514", tool), 0) << ReadAll(dir_ / "obj/main.err");
    }
    ASSERT_EQ(Compile("calc.c"), 0) << ReadAll(dir_ / "obj/calc.err");
    EXPECT_EQ(ReadAll(dir_ / "obj/main.err"), "");
    for (const char* f : {"obj/main.o", "obj/main.asm", "obj/calc.o", "obj/calc.asm"})
        EXPECT_TRUE(fs::is_regular_file(dir_ / f)) << f;

    // What the IDE reads from the compiler's assembly.
    const std::string assembly = ReadAll(dir_ / "obj/main.asm");
    EXPECT_NE(assembly.find(";\t.line\t27; \"main.c\"\tproduct = seed * 37;"), std::string::npos);
    EXPECT_NE(assembly.find("\nS_main__main\tcode\n"), std::string::npos);
    EXPECT_NE(assembly.find("\n; exit point of _main\n"), std::string::npos);
    EXPECT_NE(assembly.find("\n\tBANKBSR0\t_seed\n"), std::string::npos);
    EXPECT_NE(assembly.find("\tradix dec"), std::string::npos);
    EXPECT_NE(assembly.find("\nr0x1"), std::string::npos) << "compiler temporaries as data labels";
    EXPECT_EQ(assembly.find("PAGESEL"), std::string::npos);
    EXPECT_EQ(assembly.find("BANKSEL"), std::string::npos);
    EXPECT_NE(ReadAll(dir_ / "obj/calc.asm").find("\nS_calc__weighted\tcode\n"), std::string::npos);

    ASSERT_EQ(Link("obj\\main.o obj\\calc.o"), 0) << ReadAll(dir_ / "obj/Build.out");
    EXPECT_EQ(ReadAll(dir_ / "obj/Build.out"), "") << "every bank selection names a variable of that bank";
    ASSERT_TRUE(fs::is_regular_file(dir_ / "output/OldC.hex"));
    auto symbols = MapSymbols(ReadAll(dir_ / "output/OldC.map"));
    for (const char* name : {"_main", "_seed", "_total", "_product", "_quotient", "_remainder", "_mean", "_ticks"})
        ASSERT_TRUE(symbols.count(name)) << name << " not in the map's Symbols";
    // The debugger's reader finds each variable with its byte size (a 16-bit global is watched
    // as two bytes, an array of four ints is larger than a watch value).
    {
        debuginfo::OldCMap map(ReadAll(dir_ / "output/OldC.map"), {"main.c", "calc.c"});
        SymbolTable table;
        debuginfo::ReadOldCLocals(assembly, 0, map, table);
        for (auto [name, size] : {std::pair{"seed", 2u}, {"ticks", 1u}, {"mean", 2u}, {"samples", 8u}}) {
            const _SYMBOL* found = table.Find(name);
            ASSERT_TRUE(found) << name;
            EXPECT_EQ(found->size, size) << name;
            EXPECT_EQ(found->address, symbols.at(std::string("_") + name)) << name;
        }
    }
    // The compiler selects bank 0 for every variable: the sample's data must all be there.
    for (const char* name : {"_seed", "_samples", "_mean", "STK12", "WSAVE"}) EXPECT_LT(symbols.at(name), 0x80u) << name;

    devsim::QxCore core;
    RunImage(core, dir_ / "output/OldC.hex", isa::Core::k14, 2048, 400000);
    auto byte = [&](const char* name, unsigned k = 0) { return core.PeekData(symbols.at(name) + k); };
    auto word = [&](const char* name) { return static_cast<unsigned>(byte(name) | byte(name, 1) << 8); };
    const unsigned char weights[8] = {3, 5, 7, 11, 13, 17, 19, 23};
    uint16_t total = 0;
    for (unsigned i = 0; i < 8; ++i) total = static_cast<uint16_t>(total + (1234 + i) / 16 * weights[i] + (1234 + i) % 16);
    const uint16_t product = static_cast<uint16_t>(1234 * 37);
    EXPECT_EQ(word("_total"), total);
    EXPECT_EQ(word("_product"), product);
    EXPECT_EQ(word("_quotient"), product / 9u);
    EXPECT_EQ(byte("_remainder"), product % 9u);
    EXPECT_EQ(static_cast<int16_t>(word("_mean")), (-300 + 150 + 420 - 75) / 4);
    EXPECT_GT(byte("_ticks"), 5) << "the timer interrupt counts";
    // main shows the ticks on port A (one tick behind when the run stops between the two).
    EXPECT_LE(static_cast<unsigned>(byte("_ticks") - core.PeekData(0x0C)), 1u) << "port A";
}

// The same C on a PIC16F887 (SDCC + gputils, run in gpsim) and on the family core (the stand-in,
// the family linker and the run-time library) leaves the same values in its globals.
TEST_F(QxccStandIn, ComputeProgramAgreesWithGpsim) {
    if (!test::GpsimAvailable()) GTEST_SKIP() << "gpsim or gpasm is not installed";
    const fs::path source = fs::path(QX_TEST_DIR) / "qxcc" / "compute.c";
    fs::copy_file(source, dir_ / "compute.c");

    // The referee: SDCC's own PIC14 output assembled and linked by gputils with SDCC's library.
    const fs::path ref = dir_ / "ref";
    fs::create_directories(ref);
    const fs::path sdcc = kStage / "sdcc";
    const std::vector<std::string> cc = {(sdcc / "bin/sdcc").string(), "-mpic14", "-p16f887", "-S", "--std-c99",
                                         "--no-warn-non-free", "--nostdinc",
                                         "-I" + (sdcc / "share/sdcc/include/pic14").string(),
                                         "-I" + (sdcc / "share/sdcc/include").string(), "-I" + (sdcc / "qx").string()};
    std::string out;
    for (const auto& [src, name] : {std::pair{source, std::string("compute")}, {sdcc / "qx/qx_sfr14.c", "sfr"}}) {
        auto a = cc;
        a.insert(a.end(), {src.string(), "-o", name + ".asm"});
        ASSERT_EQ(RunTool(a, ref, &out), 0) << out;
        ASSERT_EQ(RunTool({"/usr/bin/gpasm", "-c", "-w", "2", "-p16f887", name + ".asm"}, ref, &out), 0) << out;
    }
    ASSERT_EQ(RunTool({"/usr/bin/gplink", "-w", "-c", "-m", "-s", "/usr/share/gputils/lkr/16f887_g.lkr", "-I",
                   (sdcc / "share/sdcc/lib/pic14").string(), "-o", "ref.hex", "compute.o", "sfr.o", "libsdcc.lib"},
                  ref, &out),
              0)
        << out;
    std::ofstream(ref / "run.stc") << "break c 300000\nrun\ndump\nquit\n";
    ASSERT_EQ(RunTool({"/usr/bin/gpsim", "-i", "-p", "p16f887", "-c", "run.stc", "ref.hex"}, ref, &out), 0) << out;
    test::GpsimRun gpsim;
    test::ReadGpsimDump(out, gpsim);
    auto pic = MapSymbols(ReadAll(ref / "ref.map"));

    const std::pair<const char*, unsigned> results[] = {
        {"_product", 2},  {"_quotient", 2}, {"_remainder16", 2}, {"_sproduct", 2}, {"_squotient", 2},
        {"_sremainder", 2}, {"_tablesum", 1}, {"_charquot", 1},  {"_charmod", 1},   {"_lproduct", 4},
        {"_lquotient", 4}, {"_seed", 2},     {"_offset", 2},     {"_finished", 2}};
    // Every chip the run-time library is built for, on both family cores.
    const struct {
        const char* device;
        isa::Core core;
        uint32_t words;
    } chips[] = {{"Q6F514", isa::Core::k14, 2048}, {"QX1A14", isa::Core::k14, 1024},
                 {"QX2E16", isa::Core::k16, 4096}, {"QX8K16", isa::Core::k16, 16384}};
    for (const auto& chip : chips) {
        SCOPED_TRACE(chip.device);
        ASSERT_EQ(Compile("compute.c", chip.device), 0) << ReadAll(dir_ / "obj/compute.err");
        ASSERT_EQ(Link("obj\\compute.o", chip.device), 0) << ReadAll(dir_ / "obj/Build.out");
        EXPECT_EQ(ReadAll(dir_ / "obj/Build.out"), "");
        auto family = MapSymbols(ReadAll(dir_ / "output/OldC.map"));
        devsim::QxCore core;
        RunImage(core, dir_ / "output/OldC.hex", chip.core, chip.words, 300000);
        for (const auto& [name, size] : results) {
            ASSERT_TRUE(family.count(name) && pic.count(name)) << name;
            for (unsigned k = 0; k < size; ++k)
                EXPECT_EQ(core.PeekData(family.at(name) + k), gpsim.ram[pic.at(name) + k]) << name << " byte " << k;
        }
        EXPECT_EQ(core.PeekData(family.at("_finished")), 0xA5);
    }
}

// Refused input: a compiler message with "error" that the build counts, a non-zero status and
// no object.
TEST_F(QxccStandIn, BadInputIsAnErrorWithoutObject) {
    std::string bigTable = "const unsigned char big[1200] = {1};\nvoid main(void) { unsigned int i; for (i = 0; i < 1200; i++) PORTA = big[i]; }\n";
    struct Case {
        const char* name;
        std::string text;
        const char* device;
        const char* extra;
        const char* says;
    };
    const Case cases[] = {
        {"syntax", "void main(void) { int x = ; }\n", "Q6F514", "", "syntax.c:1: error"},
        {"include", "#include \"missing.h\"\nvoid main(void) {}\n", "Q6F514", "", "missing.h"},
        {"too_large", "#include <qx.h>\n" + bigTable, "QX1A14", "", "too large"},
        {"option", "void main(void) {}\n", "Q6F514", "--bogus-option", "option.c:0: error 1: unknown option --bogus-option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = std::string(c.name) + ".c";
        std::ofstream(dir_ / source) << c.text;
        std::ofstream(dir_ / "obj" / (std::string(c.name) + ".o")) << "stale";
        EXPECT_NE(Compile(source, c.device, "qxcc.dll", c.extra), 0);
        const std::string messages = ReadAll(dir_ / "obj" / (std::string(c.name) + ".err"));
        EXPECT_GE(Errors(messages), 1) << messages;
        EXPECT_NE(messages.find(c.says), std::string::npos) << messages;
        EXPECT_FALSE(fs::exists(dir_ / "obj" / (std::string(c.name) + ".o")));
    }
}

}  // namespace
}  // namespace qx
