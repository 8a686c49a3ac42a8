// C programs end to end against gpsim: each program is built as the IDE builds it (XC8, here
// the stand-in, then the PIC14 translation or the PIC18 rewrite); XC8's own image (lnk/) runs on
// gpsim, the family image (output/) on our core, both to the same point: the entry of a named
// function, or the loop that ends `main` (a jump to itself). Every file-scope variable of the
// debug file must then hold the same bytes on both, and the named results their known values.
// Skipped without gpsim, SDCC or the sample installation.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "common/hex/intel_hex.h"
#include "common/host/recording_host.h"
#include "common/platform/process.h"
#include "common/settings/settings.h"
#include "ide/build/code_generator.h"
#include "ide/debuginfo/xc8_reader.h"
#include "standins/devices/core/p18_core.h"
#include "standins/devices/core/qx_core.h"
#include "tests/common/temp_dir.h"
#include "tests/standins/devices/gpsim_referee.h"

namespace qx::test {
namespace {

const fs::path kSample = QX_SAMPLE_DIR;

struct Expect {
    const char* name;
    uint32_t offset;
    int bytes;  // 1, 2 or 4, little-endian
    int64_t value;
};

struct Program {
    const char* label;    // the test's name for the row
    const char* project;  // a sample's project, or a program of c_programs/ ("name.c")
    const char* device;
    const char* stop;     // a function whose entry ends the run; "" for main's final loop
    std::vector<Expect> expect;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.project << " on " << p.device; }

std::string ProjectText(const std::string& source, const std::string& device) {
    return "[Project]\nProject=QXW-ICE\n[File Count]\nCount=1\n[Filter Index]\nIndex=2\nSelectC=2\n[Project Files]\nFile0=" +
           source + "\n[Settings]\nDevice=" + device +
           "\nOutput=.\nPostBuild=0\nPostBuildCommand=\n[RomArea]\nStart=\nEnd=\nCodeOffset=\nOperation=0\nWarningLevel=-3\n"
           "[ParaSetting]\nReadOnly=1\nShowChipName=1\n";
}

std::map<uint32_t, uint16_t> ImageWords(const HexImage& image, uint32_t below) {
    std::map<uint32_t, uint16_t> words;
    for (const auto& [start, bytes] : image.segments())
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (start + i < below) words[static_cast<uint32_t>((start + i) / 2)] = static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8);
    return words;
}

// The loop that ends main in XC8's image: the first jump to itself from main's entry on
// (PIC14 GOTO, PIC18 BRA), as a byte address for PIC18 and a word address for PIC14.
std::optional<uint32_t> EndLoop(const std::map<uint32_t, uint16_t>& words, uint32_t mainEntry, bool pic18) {
    for (auto it = words.lower_bound(pic18 ? mainEntry / 2 : mainEntry); it != words.end(); ++it) {
        auto [at, w] = *it;
        if (!pic18 && (w & 0x3800) == 0x2800 && (w & 0x7FF) == (at & 0x7FF)) return at;
        if (pic18 && w == 0xD7FF) return 2 * at;
    }
    return std::nullopt;
}

// The chip's core with the family image loaded and reset; erased words stop it.
std::unique_ptr<devsim::SimCore> FamilyCore(const BuildInputs& in, const HexImage& image) {
    std::unique_ptr<devsim::SimCore> core;
    if (ToolChainOf(in) == ToolChain::Xc8Pic18) {
        auto p18 = std::make_unique<devsim::P18Core>();
        p18->Configure(static_cast<uint32_t>(in.romSizeWords));
        core = std::move(p18);
    } else {
        auto family = std::make_unique<devsim::QxCore>();
        family->Configure(in.romBitWidth == 14 ? isa::Core::k14 : isa::Core::k16, static_cast<uint32_t>(in.romSizeWords));
        core = std::move(family);
    }
    for (const auto& [at, w] : ImageWords(image, 2u * static_cast<uint32_t>(in.romSizeWords))) core->WriteProgramWord(at, w);
    core->Reset();
    core->SetErasedStops(true);
    return core;
}

class CBuilds : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kSample / "mcu.packet") || !fs::exists(kSample / "samples" / "CTimer"))
            GTEST_SKIP() << "the sample installation is not built in " << kSample;
        if (!fs::exists(kSample.parent_path() / "toolchain-stage" / "mcu" / "sdcc" / "bin" / "sdcc"))
            GTEST_SKIP() << "SDCC is not staged beside " << kSample << " (run scripts/setup.sh, then build)";
        if (!GpsimAvailable()) GTEST_SKIP() << "gpsim is not installed (scripts/setup.sh installs it)";
        fs::create_directories(root.path() / "docs");
        ::setenv("QX_DOCUMENTS_DIR", (root.path() / "docs").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
    }

    // Builds the row's project as the IDE does; XC8's link products are kept in `kept` (the
    // build empties lnk/ when it ends).
    fs::path Build(const Program& p, BuildInputs& in) {
        fs::path dir = root.path() / "p";
        fs::create_directories(dir);
        std::string project = p.project;
        if (project.ends_with(".c")) {
            fs::copy_file(fs::path(QX_TEST_DIR) / "c_programs" / project, dir / project);
            std::ofstream(dir / "prog.prj") << ProjectText(project, p.device);
            project = "prog.prj";
        } else {
            for (const auto& e : fs::directory_iterator(kSample / "samples" / "CTimer"))
                if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename());
        }
        CProject prj(host, kSample);
        EXPECT_TRUE(prj.Open(dir / project));
        auto settings = ReadSettings(kSample);
        CCodeGenerator gen(host, kSample);
        gen.writeBurnFiles = [&](const BuildInputs& b) {
            fs::copy(b.projectDir / "lnk", kept, fs::copy_options::recursive);
            return Status::Ok();
        };
        int rc = gen.Build(prj, settings.ok() ? settings->cfg : ChipCfg{}, BuildMode::ProgramBuild);
        EXPECT_EQ(rc, 0) << ::testing::PrintToString(host.LinesOf(OutputList::Build));
        in = MakeBuildInputs(prj);
        return dir;
    }

    TempDir root;
    fs::path kept = root.path() / "kept";
    RecordingHost host;
};

