// A build sandbox for the tests: an installation folder with a sealed tool chain made of small
// shell-script tools, a documents folder ($QX_DOCUMENTS_DIR) and a project folder with obj,
// output and lnk. The script tools follow the family tool chain's command lines:
//  - qxasm.dll writes obj/<stem>.o (-o obj/<stem> or obj/<stem>.o) and its arguments one per line into obj/<stem>.args; a source
//    line holding ERRORLINE / WARNLINE makes it print "path:n: Error: ..." / "...Warning..."; a
//    source holding HANG makes it sleep; a file <source>.sym is copied to obj/<stem>.lst;
//  - qxlink.dll writes output/<N>.hex (a copy of image.hex in the project when present), .cof,
//    .lst (a copy of listing.lst when present) and .map (a copy of link.map when present); it
//    prints LINKERROR when lnkerror exists, and logs its name and arguments in obj/links.log;
//  - qxvo.dll prints dump.cofv from the project when present, else a dump header;
//  - qxlib.exe concatenates its objects into the library.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/host/recording_host.h"
#include "common/protect/protect.h"
#include "ide/build/code_generator.h"
#include "tests/common/temp_dir.h"

namespace qx::test {

inline constexpr const char* kFakeAssembler = R"(#!/bin/sh
out=""; src=""; args=""
for a in "$@"; do args="$args$a
"; done
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out="$2"; shift 2;;
    -r) shift 2;;
    -*) shift;;
    *) src="$1"; shift;;
  esac
done
case "$out" in *.o) out="${out%.o}";; esac
printf '%s' "$args" > "$out.args"
grep -n ERRORLINE "$src" | while IFS=: read n rest; do echo "$src:$n: Error: bad instruction"; done
grep -n WARNLINE "$src" | while IFS=: read n rest; do echo "$src:$n: Warning: odd instruction"; done
if grep -q HANG "$src"; then sleep 30; fi
echo "object $src" > "$out.o"
if [ -f "$src.sym" ]; then cp "$src.sym" "$out.lst"; fi
exit 0
)";

inline constexpr const char* kFakeLinker = R"(#!/bin/sh
out=""; all="$*"
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out="$2"; shift 2;;
    *) shift;;
  esac
done
echo "$(basename "$0") $all" >> obj/links.log
if [ -f lnkerror ]; then echo "LINKERROR: unresolved symbol"; exit 1; fi
if [ -f link.map ]; then cp link.map "$out.map"; fi
if [ -f image.hex ]; then cp image.hex "$out.hex"; else printf ':0400000000280000D4\n:00000001FF\n' > "$out.hex"; fi
echo "cof" > "$out.cof"
if [ -f listing.lst ]; then cp listing.lst "$out.lst"; else echo "listing" > "$out.lst"; fi
)";

inline constexpr const char* kFakeDumper = R"(#!/bin/sh
if [ -f dump.cofv ]; then cat dump.cofv; else echo "COFF File and Optional Headers"; fi
)";

inline constexpr const char* kFakeLibrarian = R"(#!/bin/sh
shift; out="$1"; shift
cat "$@" > "$out"
)";

class BuildSandbox : public ::testing::Test {
protected:
    void SetUp() override {
        install = root.path() / "install";
        docs = root.path() / "docs";
        project = root.path() / "proj";
        for (const auto& d : {install, docs, project / "obj", project / "output", project / "lnk"})
            fs::create_directories(d);
        ::setenv("QX_DOCUMENTS_DIR", docs.c_str(), 1);
    }

    static void WriteFile(const fs::path& p, const std::string& text, unsigned mode = 0644) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        ::chmod(p.c_str(), mode);
    }
    static std::string ReadFile(const fs::path& p) {
        auto r = ReadFileBytes(p);
        return r ? *r : std::string("<missing>");
    }

    // Seals the script tool chain into install/mcu.packet. `toolMode` applies to the tools.
    // `extra` adds files (path in {T}, text) or replaces the script tools; the programs among
    // them (bina/, bin/, sdcc/bin/) get `toolMode` too.
    void PackToolChain(unsigned toolMode = 0755, bool withScript = true,
                       const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        fs::path staging = root.path() / "staging";
        fs::path t = staging / "mcu";
        WriteFile(t / "bina" / "qxasm.dll", kFakeAssembler, toolMode);
        WriteFile(t / "bina" / "qxlink.dll", kFakeLinker, toolMode);
        WriteFile(t / "bina" / "qxvo.dll", kFakeDumper, toolMode);
        WriteFile(t / "bina" / "qxlib.exe", kFakeLibrarian, toolMode);
        WriteFile(t / "header" / "QX.INC", "; registers\n");
        if (withScript) WriteFile(t / "lkr" / "QX8F01.lkr", "CORE 16\n");
        for (const auto& [path, text] : extra) {
            bool program = path.rfind("bin", 0) == 0 || path.rfind("sdcc/bin/", 0) == 0;
            WriteFile(t / path, text, program ? toolMode : 0644);
        }
        ASSERT_TRUE(PackSealedArchive(staging, install / "mcu.packet").ok());
        fs::remove_all(staging);
    }

    BuildInputs Inputs(const std::vector<std::string>& sources, std::string name = "demo") {
        BuildInputs in;
        in.projectDir = project;
        in.projectName = std::move(name);
        in.sources = sources;
        in.deviceName = "QX8F01";
        in.romSizeWords = 0x1000;
        in.romSpace = "0-1FFF";
        return in;
    }

    std::string Source(const std::string& relative, const std::string& text) {
        WriteFile(project / relative, text);
        return (project / relative).string();
    }

    std::vector<std::string> Lines() const { return host.LinesOf(OutputList::Build); }

    // Nothing but the project folder and the documents folder may change; {T} is gone.
    void ExpectOnlyProjectTouched(std::vector<std::string> expected = {"docs", "install", "proj"}) const {
        EXPECT_FALSE(fs::exists(docs / "mcu"));
        EXPECT_TRUE(fs::is_empty(docs));
        std::vector<std::string> top;
        for (const auto& e : fs::directory_iterator(root.path())) top.push_back(e.path().filename().string());
        std::sort(top.begin(), top.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(top, expected);
    }

    TempDir root;
    fs::path install, docs, project;
    RecordingHost host;
};

}  // namespace qx::test
