// The staged XC8 stand-in run with the build's exact command lines on the C sample: the files
// the build expects, its listing/map/debug file read by the project's XC8 readers as the real
// XC8 outputs are, the program's results in gpsim, libraries, and refused input.
#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "common/host/recording_host.h"
#include "common/hex/intel_hex.h"
#include "common/platform/process.h"
#include "ide/build/batch_line.h"
#include "ide/build/tool_output.h"
#include "ide/debuginfo/cdebugger_format.h"
#include "ide/debuginfo/xc8_reader.h"
#include "tests/common/temp_dir.h"
#include "tests/ide/debuginfo/debuginfo_test_util.h"

namespace qx {
namespace {

const fs::path kStage = fs::path(QX_TOOLCHAIN_STAGE) / "mcu";

using test::ReadAll;

// Splits on LF only, so a CR at a line end stays in the line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The option string of a C project with empty ROM area and code offset, mode "Ordinary" and
// warning level -3, as the build writes it (percent signs doubled for the batch line).
std::string OptionString(const std::string& leading, const std::string& output, const std::string& rom = "") {
    // An empty ROM leaves a single blank, otherwise " --rom=0-3F " goes before the shared options;
    // the output text is appended with no blank after it, so callers put the file name right
    // behind "-olnk\\".
    return leading + (rom.empty() ? " " : " --rom=" + rom + " ") +
           "--opt=+asm,-asmfile,-speed,+space,-debug,-local --addrqual=ignore --mode=free -P -N255 --warn=-3"
           " --asmlist -DXPRJ_default=default --summary=default,-psect,-class,+mem,-hex,-file "
           "--output=default,-inhx032 --runtime=default,+clear,+init,-keep,-no_startup,-download,-config,+clib,-plib"
           " --output=+mcof,-elf:multilocs --stack=compiled:auto:auto:auto --msgdisable=1492"
           " \"--errformat=%%f:%%l: error: (%%n) %%s\" \"--warnformat=%%f:%%l: warning: (%%n) %%s\""
           " \"--msgformat=%%f:%%l: message: (%%n) %%s\" " + output;
}

class Xc8StandIn : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kStage / "sdcc" / "bin" / "sdcc") || !fs::exists(kStage / "bin" / "xc8.exe"))
            GTEST_SKIP() << "SDCC is not staged in " << kStage << " (run scripts/setup.sh, then build)";
        // Each test copies the CTimer sample into its own temporary folder.
        dir_ = tmp_.path() / "CTimer";
        fs::create_directories(dir_);
        for (const auto& e : fs::directory_iterator(fs::path(QX_SOURCE_DIR) / "data/samples/CTimer"))
            fs::copy(e.path(), dir_ / e.path().filename());
        // The batch lines write .err, .p1 and Build.out into obj, link products into lnk, and
        // libraries into output.
        for (const char* sub : {"obj", "lnk", "output"}) fs::create_directories(dir_ / sub);
    }

    // Runs a batch line in the project folder as the build does; returns the exit status.
    int Run(const std::string& line) {
        // The line is parsed as the build parses it, giving the argv and the file named by the >
        // redirection.
        auto cmd = ParseBatchLine(line);
        EXPECT_TRUE(cmd.ok()) << line;
        if (!cmd) return -1;
        ProcessSpec spec;
        spec.argv = cmd->argv;
        spec.workingDir = dir_;
        // The redirect target is relative to the project folder and written with backslashes, so
        // it is converted before joining.
        spec.outputFile = dir_ / NativeSeparators(cmd->outputFile);
        spec.timeoutMs = 120000;
        ProcessResult r = RunProcess(spec);
        // A run that did not end counts as -1, which is never a success status.
        return r.ended() ? r.exitStatus : -1;
    }
    // The path is quoted because the line passes through the batch parser.
    std::string Xc8() const { return "\"" + (kStage / "bin" / "xc8.exe").string() + "\""; }
    // Core 16 selects prefix 18 and any other core prefix 16: Chip(14, "QX1A14") gives "
    // --chip=16QX1A14".
    std::string Chip(int core, const std::string& chip) const { return (core == 16 ? " --chip=18" : " --chip=16") + chip; }

    int Compile(int core, const std::string& chip, const std::string& source) {
        // Drops the two-character ".c": "main.c" gives "main".
        std::string stem = source.substr(0, source.size() - 2);
        // OptionString gets an empty output here, so its trailing blank falls right before -oobj\.
        return Run(Xc8() + " --pass1" + Chip(core, chip) + " " +
                   OptionString("-Q -G --double=32 --float=32 --emi=wordwrite", "") + "-oobj\\" + stem + ".p1 " + source +
                   " >obj\\" + stem + ".err 2>&1");
    }
    // name is used for the map and the .cof in lnk; an empty rom leaves the ROM area out of the
    // line.
    int Link(int core, const std::string& chip, const std::string& name, const std::string& objects, const std::string& rom = "") {
        // The link's console output goes to obj\Build.out, with the doubled blank before 2>&1 as
        // the build writes it.
        return Run(Xc8() + Chip(core, chip) +
                   OptionString(" -G -mlnk\\" + name + ".map --double=32 --float=32 --emi=wordwrite", "-olnk\\", rom) + name +
                   ".cof " + objects + " >obj\\Build.out  2>&1");
    }
    // Errors as the build's output filter counts them.
    int Errors(const fs::path& output) {
        int errors = 0;
        // Dropped lines are skipped before classifying, so only lines the build would show can
        // count.
        for (const std::string& l : Lines(ReadAll(output)))
            if (!IsDroppedToolLine(l) && ClassifyToolLine(l) == LineCount::Error) ++errors;
        return errors;
    }
    // An ASSERT failing here returns only from this helper; the calling test goes on, and its own
    // checks then fail on the missing files.
    void BuildSample(int core, const std::string& chip, const std::string& name) {
        ASSERT_EQ(Compile(core, chip, "main.c"), 0) << ReadAll(dir_ / "obj/main.err");
        ASSERT_EQ(Compile(core, chip, "timer.c"), 0) << ReadAll(dir_ / "obj/timer.err");
        EXPECT_EQ(ReadAll(dir_ / "obj/main.err"), "");
        ASSERT_EQ(Link(core, chip, name, "obj\\main.p1 obj\\timer.p1"), 0) << ReadAll(dir_ / "obj/Build.out");
        for (const char* ext : {".cof", ".hex", ".lst", ".map", ".sdb"})
            EXPECT_TRUE(fs::is_regular_file(dir_ / "lnk" / (name + ext))) << ext;
        // Build.out is not expected to be empty, since it holds the memory summary; only lines the
        // build counts as errors must be absent.
        EXPECT_EQ(Errors(dir_ / "obj/Build.out"), 0);
    }

    test::TempDir tmp_;
    fs::path dir_;
};

