// File-scope variables and functions read from a C source for the XC8 debug file.
#include <gtest/gtest.h>

#include "standins/cc/xc8/c_declarations.h"

namespace qx::cc {
namespace {

TEST(CDeclarations, TypesInXc8Notation) {
    const char* source =
        "#include <stdint.h>\n"
        "/* a comment { */ static const uint8_t curve[16] = {0, 3, 7};\n"
        "uint16_t checksum = 0x1234, scaled[4];\n"
        "volatile uint16_t ticks;\n"
        "unsigned char *cursor;\n"
        "signed char delta; long big; unsigned long bigger; float ratio;\n"
        "struct pair { int a, b; } pairs;\n"
        "extern int elsewhere;\n"
        "int prototype(int x);\n"
        "char huge[99999999999999999999], none[0x];\n"  // sizes it cannot read: left out
        "static uint16_t scale(uint8_t v, uint8_t k) {\n"
        "    uint8_t local = v;\n"
        "    return local * k;\n"
        "}\n"
        "void main(void) { }\n";
    struct Expect {
        const char* name;
        const char* type;
        unsigned bytes;
        int line;
    };
    const Expect expected[] = {
        {"curve", "C[16]uc", 16, 2}, {"checksum", "ui", 2, 3},  {"scaled", "[4]ui", 8, 3},  {"ticks", "VEui", 2, 4},
        {"cursor", "*.4uc", 2, 5},   {"delta", "c", 1, 6},      {"big", "l", 4, 6},         {"bigger", "ul", 4, 6},
        {"ratio", "f", 4, 6},        {"scale", "(ui", 1, 11},   {"main", "(v", 1, 15},
    };
    auto found = ScanDeclarations(source);
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].name, expected[i].name);
        EXPECT_EQ(found[i].type, expected[i].type) << found[i].name;
        EXPECT_EQ(found[i].bytes, expected[i].bytes) << found[i].name;
        EXPECT_EQ(found[i].line, expected[i].line) << found[i].name;
    }
}

}  // namespace
}  // namespace qx::cc
