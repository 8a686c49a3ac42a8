// The long help of each subcommand: what `qxcli CMD --help` and `qxcli help CMD` print. A
// command without an entry here shows its one-line help from commands.def.
#include "cli/cli.h"

#include <cstring>

namespace qx::cli {
namespace {

// Pairs a subcommand name with its long help, one pair per kHelp entry. Both members point to
// string literals, so the table needs no construction at run time and can stay constexpr.
struct CommandHelp {
    // The name is compared byte for byte with the requested name, so "Build" or "build " finds
    // nothing.
    const char* name;
    // Each text holds its own newlines between lines but ends without one.
    const char* text;  // usage lines first, then the arguments, then an example
};

// The entries are searched in order by CommandHelpText, so where two entries share a name only the
// first is ever shown. The first line of each text leaves out the program name, while continuation
// usage lines spell out "       qxcli". The "project" text repeats the usage kept as kUsage in
// cli/cmd_project.cpp, whose "set" line lists the keys differently, so a change to one needs the
// same change in the other. The commands "writer" and "reflash" have no entry because CmdWriter
// and CmdReflash answer --help and -h themselves.
constexpr CommandHelp kHelp[] = {
    {"chips",
     "chips [--translator] [--key KEY]\n"
     "Lists the chips of the installation's Device folder, one catalogue name a line.\n"
     "  --translator   the burn-file manager's records of every chip, and the chip it selects first\n"
     "  --key KEY      decipher with this 8-character key instead of the one in force\n"
     "example: qxcli chips"},
    {"settings",
     "settings [--key KEY]\n"
     "Shows the decoded Bin/CHIP.SYS values (CHIPCFG) and the USB device tables.\n"
     "example: qxcli settings"},
    {"chip",
     "chip NAME [--key KEY]\n"
     "Shows the device model of chip NAME (a name `qxcli chips` lists) with its chip header record.\n"
     "A name that is not in the catalogue is refused with the nearest names.\n"
     "example: qxcli chip TESTCHIP"},
    {"project",
     "project new PRJ --chip NAME [--type asm|c] [--force]\n"
     "       qxcli project show PRJ\n"
     "       qxcli project add PRJ FILE...\n"
     "       qxcli project remove PRJ FILE...\n"
     "       qxcli project set PRJ KEY=VALUE...\n"
     "Creates, inspects and changes a project file (PRJ, \".prj\" is added when missing).\n"
     "  new      creates the project and its folder; an existing project is kept unless --force\n"
     "           (or the global --yes) is given. --chip takes a name `qxcli chips` lists.\n"
     "  add      adds source files; remove takes them out (by path or unique file name)\n"
     "  set      KEY is one of chip output postbuild postbuild-command offset rom-start rom-end\n"
     "           optimization (0-2) warning-level (-9..9) compiler (1|2) modifiable show-chip-name\n"
     "example: qxcli project new ~/work/blink/blink --chip TESTCHIP --type asm\n"
     "         qxcli project add ~/work/blink/blink.prj ~/work/blink/main.asm"},
    {"protect",
     "protect encode|decode|seal|unseal|pack IN OUT [--key K]\n"
     "Maintains the installation's protected data files.\n"
     "  encode IN OUT   encipher a plain INI text        decode IN OUT   decipher it\n"
     "  seal ZIP OUT    seal a ZIP archive               unseal IN OUT   check and remove the seal\n"
     "  pack DIR OUT    zip DIR's contents and seal the result\n"
     "  --key K         another 8-character key than the one in force\n"
     "example: qxcli protect decode Device/TESTCHIP.dev /tmp/TESTCHIP.ini"},
    {"build",
     "build PRJ [--times N]\n"
     "Build (F7): builds the project when a source changed since its last good build and prints\n"
     "the output pane's lines. Exit status 0 only when the build succeeded.\n"
     "  --times N   build N times in one session (the repeats find the project up to date)\n"
     "example: qxcli build ~/work/blink/blink.prj"},
    {"rebuild",
     "rebuild PRJ\n"
     "A full program build of the project, whatever changed.\n"
     "example: qxcli rebuild ~/work/blink/blink.prj"},
    {"lib",
     "lib PRJ\n"
     "Builds the project as a library (output/<project>.A, or .o for a single source).\n"
     "example: qxcli lib ~/work/mylib/mylib.prj"},
    {"clean",
     "clean PRJ\n"
     "Deletes the project's own build products (*.err *.lst *.o *.cofv *.hex named after the\n"
     "project or one of its sources, and those in obj/); other files are left alone.\n"
     "example: qxcli clean ~/work/blink/blink.prj"},
    {"definition",
     "definition PRJ NAME\n"
     "Go To Definition: looks the C function NAME (as written in the source, without the\n"
     "compiler's leading \"_\") up in the debug information of the project's last build and prints\n"
     "FILE:LINE of its first line. Exit status 1 with a message when the project is no C project,\n"
     "its last build is missing or older than a project file, or NAME is not a function of it.\n"
     "example: qxcli definition ~/work/CTimer/CTimer18.prj timer_start"},
    {"burn",
     "burn new CHIP -o FILE [EDITS]\n"
     "       qxcli burn edit FILE [-o OUT] [EDITS]\n"
     "       qxcli burn show FILE [--show-passwords]\n"
     "Makes, changes and inspects burn files. new and edit write the writer layout, so FILE or OUT\n"
     "must end in the writer-file suffix of CHIP.SYS (default .QXP, any case).\n"
     "  open:   --password PW (file password)  --chip NAME (chip of a QXW file; default: its header)\n"
     "  EDITS:  --comment TEXT  --hex FILE  --eeprom-hex FILE  --bin FILE[@START]  --eeprom-bin FILE[@START]\n"
     "          --fill VALUE,START,COUNT  --eeprom-fill VALUE,START,COUNT   (hexadecimal, count decimal)\n"
     "          --range START-END (repeatable, hex)  --no-ranges  --load-eeprom on|off\n"
     "          --rolling off|AREA:ADDR[,ADDR..]:INITIAL:STEP  --os off|PINCOUNT:PIN[,PIN..]\n"
     "          --option NAME=VALUE (repeatable; an unknown NAME lists the chip's options)  --slot N|auto\n"
     "          --verify|--program|--blank-check|--buzzer|--modifiable on|off\n"
     "          --file-password PW  --no-file-password  --old-chip-password PW  --new-chip-password PW\n"
     "example: qxcli burn new TESTCHIP -o demo.QXP --hex output/blink.hex --comment \"first batch\"\n"
     "         qxcli burn show demo.QXP"},
    {"devices",
     "devices\n"
     "Lists every USB HID device the transport finds, real hardware and qx-devsim devices alike.\n"
     "example: qxcli devices"},
    {"hid",
     "hid send [--table ide|pm|translator] [--vid V --pid P] [--read N] [--timeout MS] HEX...\n"
     "Sends one report to the first present device of a device table and prints the reply.\n"
     "example: qxcli hid send --table ide 01 02"},
    {"program",
     "program PRJ [--build]\n"
     "Program IC: writes the project's last build into the chip through the emulator.\n"
     "  --build   build first when the project is not up to date\n"
     "example: qxcli program ~/work/blink/blink.prj --build"},
    {"verify",
     "verify PRJ [--build]\n"
     "Verify IC: compares the chip with the project's last build.\n"
     "example: qxcli verify ~/work/blink/blink.prj"},
    {"blank",
     "blank PRJ [--build]\n"
     "Blank Check IC.\n"
     "example: qxcli blank ~/work/blink/blink.prj"},
    {"erase",
     "erase PRJ [--build]\n"
     "Erase IC.\n"
     "example: qxcli erase ~/work/blink/blink.prj"},
    {"download",
     "download PRJ\n"
     "Builds when needed and downloads the program into the emulator for debugging.\n"
     "example: qxcli download ~/work/blink/blink.prj"},
    {"clear-memory",
     "clear-memory PRJ\n"
     "Fills the emulated data memory with 0xFF.\n"
     "example: qxcli clear-memory ~/work/blink/blink.prj"},
    {"firmware",
     "firmware version|check [--chip NAME] [--now]\n"
     "  version   the emulator's firmware version box\n"
     "  check     the update reminder check (--now: even when no check is due)\n"
     "example: qxcli firmware version"},
    {"debug",
     "debug PRJ [--download] [--wait SECONDS]\n"
     "The console debugger: builds when needed, then reads commands from standard input:\n"
     "  download; run | continue, halt, step, next, finish, reset, stop, quit\n"
     "  until LINE|FILE:LINE; break FILE:LINE, delete [FILE:LINE], info breakpoints\n"
     "  registers, stack, memory code|data|eeprom ADDR [N], watch [NAME]\n"
     "  set register NAME HEX | set memory code|data|eeprom ADDR HEX | set watch NAME VALUE\n"
     "  --download   download before the first command      --wait S   poll a running program S seconds\n"
     "example: qxcli debug ~/work/blink/blink.prj --download < steps.txt\n"
     "         (steps.txt holding the lines: break main.asm:18, run, registers, watch counter, step, quit)"},
};

}  // namespace

// Scans kHelp from the top and returns the text of the first entry whose name equals the argument
// exactly. The pointer refers to a string literal, so it stays valid for the whole run and must
// not be freed. An empty name, a name that differs only in case, or any command without an entry
// returns nullptr. For example, "chips" returns the text that begins "chips [--translator]", while
// "Chips" returns nullptr.
const char* CommandHelpText(std::string_view name) {
    for (const CommandHelp& h : kHelp)
        if (name == h.name) return h.text;
    // No entry matched, and a null pointer is the only signal of that to the caller.
    return nullptr;
}

}  // namespace qx::cli