// Data symbols as the PIC14 translation reads them from the listing: labels in COMMON/BANK
// psects, each given the address and size of the next "ds" line.
std::map<std::string, std::pair<unsigned, unsigned>> ListingDataSymbols(const std::string& listing) {
    // psect captures a psect directive's name; label captures a listed address followed by a name
    // and colon, allowing a leading ? and an @ part; ds captures a reservation's address and size.
    static const boost::regex psect(R"(\s+[0-9]+\s+(psect)\s+(\w+).*)"), label(R"(\s+[0-9]+\s+([0-9a-fA-F]{4})\s+(\?*\w+\@*\w*)(:)\s+.*)"),
        ds(R"(\s+[0-9]+\s+([0-9a-fA-F]{4})\s+(ds)\s+([0-9]+).*)");
    std::map<std::string, std::pair<unsigned, unsigned>> out;
    bool data = false;
    std::vector<std::string> pending;
    for (const std::string& l : Lines(listing)) {
        boost::smatch m;
        if (boost::regex_match(l, m, psect)) {
            // A psect whose name contains COMMON or BANK opens a data area, any other psect closes
            // it, and labels not yet sized are dropped.
            data = m[2].str().find("COMMON") != std::string::npos || m[2].str().find("BANK") != std::string::npos;
            pending.clear();
        } else if (data && boost::regex_match(l, m, label)) {
            // A label's own line carries no size, so it waits for the next ds line.
            pending.push_back(m[2].str());
        } else if (data && boost::regex_match(l, m, ds)) {
            // Every waiting label gets this ds line's address and size, so several labels before
            // one ds share them.
            for (const auto& n : pending) out[n] = {std::stoul(m[1].str(), nullptr, 16), std::stoul(m[3].str(), nullptr, 16)};
            pending.clear();
        }
    }
    return out;
}