class CProgramsVsGpsim : public CBuilds, public ::testing::WithParamInterface<Program> {};

TEST_P(CProgramsVsGpsim, SameResultsOnBoth) {
    const Program& p = GetParam();
    BuildInputs in;
    fs::path dir = Build(p, in);
    if (HasFailure()) return;
    const bool pic18 = ToolChainOf(in) == ToolChain::Xc8Pic18;
    ASSERT_TRUE(pic18 || ToolChainOf(in) == ToolChain::Xc8Pic14);
    const std::string name = in.projectName;
    auto text = [](const fs::path& f) {
        auto bytes = ReadFileBytes(f);
        return bytes ? *bytes : std::string();
    };
    debuginfo::Xc8MapIndex map(text(kept / (name + ".map")));
    auto picImage = ReadIntelHexFile(kept / (name + ".hex"));
    auto familyImage = ReadIntelHexFile(dir / "output" / (name + ".hex"));
    ASSERT_TRUE(picImage.ok() && familyImage.ok());

    // Where both runs stop.
    std::optional<uint32_t> picStop, familyStop;
    if (*p.stop) {
        picStop = map.Find(std::string("_") + p.stop);
        if (pic18) familyStop = picStop;
        else familyStop = FamilyMapLabel(text(kept / (name + "_pic14.map")), std::string("_") + p.stop);
        ASSERT_TRUE(picStop && familyStop) << p.stop;
    } else {
        auto mainEntry = map.Find("_main");
        ASSERT_TRUE(mainEntry);
        picStop = EndLoop(ImageWords(*picImage, 0x8000), *mainEntry, pic18);
        ASSERT_TRUE(picStop) << "main ends in no loop";
    }

    // gpsim on XC8's image.
    std::ofstream(root.path() / "run.stc") << (pic18 ? "p18f4550.BreakOnInvalidRegisterWrite = false\n" : "") << "break e 0x"
                                            << std::hex << *picStop << "\nrun\ndump\nstopwatch\nquit\n";
    ProcessSpec spec{.argv = {OnPath("gpsim")->string(), "-i", "-p", pic18 ? "p18f4550" : "p16f887", "-c", (root.path() / "run.stc").string(),
                              (kept / (name + ".hex")).string()},
                     .workingDir = root.path(), .outputFile = root.path() / "gpsim.txt", .timeoutMs = 60000};
    ASSERT_TRUE(RunProcess(spec).ended());
    std::string out = text(root.path() / "gpsim.txt");
    ASSERT_NE(out.find("Hit a Breakpoint"), std::string::npos) << out;
    GpsimRun gpsim;
    ReadGpsimDump(out, gpsim);

    // Our core on the family image.
    std::unique_ptr<devsim::SimCore> core = FamilyCore(in, *familyImage);
    auto dataOf = [&](uint32_t pic) -> uint32_t {
        if (pic18) return pic;
        auto it = in.ramMap.find(static_cast<uint16_t>(pic));
        return it == in.ramMap.end() ? 0xFFFFFFFFu : it->second;
    };
    for (const auto& [at, value] : gpsim.ram)  // gpsim starts with cleared RAM
        if (at >= (pic18 ? 0x000u : 0x20u) && at < (pic18 ? 0x400u : 0x80u)) core->PokeData(dataOf(at), 0);
    uint64_t executed = 0;
    if (familyStop) {
        core->SetBreakpoint(*familyStop, true);
        ASSERT_EQ(core->Run(5'000'000, -1, executed), devsim::CoreStop::Breakpoint) << std::hex << core->pc();
    } else {
        for (uint32_t before = ~0u; core->pc() != before && executed < 5'000'000; ++executed) {
            before = core->pc();
            core->Step();
            ASSERT_FALSE(core->runaway()) << std::hex << before;
        }
        ASSERT_LT(executed, 5'000'000u) << "the family program never reached its end loop";
    }

    // Every variable of the debug file, byte by byte.
    SymbolTable symbols;
    debuginfo::ReadSdbSymbols(text(kept / (name + ".sdb")), map, symbols);
    ASSERT_GT(symbols.size(), 0u);
    std::map<std::string, std::vector<uint8_t>> family;
    for (const _SYMBOL& s : symbols.All()) {
        for (uint32_t k = 0; k < s.size; ++k) {
            uint32_t at = s.address + k;
            ASSERT_TRUE(gpsim.ram.count(at)) << s.name;
            uint8_t ours = core->PeekData(dataOf(at));
            family[s.name].push_back(ours);
            EXPECT_EQ(ours, gpsim.ram[at]) << s.name << "+" << k;
        }
    }
    for (const Expect& e : p.expect) {
        ASSERT_TRUE(family.count(e.name)) << e.name;
        int64_t v = 0;
        for (int k = e.bytes - 1; k >= 0; --k) v = v << 8 | family[e.name].at(e.offset + static_cast<uint32_t>(k));
        if (e.value < 0) v -= int64_t{1} << (8 * e.bytes);
        EXPECT_EQ(v, e.value) << e.name << "+" << e.offset;
    }
}

