/*
 * Copies the project's settings, file list and chip description into a fresh BuildInputs value,
 * which the build then reads in place of the project.
 */
#include "ide/build/build_inputs.h"

#include "ide/project/cproject.h"

namespace qx {

BuildInputs MakeBuildInputs(const CProject& project, std::string writerFileSuffix) {
    const ProjectSettings& s = project.Settings();
    const CDevice& device = project.Device();
    BuildInputs in;
    in.projectDir = project.Folder();
    in.projectName = project.Name();
    in.projectType = s.projectType;
    in.cCompiler = s.cCompiler;
    // The sources keep the project's order, and both the compile loop and the object list follow
    // it.
    in.sources = project.Files().Paths();
    in.deviceName = device.deviceName;
    in.cType = device.id.cType;
    in.chipSeries = device.id.chipSeries;
    in.romSizeWords = device.rom.size;
    in.romSpace = device.rom.space;
    in.romStart = s.romStart;
    in.romEnd = s.romEnd;
    in.codeOffset = s.codeOffset;
    in.optimisation = s.optimisation;
    in.warningLevel = s.warningLevel;
    in.ramMap = device.ram.map;
    in.ramBankL = device.ram.bankL;
    in.ramBankR = device.ram.bankR;
    in.romBitWidth = device.rom.bitWidth;
    // An empty suffix falls back to "QXP", the same default the parameter and the field carry.
    in.writerFileSuffix = writerFileSuffix.empty() ? "QXP" : std::move(writerFileSuffix);
    return in;
}

}  // namespace qx