// What main.c computes before it starts the timer.
struct Expected {
    // Starting value of the checksum, before the four scaled entries are added.
    uint16_t checksum = 0x1234, quotient = 0;
    uint8_t remainder = 0;
    uint16_t scaled[4] = {};
};
Expected SampleResults() {
    // Must match main.c's table, or every expected value below drifts.
    const uint8_t curve[16] = {0, 3, 7, 12, 18, 25, 33, 42, 52, 63, 75, 88, 102, 117, 133, 150};
    Expected e;
    for (int i = 0; i < 4; ++i) {
        // Takes every fourth entry from index 3, namely 12, 42, 88 and 150, each times 25: 300,
        // 1050, 2200 and 3750.
        e.scaled[i] = static_cast<uint16_t>(curve[i * 4 + 3] * 25);
        // Sum in 16 bits: 0x1234 = 4660, plus 7300 gives 11960, with no wrap.
        e.checksum = static_cast<uint16_t>(e.checksum + e.scaled[i]);
    }
    // 11960 / 10 = 1196, and the remainder below is 0.
    e.quotient = e.checksum / 10;
    e.remainder = static_cast<uint8_t>(e.checksum % 10);
    return e;
}

TEST_F(Xc8StandIn, Pic14SampleLeavesXc8FilesThatTheReadersParse) {
    // Core 14 build named CTimer14, with its products in lnk.
    BuildSample(14, "QX1A14", "CTimer14");
    const std::string out = ReadAll(dir_ / "obj/Build.out");
    // The link output must carry XC8's memory summary, including a Data space line whose used
    // count, group 10, is above zero.
    EXPECT_NE(out.find("Memory Summary:"), std::string::npos);
    static const boost::regex dataLine(
        R"((\s+)(Data space)(\s+)(used)(\s+)([0-9a-fA-F]+h)(\s+)(\S+)(\s+)([0-9]+)(\S+)(\s+)(of)(\s+)([0-9a-fA-F]+h)(\s+)(bytes)(\s+)(\S+)(\s*)([0-9]+)(.[0-9]+)*%.*)");
    boost::smatch m;
    bool summary = false;
    // summary turns true at the first matching line with a non-zero count and stays true.
    for (const auto& l : Lines(out)) summary = summary || (boost::regex_match(l, m, dataLine) && std::stoi(m[10].str()) > 0);
    EXPECT_TRUE(summary) << out;

    const std::string listing = ReadAll(dir_ / "lnk/CTimer14.lst");
    const std::string map = ReadAll(dir_ / "lnk/CTimer14.map");
    // Function headers with the file they are defined in, C-line markers, data psects.
    static const boost::regex header(R"(\s+[0-9]+\s+(;+)\s+(\*+)\s+(function)\s+(\w+)\s+(\*+).*)"),
        file(R"re(\s+[0-9]+\s+(;+)\s+(line)\s+[0-9]+\s+(in)\s+(file)\s+(")([\d\D]+)(").*)re"),
        marker(R"(\s+[0-9]+\s+(;\w+.\w+:)\s+([0-9]+:)\s+([\d\D]+))");
    std::vector<std::string> functions, files;
    int markers = 0;
    for (const auto& l : Lines(listing)) {
        if (boost::regex_match(l, m, header)) functions.push_back(m[4].str());
        if (boost::regex_match(l, m, file)) files.push_back(m[6].str());
        if (boost::regex_match(l, m, marker)) ++markers;
    }
    EXPECT_NE(std::find(functions.begin(), functions.end(), "_main"), functions.end());
    EXPECT_NE(std::find(functions.begin(), functions.end(), "_timer_isr"), functions.end());
    // The recorded file is main.c's full path in the project folder, not its bare name.
    EXPECT_NE(std::find(files.begin(), files.end(), (dir_ / "main.c").string()), files.end());
    EXPECT_GT(markers, 10);
    // A marker keeps the C source text after the line number.
    EXPECT_NE(listing.find(";main.c: 20: scaled[i] = scale(curve[i * 4 + level], 25);"), std::string::npos);
    EXPECT_NE(listing.find("interrupt_function:"), std::string::npos);
    EXPECT_NE(listing.find("Data Sizes:"), std::string::npos);
    // The listing holds the whole program: every word of the image once, with its value (the
    // run-time library's too), so that the PIC14 translation sees all the code.
    auto image = ReadIntelHexFile(dir_ / "lnk/CTimer14.hex");
    ASSERT_TRUE(image.ok());
    std::map<unsigned, unsigned> listed;
    // A code line is a listing line number, a 4-digit hex address, a 4-digit hex word, then a tab
    // and a mnemonic.
    static const boost::regex code(R"(\s+[0-9]+\s+([0-9A-F]{4})\s+([0-9A-F]{4})\s+\t\w+.*)");
    for (const auto& l : Lines(listing)) {
        if (!boost::regex_match(l, m, code)) continue;
        // emplace fails on a second line at the same address, so each address may be listed only
        // once.
        EXPECT_TRUE(listed.emplace(std::stoul(m[1].str(), nullptr, 16), std::stoul(m[2].str(), nullptr, 16)).second) << l;
    }
    unsigned words = 0;
    for (const auto& [start, bytes] : image->segments())
        for (size_t i = 0; i + 1 < bytes.size() && start + i < 0x4000; i += 2, ++words) {
            // Byte address to word address: byte 0x0100 is word 0x0080.
            unsigned a = static_cast<unsigned>((start + i) / 2);
            ASSERT_TRUE(listed.count(a)) << std::hex << a;
            EXPECT_EQ(listed[a], static_cast<unsigned>(bytes[i] | bytes[i + 1] << 8)) << std::hex << a;
        }
    // Equal counts, together with the per-address checks, leave no listed code word outside the
    // image.
    EXPECT_EQ(listed.size(), words);
    EXPECT_NE(listing.find("start_initialization:"), std::string::npos);

    auto data = ListingDataSymbols(listing);
    ASSERT_TRUE(data.count("_checksum"));
    // _checksum is a 16-bit value, so its ds reserves 2 bytes.
    EXPECT_EQ(data["_checksum"].second, 2u);

    // The project's XC8 readers: the map's address agrees with the listing, the .sdb gives types.
    debuginfo::Xc8MapIndex index(map);
    ASSERT_TRUE(index.Find("_checksum"));
    // The map index and the listing must give the same address.
    EXPECT_EQ(*index.Find("_checksum"), data["_checksum"].first);
    SymbolTable symbols;
    // Addresses come from the map index; type, shape and size come from the .sdb.
    debuginfo::ReadSdbSymbols(ReadAll(dir_ / "lnk/CTimer14.sdb"), index, symbols);
    const _SYMBOL* checksum = symbols.Find("_checksum");
    ASSERT_NE(checksum, nullptr);
    EXPECT_EQ(checksum->typeCode, kTypeUInt);
    EXPECT_EQ(checksum->address, data["_checksum"].first);
    const _SYMBOL* scaled = symbols.Find("_scaled");
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->shape, kShapeArray);
    // Four 16-bit entries take 8 bytes.
    EXPECT_EQ(scaled->size, 8u);
    ASSERT_NE(symbols.Find("_ticks"), nullptr);
    // The structure: its members with offsets and types, as XC8's own records give them.
    const _SYMBOL* progress = symbols.Find("_progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->aggregate);
    // entries 1 + last 2 + steps 1 = 4 bytes with no padding, so the offsets are 0, 1 and 3.
    EXPECT_EQ(progress->size, 4u);
    ASSERT_EQ(progress->members.size(), 3u);
    const std::tuple<const char*, int, uint32_t, uint32_t> members[] = {
        {"entries", kTypeUChar, 0, 1}, {"last", kTypeUInt, 1, 2}, {"steps", kTypeUChar, 3, 1}};
    for (size_t i = 0; i < std::size(members); ++i) {
        const auto& [name, type, offset, size] = members[i];
        EXPECT_EQ(progress->members[i].name, name);
        EXPECT_EQ(progress->members[i].typeCode, type) << name;
        EXPECT_EQ(progress->members[i].offset, offset) << name;
        EXPECT_EQ(progress->members[i].size, size) << name;
    }
    EXPECT_EQ(symbols.Find("_curve"), nullptr);  // a constant table in program memory
    // Functions are not variables, so the symbol table has no _main.
    EXPECT_EQ(symbols.Find("_main"), nullptr);
    std::optional<uint32_t> mainAddress;
    // Returns the map's functions and sets mainAddress when the map names main.
    auto fns = debuginfo::ReadXc8Functions(map, mainAddress);
    ASSERT_TRUE(mainAddress);
    // The address is the 4-digit hex field in front of the _main label.
    boost::regex mainLabel(R"(\s+[0-9]+\s+([0-9A-F]{4})\s+_main:\s+)");
    ASSERT_TRUE(boost::regex_search(listing, m, mainLabel));
    EXPECT_EQ(*mainAddress, std::stoul(m[1].str(), nullptr, 16));
    // Needs more functions than the two named in the listing checks above.
    EXPECT_GE(fns.size(), 3u);
}

