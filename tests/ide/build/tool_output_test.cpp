// FilterToolOutput: which lines are shown, how they are counted, and tool output in the
// encodings Windows tools write.
#include "ide/build/tool_output.h"

#include <iconv.h>

#include "common/text/text.h"
#include "ide/build/codepage.h"
#include "tests/ide/build/build_fixture.h"

namespace qx::test {
namespace {

using ::testing::ElementsAre;

// Converts UTF-8 text into the named encoding with iconv. Four bytes per input byte plus 16 leaves
// room for any of the encodings used here, UTF-16LE included, and the result is cut back to the
// bytes iconv actually wrote, which outLeft gives.
std::string Encode(const std::string& utf8, const char* encoding) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* o = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The lines that must go: a compiler banner, its build date, the advert and the blank memory rows.
TEST(ToolOutput, DroppedLines) {
    for (const char* line : {"Microchip MPLAB XC8 C Compiler (Free Mode) V1.45", "Build date: Nov 15 2017",
                             "you could have produced up to 60% smaller and 400% faster code.",
                             "See http://www.microchip.com/MPLABXCcompilers for more information.",
                             "    EEPROM space         used     0h (     0) of   100h bytes   (  0.0%)",
                             "    Data stack space     used     0h (     0) of    70h bytes   (  0.0%)"})
        EXPECT_TRUE(IsDroppedToolLine(line)) << line;
    // Near misses, which stay: another version, a leading blank, or another link in the closing
    // line.
    for (const char* line : {"Microchip MPLAB XC8 C Compiler (Free Mode) V2.00", " Build date: Nov 15 2017",
                             "See the manual of this chip for more information.", "main.c:3: error: (192) undefined",
                             // only the maker's closing line goes: other "See ... for more information."
                             // lines, without blanks in between, are shown and counted
                             "See main.c:12:error(1347) for more information.",
                             "See https://www.example.com/xc8 for more information.",
                             " See http://www.microchip.com/MPLABXCcompilers for more information."})
        EXPECT_FALSE(IsDroppedToolLine(line)) << line;
}

// The second argument is the chip's size in words, and the summary's total becomes twice that in
// bytes. For example, 0x800 words gives 1000h bytes and 484/4096 = 11.8%; 0x7FF words gives ffeh
// bytes, in lower case. A line that does not parse, or a size of 0, comes back unchanged.
TEST(ToolOutput, MemorySummaryIsRewrittenForTheChipsWords) {
    const std::string xc8 = "    Program space        used   1E4h (   484) of  4000h bytes   (  2.9%)";
    EXPECT_EQ(RewriteMemorySummary(xc8, 0x800), "    Program space        used   1E4h (   484) of  1000h bytes   (  11.8%)");
    EXPECT_EQ(RewriteMemorySummary(xc8, 0x7FF), "    Program space        used   1E4h (   484) of  ffeh bytes   (  11.8%)");
    EXPECT_EQ(RewriteMemorySummary("Program space used: lots", 0x800), "Program space used: lots");
    EXPECT_EQ(RewriteMemorySummary(xc8, 0), xc8);
}

// The first matching word decides, in the order warning, message, error. A warning that mentions
// "error" therefore counts once, as a warning.
TEST(ToolOutput, CountingOrderIsWarningMessageError) {
    EXPECT_EQ(ClassifyToolLine("x.c:1: warning: error in comment"), LineCount::Warning);
    EXPECT_EQ(ClassifyToolLine("x.c:1: MESSAGE about an error"), LineCount::Message);
    EXPECT_EQ(ClassifyToolLine("x.asm:9: Error[113] symbol not defined"), LineCount::Error);
    EXPECT_EQ(ClassifyToolLine("Errorless"), LineCount::Error);  // the word test is a plain substring test
    EXPECT_EQ(ClassifyToolLine("linking done"), LineCount::None);
}

class FilterOutput : public BuildSandbox {};

// Each case writes its bytes to x.err and expects the same lines back in UTF-8, minus the ones
// IsDroppedToolLine drops. The German "Fehler" holds no "error", so the Latin-1 case counts only
// its warning.
TEST_F(FilterOutput, LinesInAnyEncodingAreShownInUtf8AndCounted) {
    const std::string text =
        "主程序.asm:12: Error: 未定义的符号 计数器\r\n"
        "主程序.asm:20: Warning: 寄存器 不在 当前 存储区\r\n"
        "Microchip MPLAB XC8 C Compiler (PRO Mode) V1.41\r\n"
        "汇编 完成, 有 错误 和 警告, 请 检查 源文件 中 的 指令\r\n";
    const std::string latin = "Fehler: ungültige Größe für Überlauf; Prüfung der Ausdrücke schlägt fehl\n"
                              "Warning: Zeile enthält Zeichen außerhalb des gültigen Bereichs\n";
    struct Case {
        const char* encoding;
        std::string utf8;
        std::string bytes;
        int errors, warnings;
    } cases[] = {
        {"GBK", text, Encode(text, "GBK"), 1, 1},
        {"UTF-16LE with BOM", text, "\xFF\xFE" + Encode(text, "UTF-16LE"), 1, 1},
        {"UTF-8", text, text, 1, 1},
        {"Latin-1", latin, Encode(latin, "ISO-8859-1"), 0, 1},
    };
    // One generator serves every case, so its counters are reset before each run.
    CCodeGenerator gen(host, install);
    gen.Prepare(Inputs({}));
    for (const auto& c : cases) {
        host.lines.clear();
        gen.ErrorCount = gen.WarningCount = gen.MessageCount = 0;
        WriteFile(project / "obj" / "x.err", c.bytes);
        gen.FilterToolOutput(project / "obj" / "x.err");
        std::vector<std::string> expected;
        for (auto& l : SplitLines(c.utf8))
            if (!IsDroppedToolLine(l)) expected.push_back(l);
        EXPECT_EQ(Lines(), expected) << c.encoding;
        EXPECT_EQ(gen.ErrorCount, c.errors) << c.encoding;
        EXPECT_EQ(gen.WarningCount, c.warnings) << c.encoding;
    }
}

// An empty file and a file that does not exist both add no line to the build output.
TEST_F(FilterOutput, EmptyOrMissingFilesShowNothing) {
    CCodeGenerator gen(host, install);
    gen.Prepare(Inputs({}));
    WriteFile(project / "obj" / "empty.err", "");
    gen.FilterToolOutput(project / "obj" / "empty.err");
    gen.FilterToolOutput(project / "obj" / "missing.err");
    EXPECT_TRUE(Lines().empty());
}

// The detector answers with Windows code page numbers: 65001 for UTF-8 and -1 for no input. GBK
// text may be reported as 936 or as 54936, and either must convert back to the original. An
// unknown code page gives nullopt, and an invalid UTF-8 byte becomes U+FFFD, EF BF BD.
TEST(Codepage, DetectorReportsWindowsCodePages) {
    const std::string chinese = "编译器 报告 了 一个 错误, 请 检查 源程序 的 第 十二 行 和 符号 定义, 然后 重新 编译 项目";
    EXPECT_EQ(detectCodepage(chinese.data(), chinese.size()), 65001);
    std::string gbk = Encode(chinese, "GBK");
    int cp = detectCodepage(gbk.data(), gbk.size());
    EXPECT_TRUE(cp == 936 || cp == 54936) << cp;
    EXPECT_EQ(detectCodepage("", 0), -1);
    EXPECT_EQ(ConvertToUtf8(gbk, cp), chinese);
    EXPECT_EQ(ConvertToUtf8("abc", 99999), std::nullopt);
    EXPECT_EQ(ConvertToUtf8("a\xFF" "b", 65001), "a\xEF\xBF\xBD" "b");  // invalid bytes become U+FFFD
}

}  // namespace
}  // namespace qx::test
