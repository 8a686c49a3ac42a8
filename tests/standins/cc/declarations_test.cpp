// File-scope variables and functions read from a C source for the XC8 debug file.
#include <gtest/gtest.h>

#include <map>

#include "ide/debuginfo/xc8_types.h"
#include "standins/cc/xc8/c_declarations.h"
#include "standins/cc/xc8/p1_file.h"
#include "standins/cc/xc8/xc8_products.h"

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
    // One row per expected result, in the order ScanDeclarations must return them.
    struct Expect {
        const char* name;
        const char* type;
        unsigned bytes;
        int line;
    };
    const Expect expected[] = {
        {"curve", "C[16]uc", 16, 2}, {"checksum", "ui", 2, 3},  {"scaled", "[4]ui", 8, 3},  {"ticks", "VEui", 2, 4},
        {"cursor", "*.4uc", 2, 5},   {"delta", "c", 1, 6},      {"big", "l", 4, 6},         {"bigger", "ul", 4, 6},
        {"ratio", "f", 4, 6},        {"pairs", "S", 4, 7},      {"scale", "(ui", 1, 11},    {"main", "(v", 1, 15},
    };
    auto found = ScanDeclarations(source);
    // Asserting the count first keeps the loop from indexing expected past its end.
    ASSERT_EQ(found.size(), std::size(expected));
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].name, expected[i].name);
        EXPECT_EQ(found[i].type, expected[i].type) << found[i].name;
        EXPECT_EQ(found[i].bytes, expected[i].bytes) << found[i].name;
        EXPECT_EQ(found[i].line, expected[i].line) << found[i].name;
    }
}

// Structures and unions: members with their offsets (no padding), bit-fields packed from bit 0,
// nesting, tags and typedef names used later; layouts with a member this reader cannot
// describe are left out whole.
TEST(CDeclarations, StructureMembersWithOffsets) {
    const char* source =
        "typedef unsigned char byte;\n"
        "struct counters { uint8_t entries; uint16_t last; byte steps; };\n"
        "struct counters stats, runs[2];\n"
        "typedef struct { uint8_t ready : 1; uint8_t mode : 3; uint8_t level : 5; } flags_t;\n"
        "volatile flags_t flags;\n"
        "union word { uint16_t value; uint8_t bytes[2]; } w;\n"
        "struct outer { struct counters inner; int32_t total; } nested;\n"
        "struct bad { float f; struct unknown *p; } notDescribed;\n"
        "struct counters *pointer;\n"
        "extern struct counters elsewhere;\n"
        "struct never declared;\n";
    auto found = ScanDeclarations(source);
    std::vector<std::string> names;
    for (const auto& d : found) names.push_back(d.name);
    // The names are compared before the count, so a wrong result still shows which names came out.
    // The pointer, the extern, the unknown tag and notDescribed are all missing.
    EXPECT_EQ(names, (std::vector<std::string>{"stats", "runs", "flags", "w", "nested"}));
    ASSERT_EQ(found.size(), 5u);
    // A width of 0 marks a plain member; otherwise width and position give the bit-field's bits
    // within the byte at offset.
    struct Member {
        const char* name;
        const char* type;
        unsigned bytes, offset;
        int width, position;
    };
    auto check = [](const CDeclaration& d, char kind, std::vector<Member> expected) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.kind, kind);
        ASSERT_EQ(d.members.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const CDeclaration& m = d.members[i];
            EXPECT_EQ(m.name, expected[i].name);
            EXPECT_EQ(m.type, expected[i].type) << m.name;
            EXPECT_EQ(m.bytes, expected[i].bytes) << m.name;
            EXPECT_EQ(m.offset, expected[i].offset) << m.name;
            EXPECT_EQ(m.bitWidth, expected[i].width) << m.name;
            EXPECT_EQ(m.bitPosition, expected[i].position) << m.name;
        }
    };
    // There is no padding: entries takes byte 0, last takes bytes 1 and 2, and steps takes byte 3,
    // 4 bytes in all.
    const std::vector<Member> counters = {{"entries", "uc", 1, 0, 0, 0}, {"last", "ui", 2, 1, 0, 0}, {"steps", "uc", 1, 3, 0, 0}};
    EXPECT_EQ(found[0].type, "S");
    EXPECT_EQ(found[0].tag, "counters");
    EXPECT_EQ(found[0].bytes, 4u);
    check(found[0], 's', counters);
    EXPECT_EQ(found[1].type, "[2]S");
    EXPECT_EQ(found[1].bytes, 8u);
    // The untagged typedef struct gets tag ".". Ready takes bit 0 and mode takes bits 1 to 3.
    // Level's 5 bits would end at bit 9 (4+5), so it starts byte 1 at bit 0, giving 2 bytes.
    EXPECT_EQ(found[2].type, "VES");
    EXPECT_EQ(found[2].tag, ".");
    EXPECT_EQ(found[2].bytes, 2u);
    check(found[2], 's', {{"ready", "uc", 1, 0, 1, 0}, {"mode", "uc", 1, 0, 3, 1}, {"level", "uc", 1, 1, 5, 0}});
    // A union is as large as its largest member, here 2 bytes, and every member sits at offset 0.
    EXPECT_EQ(found[3].bytes, 2u);
    check(found[3], 'u', {{"value", "ui", 2, 0, 0, 0}, {"bytes", "[2]uc", 2, 0, 0, 0}});
    EXPECT_EQ(found[4].bytes, 8u);
    // Total, an int32_t shown as "l", follows the 4-byte inner at offset 4. Inner repeats the
    // counters layout.
    check(found[4], 's', {{"inner", "S", 4, 0, 0, 0}, {"total", "l", 4, 4, 0, 0}});
    check(found[4].members[0], 's', counters);
}