TEST_F(Xc8StandIn, ProgramsComputeTheirResultsInGpsim) {
    // gpsim is run from its fixed path and not looked up.
    if (!fs::exists("/usr/bin/gpsim")) GTEST_SKIP() << "gpsim is not installed";
    struct Mode {
        int core;
        const char *chip, *project, *part, *script;
    };
    // gpsim part per core: p16f887 for core 14 and p18f4550 for core 16; the PIC14 run needs no
    // script prefix.
    const Mode modes[] = {{14, "QX1A14", "CTimer14", "p16f887", ""},
                          // The start-up code clears RAM the part does not implement.
                          {16, "QX8P18", "CTimer18", "p18f4550", "p18f4550.BreakOnInvalidRegisterWrite = false\n"}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.project);
        BuildSample(mode.core, mode.chip, mode.project);
        // Runs until the 300000-cycle break, then dumps the registers into the output file.
        std::ofstream(dir_ / "run.stc") << mode.script << "break c 300000\nrun\ndump\nquit\n";
        ProcessSpec spec;
        spec.argv = {"/usr/bin/gpsim", "-i", "-p", mode.part, "-c", (dir_ / "run.stc").string(),
                     (dir_ / "lnk" / (std::string(mode.project) + ".hex")).string()};
        spec.outputFile = dir_ / "gpsim.out";
        spec.timeoutMs = 60000;
        // Only that gpsim ended is asserted; the values in the dump decide the test.
        ASSERT_TRUE(RunProcess(spec).ended());
        // The register dump: rows "0020:  xx xx ..." of 16 bytes.
        std::map<unsigned, unsigned> ram;
        // A row is a 4-digit address followed by 16 two-character cells, where "--" marks an
        // unimplemented register.
        static const boost::regex row(R"(([0-9a-f]{4}):((?:\s+[0-9a-f-]{2}){16}).*)");
        for (const auto& l : Lines(ReadAll(dir_ / "gpsim.out"))) {
            boost::smatch m;
            if (!boost::regex_match(l, m, row)) continue;
            unsigned base = std::stoul(m[1].str(), nullptr, 16);
            std::istringstream bytes(m[2].str());
            std::string b;
            for (unsigned i = 0; bytes >> b; ++i)
                if (b != "--") ram[base + i] = std::stoul(b, nullptr, 16);
        }
        debuginfo::Xc8MapIndex index(ReadAll(dir_ / "lnk" / (std::string(mode.project) + ".map")));
        // Addresses come from the link map and the bytes from gpsim's dump.
        auto byte = [&](const char* name, unsigned offset = 0) { return ram.at(*index.Find(name) + offset); };
        // Little-endian: the low byte sits at the symbol's address.
        auto word = [&](const char* name, unsigned offset = 0) { return byte(name, offset) | byte(name, offset + 1) << 8; };
        Expected e = SampleResults();
        EXPECT_EQ(word("_checksum"), e.checksum);
        EXPECT_EQ(word("_quotient"), e.quotient);
        EXPECT_EQ(byte("_remainder10"), e.remainder);
        for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(word("_scaled", 2 * i), e.scaled[i]) << i;
        // entries counts the four scaled values.
        EXPECT_EQ(byte("_progress"), 4u);  // progress.entries
        // last holds the final scaled value, 3750.
        EXPECT_EQ(word("_progress", 1), e.scaled[3]);  // progress.last
        EXPECT_NE(byte("_level"), 3u);  // the timer interrupt ran: the level stepped on
    }
}