// CTimer14's timer interrupt on our core: INTCON's enable and flag bits and OPTION_REG's timer
// settings reach the family's INTE, INTF, STATUS.GIE and T0CON, the routine sits at the family's
// vector, and main steps the level every 100 ticks as it does on the PIC (gpsim's run of the
// same program is in the stand-in's tests).
TEST_F(CBuilds, Pic14TimerInterruptFiresOnOurCore) {
    BuildInputs in;
    fs::path dir = Build({"CTimer", "CTimer14.prj", "QX2E16", "", {}}, in);
    if (HasFailure()) return;
    auto image = ReadIntelHexFile(dir / "output" / "CTimer14.hex");
    ASSERT_TRUE(image.ok());
    auto text = ReadFileBytes(kept / "CTimer14_pic14.map");
    ASSERT_TRUE(text.ok());
    auto isr = FamilyMapLabel(*text, "_timer_isr");
    ASSERT_TRUE(isr);
    EXPECT_EQ(*isr, 8u);  // the family's interrupt vector
    debuginfo::Xc8MapIndex map(*ReadFileBytes(kept / "CTimer14.map"));
    auto level = map.Find("_level"), ticks = map.Find("_ticks");
    ASSERT_TRUE(level && ticks);
    std::unique_ptr<devsim::SimCore> core = FamilyCore(in, *image);
    core->SetBreakpoint(*isr, true);
    uint64_t executed = 0;
    ASSERT_EQ(core->Run(200'000, -1, executed), devsim::CoreStop::Breakpoint) << "the interrupt never came";
    core->SetBreakpoint(*isr, false);
    ASSERT_EQ(core->Run(400'000, -1, executed), devsim::CoreStop::Budget);
    EXPECT_FALSE(core->runaway());
    EXPECT_NE(core->PeekData(in.ramMap.at(static_cast<uint16_t>(*level))), 3)
        << "the level never stepped; ticks " << int(core->PeekData(in.ramMap.at(static_cast<uint16_t>(*ticks)))) << " pc " << std::hex << core->pc();
    EXPECT_LT(core->PeekData(in.ramMap.at(static_cast<uint16_t>(*ticks))), 100);
}

// What CTimer's main computes before it starts the timer (checksum 0x1234 plus four scaled
// table entries, level still 3) and what the programs of c_programs/ leave.
const Expect kCTimer[] = {{"_checksum", 0, 2, 0x1234 + 25 * (12 + 42 + 88 + 150)}, {"_level", 0, 1, 3},
                          {"_quotient", 0, 2, (0x1234 + 25 * 292) / 10},       {"_remainder10", 0, 1, (0x1234 + 25 * 292) % 10},
                          {"_scaled", 6, 2, 150 * 25}};
const Expect kCrc[] = {{"_crc8", 0, 1, 0xF9}, {"_crc16", 0, 2, 0xCEF1}, {"_length", 0, 1, 20}};
const Expect kSort[] = {{"_values", 0, 2, -1200}, {"_values", 18, 2, 5000}, {"_moves", 0, 1, 22},
                        {"_smallest", 0, 2, -1200}, {"_largest", 0, 2, 5000}};
const Expect kFilter[] = {{"_out", 2, 2, 120}, {"_out", 8, 2, 399}, {"_out", 14, 2, 313}, {"_sum", 0, 4, 2687}};
const Expect kStates[] = {{"_total", 0, 2, 651}, {"_state", 0, 1, 6}, {"_steps", 0, 1, 22}, {"_counts", 5, 1, 9}};

std::vector<Program> Programs() {
    std::vector<Program> rows;
    auto both = [&](const char* label, const char* source, const char* stop, const auto& expect) {
        rows.push_back({label, source, "QX2E16", stop, {std::begin(expect), std::end(expect)}});
        rows.push_back({label, source, "QX8P18", stop, {std::begin(expect), std::end(expect)}});
    };
    rows.push_back({"CTimer", "CTimer14.prj", "QX2E16", "timer_start", {std::begin(kCTimer), std::end(kCTimer)}});
    rows.push_back({"CTimer", "CTimer18.prj", "QX8P18", "timer_start", {std::begin(kCTimer), std::end(kCTimer)}});
    both("Crc", "crc.c", "", kCrc);
    both("Sort", "sort.c", "", kSort);
    both("Filter", "filter.c", "", kFilter);
    both("States", "states.c", "", kStates);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Programs, CProgramsVsGpsim, ::testing::ValuesIn(Programs()), [](const auto& info) {
    return std::string(info.param.label) + (std::string(info.param.device) == "QX8P18" ? "Pic18" : "Pic14");
});

}  // namespace
}  // namespace qx::test
