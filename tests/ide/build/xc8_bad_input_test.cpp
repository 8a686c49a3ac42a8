// Bad input of an XC8 (PIC18 mode) build end to end with a script compiler: XC8's errors, a
// compiler that hangs, a listing cut short and an image with a bad checksum each give a counted
// error and leave no image, listing or dump in output/ that a download would take for good ones.
#include <cstdlib>

#include "common/text/text.h"
#include "tests/ide/build/build_fixture.h"

namespace qx::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// The first pass writes its arguments into <object>.args and the object (a source holding CERROR
// gets XC8's error instead, one holding HANG sleeps); the link copies xc8.lst / xc8.hex of the
// project into lnk/ and prints nothing.
constexpr const char* kFakeXc8 = R"SH(#!/bin/sh
out=""; src=""; pass1=0; args=""
for a in "$@"; do
  args="$args$a
"
  case "$a" in
    --pass1) pass1=1;;
    -o*) out="${a#-o}";;
    -*) ;;
    *) src="$a";;
  esac
done
if [ $pass1 = 1 ]; then
  printf '%s' "$args" > "$out.args"
  if grep -q HANG "$src"; then sleep 30; fi
  if grep -q CERROR "$src"; then echo "$src:1: error: (195) syntax error"; exit 1; fi
  echo p1 > "$out"
  exit 0
fi
stem="${out%.cof}"
cp xc8.lst "$stem.lst"; cp xc8.hex "$stem.hex"; echo cof > "$out"
)SH";

constexpr const char* kListing =
    "    10                           ;a.c: 1: x--;\n"
    "    11  000000  0700               \tdecf\t_x,f,c\n"
    "Symbol Table\n";
constexpr const char* kHex = ":020000000007F7\n:00000001FF\n";

class Xc8BadInput : public BuildSandbox {
protected:
    void SetUp() override {
        BuildSandbox::SetUp();
        const char* config = std::getenv("XDG_CONFIG_HOME");
        savedConfig = config ? config : "";
        hadConfig = config != nullptr;
        ::setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);  // no [XC8] Path of the user's
    }
    void TearDown() override {
        if (hadConfig) ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string savedConfig;
    bool hadConfig = false;
};

TEST_F(Xc8BadInput, EachFailureIsCountedAndLeavesNoOutputs) {
    PackToolChain(0755, true, {{"bin/xc8.exe", kFakeXc8}});
    std::string badSum = kHex;
    badSum[13] = '8';
    struct Case {
        const char* what;
        std::string source, listing, hex;
        int result;
        std::string shown;
    } cases[] = {
        {"good", "x--;\n", kListing, kHex, 0, "Dump file from 'DEMO'..."},
        {"xc8 error", "CERROR\n", kListing, kHex, 1, "a.c:1: error: (195) syntax error"},
        {"hang", "HANG\n", kListing, kHex, 1, "did not finish within 400 ms"},
        {"listing cut short", "x--;\n", "    10                           ;a.c: 1: x--;\n", kHex, 1,
         Text("build.listing_cut") + "; no output files were written"},
        {"bad checksum", "x--;\n", kListing, badSum, 1, "bad record in line 1; no output files were written"},
    };
    for (const auto& c : cases) {
        host.lines.clear();
        WriteFile(project / "xc8.lst", c.listing);
        WriteFile(project / "xc8.hex", c.hex);
        CCodeGenerator gen(host, install);
        gen.limits.toolMs = 400;
        BuildInputs in = Inputs({Source("a.c", c.source)});
        in.projectType = 2;
        in.cType = 3;
        EXPECT_EQ(gen.Build(in, BuildMode::ProgramBuild), c.result) << c.what;
        EXPECT_THAT(Lines(), Contains(HasSubstr(c.shown))) << c.what;
        for (const char* ext : {".hex", ".lst", ".cofv"})
            EXPECT_EQ(fs::exists(project / "output" / (std::string("demo") + ext)), c.result == 0) << c.what << ext;
        EXPECT_TRUE(fs::is_empty(project / "lnk")) << c.what;
    }
}

TEST_F(Xc8BadInput, SourceNameWithBlanksReachesTheCompilerWhole) {
    PackToolChain(0755, true, {{"bin/xc8.exe", kFakeXc8}});
    WriteFile(project / "xc8.lst", kListing);
    WriteFile(project / "xc8.hex", kHex);
    CCodeGenerator gen(host, install);
    BuildInputs in = Inputs({Source("my src/a b.c", "x--;\n")});
    in.projectType = 2;
    in.cType = 3;
    EXPECT_EQ(gen.Build(in, BuildMode::ProgramBuild), 0);
    EXPECT_THAT(ReadFile(project / "obj" / "a b.p1.args"), HasSubstr("\n-oobj/a b.p1\nmy src/a b.c\n"));
    // A double quote cannot stand on a command line: the build refuses the name before any run.
    host.lines.clear();
    in.sources = {Source("q\"uote.c", "")};
    EXPECT_EQ(gen.Build(in, BuildMode::ProgramBuild), -1);
    EXPECT_THAT(Lines(), Contains(HasSubstr("cannot be passed to the build tools")));
}

}  // namespace
}  // namespace qx::test