// A PIC18-mode build loads into the debugger as a real XC8 build does (output files, and a dump
// whose line table comes from the listing's C-line markers).
TEST_F(Xc8StandIn, Pic18SampleLoadsIntoTheDebugger) {
    // Core 16 build of QX8P18 named CTimer18.
    BuildSample(16, "QX8P18", "CTimer18");
    // The debugger loads from output, so the hex, .sdb and map are copied there from lnk.
    for (const char* ext : {".hex", ".sdb", ".map"}) fs::copy_file(dir_ / "lnk" / (std::string("CTimer18") + ext), dir_ / "output" / (std::string("CTimer18") + ext));
    // Matches __end_of_ labels; the address may be followed by an apostrophe.
    const boost::regex end(R"(\s+[0-9]+\s+[0-9a-fA-F]+[']?\s+(__end_of_)[\d\D]+:.*)");
    const std::string listing = ReadAll(dir_ / "lnk/CTimer18.lst");
    // The constant table is data word by word (16 bytes: 8 "dw" lines), and the initial values
    // with their copy table are data byte by byte (4 + 14 "db" lines), as the PIC18 rewrite must
    // leave them untranslated.
    const boost::regex data(R"(\s+[0-9]+\s+([0-9a-fA-F]{6})\s+[0-9a-fA-F]+\s+(db|dw).*)");
    int ends = 0, dataWords = 0;
    for (const std::string& line : Lines(listing)) {
        // regex_match's bool adds 0 or 1.
        ends += boost::regex_match(line, end);
        dataWords += boost::regex_match(line, data);
    }
    // 8 dw lines for the table, plus 4 and 14 db lines for the initial values and their copy
    // table.
    EXPECT_EQ(dataWords, 8 + 4 + 14);
    std::map<int, uint32_t> first;
    // Builds the line dump from main.c's markers and fills first with each line's first address.
    std::string dump = test::Xc8Pic18LineDump(listing, "main.c", first);
    EXPECT_GE(ends, 2);
    ASSERT_GT(first.size(), 5u);
    // The dump is saved as output/CTimer18.cofv, next to the copied files.
    std::ofstream(dir_ / "output/CTimer18.cofv") << dump << "\n";
    RecordingHost host;
    CDebuggerFormat debug(host);
    // Sources are listed in order, so main.c is file 0.
    ASSERT_TRUE(debug.Load({dir_, "CTimer18", {(dir_ / "main.c").string(), (dir_ / "timer.c").string()}, ToolChain::Xc8Pic18, 2048}));
    // No message box means the load raised no complaint.
    EXPECT_TRUE(host.boxes.empty());
    // Each marker line of file 0 must map to the first address recorded for it.
    for (const auto& [line, address] : first) EXPECT_EQ(debug.FindAddress(line, 0), static_cast<int>(address)) << line;
    ASSERT_TRUE(debug.MainAddress());
    const stru_FunctionInfo* main = nullptr;
    for (const auto& f : debug.Functions())
        if (f.name == "_main") main = &f;
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->hasLines);
    // main lies in file 0, the first source passed to Load.
    EXPECT_EQ(main->file, 0);
    ASSERT_NE(debug.Symbols().Find("_checksum"), nullptr);
    EXPECT_EQ(debug.Symbols().Find("_checksum")->typeCode, kTypeUInt);
}

