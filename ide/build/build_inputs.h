// What a build reads from the project, the chip's description and the system settings. It is
// taken afresh at the start of every build (nothing is cached between builds).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/platform/files.h"

namespace qx {

enum class BuildMode { ProgramBuild = 0, LibraryBuild = 1 };

// The tool chain a project is built with (decided by ToolChainOf).
enum class ToolChain {
    Assembly,  // family assembler and linker
    OldC,      // old family C compiler, family assembler and linker
    Xc8Pic18,  // XC8 in PIC18 mode (C_Type 3)
    Xc8Pic14,  // XC8 in PIC14 mode, translated into family code
};

struct BuildInputs {
    fs::path projectDir;              // {P}
    std::string projectName;          // {N}, as stored
    int projectType = 1;              // 1 assembly, 2 C
    int cCompiler = 1;                // 1 old C compiler, 2 XC8
    std::vector<std::string> sources; // full paths, project order
    std::string deviceName;           // {D}: [General] Device
    int cType = 0;                    // [General] C_Type
    int chipSeries = 0;               // low byte of [General] ChipID
    int romSizeWords = 0;             // ROM Size
    std::string romSpace;             // ROM Space, e.g. "0-7FF,1000-1FFF"
    std::string romStart, romEnd, codeOffset;  // RomArea texts as typed
    int optimisation = 2;
    int warningLevel = -3;
    std::string writerFileSuffix = "QXP";  // CHIPCFG WriterFileSuffix
    // The PIC14 translation's view of the chip: its RAM map (PIC14 data address -> chip data
    // address), the banks a block starts in, and the program word width.
    std::map<uint16_t, uint16_t> ramMap;
    int ramBankL = 0, ramBankR = 0;
    int romBitWidth = 0;

    bool IsAssembly() const { return projectType != 2; }
    std::string UpperName() const { return ToUpperAscii(projectName); }
};

ToolChain ToolChainOf(const BuildInputs& in);

class CProject;
// The inputs of a build of the open project: its settings and file list, its chip, and the
// writer-file suffix of the system settings.
BuildInputs MakeBuildInputs(const CProject& project, std::string writerFileSuffix = "QXP");

}  // namespace qx