// Types from the source's quoted includes (nested ones, each once, a missing one ignored) are
// known to its declarations; the headers' own variables are not described.
TEST(CDeclarations, HeadersLendTheirTypes) {
    // types.h includes inner.h and itself, and both headers define byte_t.
    const std::map<std::string, std::string> headers = {
        {"types.h", "#include \"inner.h\"\n#include \"types.h\"\nstruct counters { uint8_t n; uint16_t last; };\n"
                    "typedef unsigned char byte_t;\nextern struct counters shared;\nstruct counters inHeader;\n"},
        {"inner.h", "typedef unsigned char byte_t;\ntypedef struct { int16_t a; byte_t b; } inner_t;\n"}};
    int reads = 0;
    IncludeReader read = [&](const std::string& name) -> std::optional<std::string> {
        ++reads;
        auto at = headers.find(name);
        return at == headers.end() ? std::nullopt : std::optional<std::string>(at->second);
    };
    const char* source = "#include <stdint.h>\n  #  include \"types.h\"\n#include \"missing.h\"\n"
                         "struct counters c;\nbyte_t b;\ninner_t in;\n";
    auto found = ScanDeclarations(source, read);
    EXPECT_EQ(reads, 3);  // types.h, inner.h, missing.h
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "c");
    EXPECT_EQ(found[0].line, 4);
    EXPECT_EQ(found[0].bytes, 3u);
    EXPECT_EQ(found[0].members.size(), 2u);
    EXPECT_EQ(found[1].type, "uc");
    EXPECT_EQ(found[2].type, "S");
    EXPECT_EQ(found[2].bytes, 3u);
    EXPECT_TRUE(ScanDeclarations("#include \"types.h\"\nstruct counters c;\n").empty());  // no reader
}