TEST_F(Xc8StandIn, LibraryRunMakesAnLppThatLinks) {
    // Only timer.p1 goes into the library; main.p1 is linked against it afterwards.
    ASSERT_EQ(Compile(14, "QX1A14", "timer.c"), 0);
    ASSERT_EQ(Compile(14, "QX1A14", "main.c"), 0);
    // --OUTPUT=lpp together with -ooutput\Timer.lpp selects the library run.
    ASSERT_EQ(Run(Xc8() + Chip(14, "QX1A14") +
                  OptionString(" -G -mlnk\\Timer.map --SHROUD --double=32 --float=32 --emi=wordwrite", "--OUTPUT=lpp -ooutput\\") +
                  "Timer.lpp obj\\timer.p1 >obj\\Build.out  2>&1"),
              0) << ReadAll(dir_ / "obj/Build.out");
    ASSERT_TRUE(fs::is_regular_file(dir_ / "output/Timer.lpp"));
    // Linking main.p1 with the .lpp must bring in the timer code.
    ASSERT_EQ(Link(14, "QX1A14", "App", "obj\\main.p1 output\\Timer.lpp"), 0) << ReadAll(dir_ / "obj/Build.out");
    // The ISR taken from the library appears in the application's listing.
    EXPECT_NE(ReadAll(dir_ / "lnk/App.lst").find("function _timer_isr"), std::string::npos);
}

