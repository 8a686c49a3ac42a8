/*
 * Builds the XC8 command lines of a C build as plain strings. Xc8Options assembles the option
 * block all three runs share, with the caller's leading options first and its output options last,
 * and Xc8ChipOption picks the PIC18 or PIC16 chip prefix from cType. Xc8Pass1Line, Xc8LinkLine and
 * Xc8LibraryLine each put the quoted program first, then the chip option and the options, then
 * their output file and inputs.
 */
#include "ide/build/c/xc8_command.h"

#include "ide/build/build_names.h"

namespace qx::build {
namespace {

const char* ModeOption(int operation) {
    switch (operation) {
        // An optimisation value outside 0-2 yields an empty string, so no --mode option is
        // written.
        case 0: return "--mode=free";
        case 1: return "--mode=std";
        case 2: return "--mode=pro";
        default: return "";
    }
}

std::string Quoted(const std::string& program) { return "\"" + BatchTextOf(program) + "\""; }

}  // namespace

std::string Xc8ChipOption(const BuildInputs& in) {
    // Only cType 3 selects the 18 prefix; every other type gets 16, with the device name appended
    // directly after it.
    return std::string(in.cType == 3 ? " --chip=18" : " --chip=16") + BatchTextOf(in.deviceName);
}

std::string Xc8Options(const BuildInputs& in, const std::string& leading, const std::string& outputTail) {
    std::string s = leading;
    // The ROM range is written only when romStart is set, as --rom=start-end.
    s += in.romStart.empty() ? " " : " --rom=" + BatchTextOf(in.romStart) + "-" + BatchTextOf(in.romEnd) + " ";
    s += "--opt=+asm,-asmfile,-speed,+space,-debug,-local --addrqual=ignore ";
    s += ModeOption(in.optimisation);
    s += " -P -N255 ";
    s += "--warn=" + std::to_string(in.warningLevel);
    s += " --asmlist -DXPRJ_default=default --summary=default,-psect,-class,+mem,-hex,-file";
    s += in.codeOffset.empty() ? " " : " --codeoffset=" + BatchTextOf(in.codeOffset) + " ";
    // The doubled %% in the format options is what a batch file reduces to a single %, so XC8
    // receives %f, %l, %n and %s.
    s += "--output=default,-inhx032 --runtime=default,+clear,+init,-keep,-no_startup,-download,-config,+clib,-plib"
         " --output=+mcof,-elf:multilocs --stack=compiled:auto:auto:auto --msgdisable=1492"
         " \"--errformat=%%f:%%l: error: (%%n) %%s\" \"--warnformat=%%f:%%l: warning: (%%n) %%s\""
         " \"--msgformat=%%f:%%l: message: (%%n) %%s\" ";
    return s + outputTail;
}

std::string Xc8Pass1Line(const BuildInputs& in, const std::string& program, const std::string& path,
                         const std::string& object, const std::string& errorFile) {
    // Both output streams of the first pass go to errorFile; the object goes to object.
    return Quoted(program) + " --pass1" + Xc8ChipOption(in) + " " +
           Xc8Options(in, "-Q -G --double=32 --float=32 --emi=wordwrite", "") + "-o" + BatchArgOf(object) +
           " " + BatchArgOf(path) + " >" + BatchArgOf(errorFile) + " 2>&1";
}

std::string Xc8LinkLine(const BuildInputs& in, const std::string& program, const std::string& objects) {
    // The map file goes to lnk/, next to the .cof the link writes.
    std::string leading = " -G -m" + BatchArgOf("lnk/" + in.projectName + ".map") + " --double=32 --float=32 --emi=wordwrite";
    return Quoted(program) + Xc8ChipOption(in) + Xc8Options(in, leading, "-o" + BatchArgOf("lnk/" + in.projectName + ".cof")) +
           " " + objects;
}

std::string Xc8LibraryLine(const BuildInputs& in, const std::string& program, const std::string& objects) {
    // The library run adds --SHROUD and writes its .lpp to output/ rather than lnk/.
    std::string leading = " -G -m" + BatchArgOf("lnk/" + in.projectName + ".map") +
                          " --SHROUD --double=32 --float=32 --emi=wordwrite";
    return Quoted(program) + Xc8ChipOption(in) +
           Xc8Options(in, leading, "--OUTPUT=lpp -o" + BatchArgOf("output/" + in.projectName + ".lpp")) + " " + objects;
}

}  // namespace qx::build