// The structures travel through the ".p1" file into the debug file, whose records the IDE's XC8
// reader gives back with the same members (nested, union and bit-field ones included); a
// damaged member line makes the object file damaged.
TEST(CDeclarations, StructuresReachTheDebugFileThroughTheObjectFile) {
    const char* source =
        "struct counters { uint8_t entries; uint16_t last; uint8_t steps; };\n"
        "struct counters stats;\n"
        "struct outer { struct counters inner[2]; union { uint16_t w; uint8_t b; } u; uint8_t on : 1, mode : 3; } nested;\n";
    P1Module module{14, "QX1A14", "/p/main.c", ScanDeclarations(source), "  nop\n"};
    // The bare structure definition is no declaration, so only stats and nested are here. Writing
    // the read module back must reproduce p1 exactly.
    ASSERT_EQ(module.declarations.size(), 2u);
    std::string p1 = WriteP1(module);
    auto read = ReadModules(p1);
    ASSERT_TRUE(read.ok()) << read.message();
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(WriteP1((*read)[0]), p1);

    ProgramFacts facts;
    facts.part = "16f887";
    // facts.modules points into read, which must stay alive while WriteXc8Sdb runs.
    facts.modules = &*read;
    const std::string sdb = WriteXc8Sdb(facts);
    // One record per layout: "counters" once, though two variables use it.
    size_t records = 0;
    for (size_t at = sdb.find("[s S"); at != std::string::npos; at = sdb.find("[s S", at + 1)) ++records;
    EXPECT_EQ(records, 2u) << sdb;
    // Finds the variable's record and returns the text between the backtick after it and the next
    // space. That text is the type reference ReduceXc8Type expands.
    auto typeOf = [&](const std::string& name) {
        size_t at = sdb.find("[v _" + name + " ");
        EXPECT_NE(at, std::string::npos) << sdb;
        size_t tick = sdb.find('`', at), end = sdb.find(' ', tick);
        return sdb.substr(tick + 1, end - tick - 1);
    };
    auto stats = debuginfo::ReduceXc8Type(typeOf("stats"), sdb);
    EXPECT_TRUE(stats.aggregate);
    ASSERT_EQ(stats.members.size(), 3u);
    EXPECT_EQ(stats.members[1].name, "last");
    EXPECT_EQ(stats.members[1].offset, 1u);
    EXPECT_EQ(stats.members[1].size, 2u);
    EXPECT_EQ(stats.members[1].typeCode, debuginfo::BasicTypeCode("ui"));
    // inner[2] is 2×4 = 8 bytes, so the union u starts at 8. Its 2 bytes put the bit-fields at 10,
    // where on takes bit 0 and mode takes three bits from bit 1.
    auto nested = debuginfo::ReduceXc8Type(typeOf("nested"), sdb);
    ASSERT_EQ(nested.members.size(), 4u) << sdb;
    EXPECT_EQ(nested.members[0].shape, kShapeArray);
    EXPECT_EQ(nested.members[0].size, 8u);
    EXPECT_EQ(nested.members[0].members.size(), 3u);
    EXPECT_EQ(nested.members[1].offset, 8u);
    ASSERT_EQ(nested.members[1].members.size(), 2u);
    EXPECT_EQ(nested.members[1].members[1].offset, 0u);
    EXPECT_EQ(nested.members[3].name, "mode");
    EXPECT_EQ(nested.members[3].offset, 10u);
    EXPECT_EQ(nested.members[3].bitWidth, 3);
    EXPECT_EQ(nested.members[3].bitPosition, 1);

    // Each variant is inserted before the first ";field 1 " line. Variants that do not end in a
    // newline get "a uc 1 0 0 0" appended to complete their line. Every result must fail to read.
    for (const char* damaged : {";field 2 ", ";field 1 x uc 1 0 0 0 q tag\n", ";field 0 "}) {
        std::string bad = p1;
        size_t at = bad.find(";field 1 ");
        bad.insert(at, std::string(damaged).back() == '\n' ? damaged : std::string(damaged) + "a uc 1 0 0 0\n");
        EXPECT_FALSE(ReadModules(bad).ok()) << damaged;
    }
}

}  // namespace
}  // namespace qx::cc
