// The data rules of the three project dialogs, without their windows:
//  - "Setting..." ("Project Setting"): code offset, ROM area start and end, optimisation level,
//    warning level; enabled for a C project with files whose chip has C_Type 3 or whose C
//    compiler is XC8;
//  - "Para Setting..." ("Writer File Para Setting"): "The file can be modified" (disabled and
//    stored as 0 when the system setting ReadOnly is 1) and "Show Chip Name";
//  - "C-Compiler Select": old C compiler (1) or XC8 (2); enabled for a C project with files
//    whose chip supports XC8 (NewCCompilerSupport 1).
// A form is loaded from the project's settings, edited by the window, and stored back.
// Store functions return a failed Status (text for the user) and change nothing when a field
// cannot be taken. Every successful store clears the project's built flag (CProject does it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/platform/result.h"
#include "ide/project/project_file.h"

namespace qx {

// What decides whether the dialogs' commands are enabled.
struct ProjectDialogContext {
    bool projectOpen = false;
    int projectType = kAsmProject;
    std::size_t fileCount = 0;
    int cCompiler = kOldCCompiler;
    uint8_t cType = 0;                // the chip's C_Type
    uint8_t newCCompilerSupport = 0;  // the chip's NewCCompilerSupport
    bool systemReadOnly = false;      // CHIP.SYS CHIPCFG ReadOnly is 1
};

struct ProjectSettingForm {
    std::string offset;    // "Offset"
    std::string romStart;  // "Rom Section", first edit
    std::string romEnd;    // "Rom Section", second edit
    int optimisation = 2;  // combo index: "Ordinary", "Moderate", "Senior"
    std::string warningLevel = "-3";
};

bool IsProjectSettingEnabled(const ProjectDialogContext& ctx);
ProjectSettingForm LoadProjectSettingForm(const ProjectSettings& s);
// The texts are stored as typed (trimmed); they may hold only hexadecimal digits, "x", ","
// and "-" because the build passes them to the compiler's command line. The warning level is
// a decimal number from -9 to 9.
Status StoreProjectSettingForm(const ProjectSettingForm& form, ProjectSettings& s);

struct ParaSettingForm {
    bool fileModifiable = true;  // "The file can be modified"
    bool fileModifiableEnabled = true;
    bool showChipName = true;  // "Show Chip Name"
};

ParaSettingForm LoadParaSettingForm(const ProjectSettings& s, bool systemReadOnly);
void StoreParaSettingForm(const ParaSettingForm& form, ProjectSettings& s, bool systemReadOnly);
// The value the burn-file writer uses: forced off by the system setting.
bool EffectiveFileModifiable(const ProjectSettings& s, bool systemReadOnly);

bool IsCCompilerSelectEnabled(const ProjectDialogContext& ctx);
// 1 "Old C-Compiler Tool" or 2 "New C-Compiler Tool"; other values fail.
Status StoreCCompilerSelect(int compiler, ProjectSettings& s);
// The compiler a new C project gets: XC8 when the chip supports it.
int DefaultCCompiler(int projectType, uint8_t newCCompilerSupport);

// True for "", "7FF", "0x100", "7FF,1000-1FFF".
bool IsHexRangeText(std::string_view text);

}  // namespace qx
