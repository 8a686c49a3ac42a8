// Builds the sample projects with the tools' exact build command lines and reads the products
// back the way the IDE does: HEX image, whole-program listing (the IDE's regular expressions),
// the per-source SYMBOL TABLE, and the dump's line table.
#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <fstream>
#include <map>
#include <sstream>

#include "common/hex/intel_hex.h"
#include "standins/devices/core/qx_core.h"
#include "tests/common/temp_dir.h"
#include "tests/standins/toolchain/tool_runner.h"

namespace qx::test {
namespace {

// One sample project. name is both the folder under data/samples and the stem of every product in
// output; each source is assembled to obj/<stem>.o; the library, when set, is built first and
// linked after the objects.
struct Sample {
    const char* name;
    const char* device;
    std::vector<std::string> sources;
    const char* library;  // null: the project lists no library
    // Listing and symbol addresses are divided by this to get word addresses, e.g. a listed 000204
    // with scale 2 is word 0x102; with scale 1 it stays 0x204.
    uint32_t scale = 1;   // 2: the PIC18-like core, whose tools show byte addresses
};

// The order matters: the FarJump tests take kSamples[2]. Only Sweep18 has no library and uses
// scale 2.
const Sample kSamples[] = {
    {"Blink14", "Q6F514", {"main.asm", "delay.asm"}, "MathLib14.A"},
    {"Counter16", "QX2E16", {"main.asm", "table.asm"}, "MathLib16.A"},
    {"FarJump", "QX8K16", {"main.asm", "far.asm"}, "MathLib16.A"},
    {"Sweep18", "QX8P18", {"main.asm", "table.asm"}, nullptr, 2},
};

// Reads a file into lines and drops one trailing carriage return, so CRLF files still compare
// equal to plain headings such as "SYMBOL TABLE". A missing file gives an empty vector.
std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

// The "SYMBOL TABLE" section as the debugger reads it.
void ReadSymbolTable(const fs::path& listing, std::map<std::string, long>& symbols) {
    // The listing is read once; the section starts at the first line that is exactly "SYMBOL
    // TABLE" and ends at the first empty line.
    const auto lines = Lines(listing);
    size_t i = 0;
    while (i < lines.size() && lines[i] != "SYMBOL TABLE") ++i;
    // A fatal failure here returns only from this helper; the caller goes on with whatever symbols
    // it has.
    ASSERT_LT(i, lines.size()) << listing;
    // Skips the heading and the line after it.
    for (i += 2; i < lines.size() && !lines[i].empty(); ++i) {
        // Indented lines and lines that contain a comma are not symbol rows and are passed over.
        if (lines[i][0] == ' ' || lines[i].find(',') != std::string::npos) continue;
        std::istringstream f(lines[i]);
        std::string name, value;
        f >> name >> value;
        // The value is hex, e.g. "0100" gives 256. emplace keeps the first value, so when two
        // listings share a name, the listing read first wins. std::stol throws on a value that is
        // not a number.
        symbols.emplace(name, std::stol(value, nullptr, 16));
    }
}

// Builds one sample in its own temporary folder: the sample folder is copied there, then obj,
// output and lnk are created so the tools' relative output paths resolve. tmp_ is declared before
// dir_, so it already exists when dir_ is built from its path. s_ is a reference, so the Sample
// must outlive the build; kSamples is static and the Thermo16 sample is a local that outlives its
// build.
class SampleBuild {
public:
    // dir_ does not exist yet, so fs::copy creates it from the sample folder.
    explicit SampleBuild(const Sample& s) : s_(s), dir_(tmp_.path() / s.name) {
        fs::copy(fs::path(QX_SOURCE_DIR) / "data/samples" / s.name, dir_);
        for (const char* sub : {"obj", "output", "lnk"}) fs::create_directories(dir_ / sub);
    }
    const fs::path& dir() const { return dir_; }