// Bad input gives XC8-form messages the build's filter counts as errors, a failing status and
// no product.
TEST_F(Xc8StandIn, BadInputIsReportedNeverASuccess) {
    // Three sources that each fail to compile for one reason: bad syntax, a missing include, and
    // an undeclared name.
    std::ofstream(dir_ / "syntax.c") << "#include <xc.h>\nvoid main(void) {\n    int x = ;\n}\n";
    std::ofstream(dir_ / "include.c") << "#include \"nothere.h\"\nvoid main(void) { }\n";
    std::ofstream(dir_ / "undefined.c") << "void main(void) { missing = 1; }\n";
    // The error form set by --errformat: file:line: error: (number) text.
    static const boost::regex form(R"(\S+:\d+: error: \(\d+\) .+)");
    for (const char* source : {"syntax.c", "include.c", "undefined.c"}) {
        // The same stem Compile derives, used to find the .err and .p1.
        std::string stem = std::string(source).substr(0, std::strlen(source) - 2);
        EXPECT_NE(Compile(14, "QX1A14", source), 0) << source;
        std::string err = ReadAll(dir_ / "obj" / (stem + ".err"));
        EXPECT_GT(Errors(dir_ / "obj" / (stem + ".err")), 0) << err;
        bool located = false;
        for (const auto& l : Lines(err)) located = located || boost::regex_match(l, form);
        EXPECT_TRUE(located) << err;
        // No .p1 may be created for a refused source.
        EXPECT_FALSE(fs::exists(dir_ / "obj" / (stem + ".p1"))) << source;
    }
    // The missing include carries XC8's number 141 and wording.
    EXPECT_NE(ReadAll(dir_ / "obj/include.err").find("(141) can't open include file \"nothere.h\""), std::string::npos);

    // A program larger than the ROM area the project gives.
    ASSERT_EQ(Compile(14, "QX1A14", "main.c"), 0);
    ASSERT_EQ(Compile(14, "QX1A14", "timer.c"), 0);
    // ROM area 0-3F, 64 words, is too small for the sample, so the link must fail.
    EXPECT_NE(Link(14, "QX1A14", "Small", "obj\\main.p1 obj\\timer.p1", "0-3F"), 0);
    EXPECT_GT(Errors(dir_ / "obj/Build.out"), 0) << ReadAll(dir_ / "obj/Build.out");
    // 1347 is the number given to gplink's no-room message.
    EXPECT_NE(ReadAll(dir_ / "obj/Build.out").find("(1347)"), std::string::npos);
    // A failed link leaves no hex.
    EXPECT_FALSE(fs::exists(dir_ / "lnk/Small.hex"));

    // An option XC8 does not know, and an object of another kind.
    EXPECT_NE(Run(Xc8() + " --pass1 --chip=16QX1A14 --fastest -oobj\\main.p1 main.c >obj\\opt.err 2>&1"), 0);
    EXPECT_GT(Errors(dir_ / "obj/opt.err"), 0);
    EXPECT_NE(ReadAll(dir_ / "obj/opt.err").find("unknown option \"--fastest\""), std::string::npos);
    // Plain text named as an object must be refused by the link run.
    std::ofstream(dir_ / "obj/junk.p1") << "not an object\n";
    EXPECT_NE(Link(14, "QX1A14", "Junk", "obj\\junk.p1"), 0);
    EXPECT_GT(Errors(dir_ / "obj/Build.out"), 0);
}

}  // namespace
}  // namespace qx