    // The library the project lists, built from data/samples/lib with the librarian.
    void BuildLibrary() {
        const fs::path lib = fs::path(QX_SOURCE_DIR) / "data/samples/lib";
        std::vector<std::string> objs{"-c", s_.library};
        for (const char* src : {"mathlib", "bits"}) {
            // The source is an absolute path into the shared folder, while the object goes into
            // this project's obj folder.
            auto args = AsmArgs(s_.device, std::string("lib_") + src, (lib / (std::string(src) + ".asm")).string());
            ToolRun r = RunTool("qxasm.dll", args, dir_);
            ASSERT_EQ(r.output, "");
            objs.push_back(std::string("obj/lib_") + src + ".o");
        }
        ToolRun r = RunTool("qxlib.exe", objs, dir_);
        ASSERT_EQ(r.output, "");
    }

    // Order: library, each source, the link with -m -c, then the qxvo dump of the linked .cof.
    // Each step needs the one before it. Fatal failures return from Build only, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE.
    void Build() {
        if (s_.library) BuildLibrary();
        std::vector<std::string> link{"-m", "-c"};
        for (const std::string& src : s_.sources) {
            // Drops the four-character ".asm", e.g. "main.asm" gives "main".
            const std::string stem = src.substr(0, src.size() - 4);
            ToolRun r = RunTool("qxasm.dll", AsmArgs(s_.device, stem, src), dir_);
            ASSERT_EQ(r.output, "") << src;
            ASSERT_EQ(r.exit_status, 0);
            // Matches the -o obj\<stem> that AsmArgs passes, plus the assembler's ".o".
            link.push_back("obj\\" + stem + ".o");
        }
        // The library goes after all objects.
        if (s_.library) link.push_back(s_.library);
        // The linker script is named after the device in the staged tool chain, e.g. QX2E16 gives
        // lkr/QX2E16.lkr.
        link.insert(link.end(), {"-o", "output\\" + std::string(s_.name), "-s",
                                 (ToolchainFolder() / "lkr" / (std::string(s_.device) + ".lkr")).string()});
        ToolRun r = RunTool("qxlink.dll", link, dir_);
        ASSERT_EQ(r.output, "");
        // The dump is the tool's output text, which RunTool collects from its output file.
        ToolRun dump = RunTool("qxvo.dll", {"output\\" + std::string(s_.name) + ".cof"}, dir_);
        ASSERT_EQ(dump.exit_status, 0);
        // Saved as output/<name>.cofv so the test reads it line by line like the other products.
        std::ofstream(dir_ / "output" / (std::string(s_.name) + ".cofv")) << dump.output;
    }

private:
    const Sample& s_;
    TempDir tmp_;
    fs::path dir_;
};

// Parameterised on Sample; each element of kSamples is one instance.
class SamplesTest : public ::testing::TestWithParam<Sample> {};

// Per sample: build, load the HEX, gather symbols, check each listed instruction word against the
// HEX, check each GOTO/CALL target, then check the dump's line table against the project files and
// the HEX.
TEST_P(SamplesTest, BuildsAndReadsBackLikeTheIde) {
    const Sample& s = GetParam();
    SampleBuild build(s);
    ASSERT_NO_FATAL_FAILURE(build.Build());
    const fs::path out = build.dir() / "output";
    // Reads the linked image; ByteAt and Has take byte addresses.
    auto image = ReadIntelHexFile(out / (std::string(s.name) + ".hex"));
    ASSERT_TRUE(image.ok()) << image.message();

    // Per-source listings are read before the dump, so for a name found in both, the listing's
    // value is kept.
    std::map<std::string, long> symbols;
    for (const std::string& src : s.sources)
        ReadSymbolTable(build.dir() / "obj" / (src.substr(0, src.size() - 4) + ".lst"), symbols);
    // The dump's symbol table names the library's labels as well.
    const auto dump = Lines(out / (std::string(s.name) + ".cofv"));
    // Every "Symbol Table" section in the dump is read; after a section the loop's own ++k steps
    // past the empty line that ended it.
    for (size_t k = 0; k < dump.size(); ++k) {
        if (dump[k] != "Symbol Table") continue;
        for (k += 2; k < dump.size() && !dump[k].empty(); ++k) {
            std::istringstream f(dump[k]);
            std::string name, value;
            f >> name >> value;
            symbols.emplace(name, std::stol(value, nullptr, 16));
        }
    }

    // Group 1 is the address, group 2 the lower-case goto/call mnemonic, and group 3 the rest of
    // the line, which holds the source text after the numeric operand and an optional ",d".
    const boost::regex jump(R"(([0-9a-fA-F]{6})\s+[0-9a-fA-F]{4}\s+(goto|call)\s+0[xX]*[A-Fa-f0-9]*(?:,\d)?\s+([\d\D]+))");
    // regex_match needs the whole line to match, so only lines that begin with a six-digit
    // address, a four-digit word and a mnemonic count as instructions.
    const boost::regex insn(R"(([0-9a-fA-F]{6})\s+([0-9a-fA-F]{4})\s+(\w+)\s+[\d\D]+)");
    // The mnemonic must be followed directly by a 0x operand.
    const boost::regex with_arg(R"(([0-9a-fA-F]{6})\s+([0-9a-fA-F]{4})\s+(\w+\s+0x[0-9a-fA-F]+)\s+[\d\D]+)");
    int jumps = 0, insns = 0;
    for (const std::string& line : Lines(out / (std::string(s.name) + ".lst"))) {
        boost::smatch m;
        if (!boost::regex_match(line, m, insn)) continue;
        ++insns;
        // E.g. Sweep18's listed 000204 becomes word 0x102; the other samples keep the listed
        // value.
        const uint32_t addr = std::stoul(m[1].str(), nullptr, 16) / s.scale;  // word address
        const unsigned word = std::stoul(m[2].str(), nullptr, 16);
        // The HEX is little-endian at byte address 2*word: word 0x102 is low byte 0x204 and high
        // byte 0x205.
        EXPECT_EQ(image->ByteAt(addr * 2) | (image->ByteAt(addr * 2 + 1) << 8), word) << line;
        if (boost::regex_match(line, m, jump)) {
            // The listing-jump check: operand without comment, after GOTO/CALL, is a symbol.
            std::string operand = m[3].str();
            // Cuts off the source comment so a symbol named in a comment is not taken as the
            // target.
            operand = operand.substr(0, operand.find(';'));
            // The source spells the keyword in upper case while the listing's mnemonic is lower
            // case, so the listing's goto/call picks the keyword to look for.
            const size_t kw = operand.find(m[2].str() == "goto" ? "GOTO" : "CALL");
            ASSERT_NE(kw, std::string::npos) << line;
            // The target is the first token after the four keyword letters.
            std::istringstream rest(operand.substr(kw + 4));
            std::string target;
            rest >> target;
            // A numeric or unknown target fails here.
            ASSERT_TRUE(symbols.count(target)) << target;
            const long target_word = symbols[target] / static_cast<long>(s.scale);  // labels are byte addresses on 18
            // Jump and target must be on the same side of word 0x2000, e.g. a GOTO at 0x0102 to a
            // label at 0x2000 fails.
            EXPECT_EQ(addr < 0x2000, target_word < 0x2000) << line;
            std::ostringstream h;
            // The target is printed as unpadded hex, e.g. 0x1a, and upper-cased to 0x1A for the
            // scale-2 core, then looked for as "0x..." in the line.
            h << std::hex << target_word;
            std::string text = h.str();
            if (s.scale == 2) for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_NE(line.find("0x" + text), std::string::npos) << line;
            ++jumps;
        }
        // A line with a 0x operand, no comma and no dw must show the mnemonic directly followed by
        // that operand.
        if (line.find(',') == std::string::npos && line.find("0x") != std::string::npos &&
            line.find(" dw ") == std::string::npos) {
            EXPECT_TRUE(boost::regex_match(line, with_arg)) << line;
        }
    }
    // More than two jumps and ten instructions, so an empty or unparsed listing cannot pass.
    EXPECT_GT(jumps, 2);
    EXPECT_GT(insns, 10);

    // The dump: "COFF" first, a line table whose paths lie in the project.
    ASSERT_FALSE(dump.empty());
    // rfind at position 0 tests that the first line starts with "COFF".
    EXPECT_EQ(dump[0].rfind("COFF", 0), 0u);
    size_t i = 0;
    while (i < dump.size() && dump[i] != "Line Number Table") ++i;
    ASSERT_LT(i, dump.size());
    int entries = 0;
    // Each row holds a source line number, a hex address and a path; the table ends at the first
    // empty line.
    for (i += 2; i < dump.size() && !dump[i].empty(); ++i) {
        std::istringstream f(dump[i]);
        unsigned line = 0;
        std::string address, path;
        f >> line >> address >> path;
        // Rows of the library sources are passed over, since those files are not in the project
        // folder.
        if (path.find("mathlib") != std::string::npos || path.find("bits") != std::string::npos) continue;
        if (fs::path(path).is_absolute()) continue;  // QX.INC from the tool chain
        // Relative paths are read against the project folder; a missing file reads as empty, so
        // the size check below fails for it.
        const auto src = Lines(build.dir() / path);
        ASSERT_LE(line, src.size()) << dump[i];
        // The address is scaled to a byte address: with scale 1, word 0x10 gives byte 0x20; with
        // scale 2, the byte address is used as it is.
        EXPECT_TRUE(image->Has(std::stoul(address, nullptr, 16) * 2 / s.scale)) << dump[i];
        ++entries;
    }
    EXPECT_GT(entries, 10);
}

// Each instance is named after its sample, e.g.
// Samples/SamplesTest.BuildsAndReadsBackLikeTheIde/Blink14.
INSTANTIATE_TEST_SUITE_P(Samples, SamplesTest, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the two-word far jump and far call in the built FarJump image at fixed word addresses.
TEST(FarJumpSample, AcallAndAgotoReachPageOne) {
    SampleBuild build(kSamples[2]);
    ASSERT_NO_FATAL_FAILURE(build.Build());
    std::map<std::string, long> symbols;
    ReadSymbolTable(build.dir() / "obj/far.lst", symbols);
    // far_work is the first word of page one.
    EXPECT_EQ(symbols["far_work"], 0x2000);
    auto image = ReadIntelHexFile(build.dir() / "output/FarJump.hex");
    ASSERT_TRUE(image.ok());
    // Same little-endian word read as in the parameterised test.
    auto word = [&](uint32_t a) { return image->ByteAt(a * 2) | (image->ByteAt(a * 2 + 1) << 8); };
    EXPECT_EQ(word(0x0000), 0x4C00);  // AGOTO start (0x0100)
    EXPECT_EQ(word(0x0001), 0xF001);
    EXPECT_EQ(word(0x0102), 0x4D00);  // ACALL far_work (0x2000)
    EXPECT_EQ(word(0x0103), 0xF020);
}

// Turns the AGOTO into a plain GOTO and links by hand, so the linker's output can be checked
// instead of required to be empty.
TEST(FarJumpSample, PlainGotoAcrossThePageIsReported) {
    SampleBuild build(kSamples[2]);
    {
        std::string text = *ReadFileBytes(build.dir() / "main.asm");
        // Both strings are 16 characters, so the source keeps its columns. If the text is not
        // found, replace throws.
        text.replace(text.find("AGOTO   far_loop"), 16, "GOTO    far_loop");
        std::ofstream(build.dir() / "main.asm", std::ios::trunc) << text;
    }
    // The link below names MathLib16.A, so the library must be built first.
    build.BuildLibrary();
    for (const char* stem : {"main", "far"})
        ASSERT_EQ(RunTool("qxasm.dll", AsmArgs("QX8K16", stem, std::string(stem) + ".asm"), build.dir()).output, "");
    ToolRun r = RunTool("qxlink.dll", {"-m", "-c", "obj\\main.o", "obj\\far.o", "MathLib16.A", "-o", "output\\FarJump",
                                       "-s", (ToolchainFolder() / "lkr/QX8K16.lkr").string()}, build.dir());
    // The cross-page GOTO is reported only as a warning: the link still succeeds and writes the
    // HEX.
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.output.find("main.asm:24: Warning[2002]"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(build.dir() / "output/FarJump.hex"));
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// The Thermo16 sample on the simulator's core: its timer interrupt enters the handler, which
// stops at a breakpoint on `isr`, runs, and returns to the main program.
TEST(Thermo16Sample, TheTimerInterruptRunsTheHandler) {
    // A local Sample; it outlives build, which keeps a reference to it.
    const Sample thermo{"Thermo16", "QX2E16",
                        {"main.asm", "isr.asm", "adc.asm", "convert.asm", "ntc_table.asm", "control.asm", "keys.asm",
                         "display.asm", "serial.asm", "crc8.asm", "settings.asm"},
                        "MathLib16.A"};
    SampleBuild build(thermo);
    ASSERT_NO_FATAL_FAILURE(build.Build());
    std::map<std::string, long> symbols;
    ReadSymbolTable(build.dir() / "obj/isr.lst", symbols);
    ASSERT_TRUE(symbols.count("isr"));
    auto image = ReadIntelHexFile(build.dir() / "output/Thermo16.hex");
    ASSERT_TRUE(image.ok()) << image.message();

    devsim::QxCore core;
    // A 16-bit core with 4096 words of program memory; only image words below 4096 are loaded.
    core.Configure(isa::Core::k16, 4096);
    for (uint32_t w = 0; w < 4096; ++w)
        if (image->Has(2 * w)) core.WriteProgramWord(w, static_cast<uint16_t>(image->ByteAt(2 * w) | image->ByteAt(2 * w + 1) << 8));
    const uint32_t isr = static_cast<uint32_t>(symbols["isr"]);
    core.SetBreakpoint(isr, true);
    uint64_t executed = 0;
    // Runs until the breakpoint on isr, with at most 2,000,000 as the first argument.
    ASSERT_EQ(core.Run(2'000'000, -1, executed), devsim::CoreStop::Breakpoint);
    EXPECT_EQ(core.pc(), isr);
    // Entry into the interrupt pushed one return address.
    EXPECT_EQ(core.callDepth(), 1);
    // Entry cleared GIE, and the timer flag T0IF is still set in the handler.
    EXPECT_EQ(core.PeekData(devsim::QxCore::STATUS) & devsim::QxCore::GIE, 0);
    EXPECT_NE(core.PeekData(devsim::QxCore::INTF) & devsim::QxCore::T0IF, 0);
    // Out of the handler (RETIE) and into it again on the next tick, a timer period later.
    core.ClearBreakpoints();
    // With 1 as the second argument, the run is expected to end as Returned once the handler's
    // RETIE runs, and GIE is set again.
    ASSERT_EQ(core.Run(100000, 1, executed), devsim::CoreStop::Returned);
    EXPECT_NE(core.PeekData(devsim::QxCore::STATUS) & devsim::QxCore::GIE, 0);
    // The cycle count at the return is the start of the measured timer period.
    const uint64_t first = core.cycles();
    core.SetBreakpoint(isr, true);
    ASSERT_EQ(core.Run(2'000'000, -1, executed), devsim::CoreStop::Breakpoint);
    // 256 counts at a prescaler of 1:32 is 8192 cycles, allowing 256 cycles either way.
    EXPECT_NEAR(static_cast<double>(core.cycles() - first), 256.0 * 32, 256.0);  // prescaler 1:32
}

}  // namespace
}  // namespace qx::test
