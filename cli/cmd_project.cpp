// qxcli project new|show|add|remove|set: create, inspect and change a project without the IDE,
// through the same CProject operations the IDE uses.
#include <iostream>
#include <map>

#include "cli/cli.h"
#include "common/settings/settings.h"
#include "common/text/text.h"
#include "ide/project/cproject.h"
#include "ide/project/file_kinds.h"
#include "ide/project/project_commands.h"
#include "ide/project/project_paths.h"

namespace qx::cli {
namespace {

// This is handed to Usage for every malformed "project" command line. Its "set" line lists the
// accepted keys in parentheses, which the help text in kHelp spells out differently.
constexpr const char* kUsage =
    "project new PRJ --chip NAME [--type asm|c] [--force]\n"
    "       qxcli project show PRJ\n"
    "       qxcli project add PRJ FILE...\n"
    "       qxcli project remove PRJ FILE...\n"
    "       qxcli project set PRJ KEY=VALUE...   (chip output postbuild postbuild-command offset\n"
    "             rom-start rom-end optimization warning-level compiler modifiable show-chip-name)";

// These are the text keys for optimisation levels 0, 1 and 2, in that order, and PrintSettings
// indexes them by the stored level. TakeSet accepts only the digits '0' to '2' for "optimization"
// for the same reason.
const char* const kOptimisationKeys[] = {"ide.10022", "ide.10023", "ide.10024"};

// Paths on the command line are taken against the folder qxcli was started in (opening a
// project makes the project folder current).
std::string AbsoluteArg(const std::string& arg) {
    // A path that is already a full stored path is returned unchanged and is not normalised again.
    if (IsFullStoredPath(arg)) return arg;
    std::error_code ec;
    // A failure of fs::absolute is reported through ec instead of an exception. lexically_normal
    // folds "." and ".." segments. For example, "../a/./b.prj" typed in /home/u/w becomes
    // /home/u/a/b.prj.
    return fs::absolute(fs::path(arg), ec).lexically_normal().string();
}

void PrintSettings(const CProject& p) {
    // Both the stored settings (s) and the device model actually loaded (p.Device()) are printed,
    // so a stored device name that differs from the loaded chip can be seen.
    const ProjectSettings& s = p.Settings();
    std::cout << "project: " << p.Name() << "\nfile: " << p.FilePath().string() << "\nfolder: " << p.Folder().string()
              << "\ntype: " << s.projectType << (s.projectType == kCProject ? " (C)" : " (assembly)")
              << "\nC compiler: " << s.cCompiler << (s.cCompiler == kXc8Compiler ? " (new)" : " (old)")
              << "\ndevice: " << s.deviceName << " (loaded: " << p.Device().catalogueName << ", "
              << p.Device().deviceName << ")\nconfiguration words:";
    // Prints each of the loaded device's optWords configuration words as at least two hex digits.
    // For example, values 0x3F and 0x7 print as " 3F 07".
    for (int i = 0; i < p.Device().option.optWords; ++i) std::cout << Format(" %02X", p.Device().WordValue(i));
    // Booleans are printed as 0 or 1, the same forms that "project set" accepts through Flag01.
    std::cout << "\noutput: " << s.output << "\npost-build: " << (s.postBuild ? 1 : 0)
              << "\npost-build command: " << s.postBuildCommand << "\nROM area: " << s.romStart << "-" << s.romEnd
              << "\ncode offset: " << s.codeOffset << "\noptimization level: " << s.optimisation << " ("
              << Text(kOptimisationKeys[s.optimisation]) << ")\nwarning level: " << s.warningLevel
              << "\nfile can be modified: " << (s.burnFileModifiable ? 1 : 0)
              << "\nshow chip name: " << (s.showChipName ? 1 : 0) << '\n';
}

// map::at throws std::out_of_range for a FileKind that is not in this table.
const char* KindName(FileKind kind) {
    static const std::map<FileKind, const char*> names = {{FileKind::None, "-"},
                                                          {FileKind::CSource, "C source"},
                                                          {FileKind::AsmSource, "assembly source"},
                                                          {FileKind::Header, "header"},
                                                          {FileKind::Library, "library"}};
    return names.at(kind);
}

void PrintLists(const CProject& p) {
    std::cout << "files: " << p.FileCount() << '\n';
    for (std::size_t i = 0; i < p.FileCount(); ++i) {
        const std::string& f = p.Files()[i];
        FileGroup g = FileGroupOf(f);
        std::error_code ec;
        // File indexes here count from 0, matching the fileIndex printed for breakpoints below. A
        // failed existence check, such as a permission error caught in ec, counts as missing.
        std::cout << Format("  %zu: %s [stored %s] %s, %s%s\n", i, f.c_str(), p.StoredPath(f).c_str(),
                            KindName(FileKindOf(f)), g == FileGroup::None ? "top level" : Text(GroupTextKey(g)).c_str(),
                            fs::exists(f, ec) ? "" : ", missing");
    }
    std::cout << "breakpoints: " << p.Breakpoints().size() << '\n';
    for (const _LINEFLAG& bp : p.Breakpoints())
        std::cout << Format("  file %d line %d %s\n", bp.fileIndex, bp.line + 1,
                            bp.state == kBreakpointEnabled ? "enabled" : "disabled");
    for (int list = 0; list < kWatchLists; ++list) {
        // Watch lists are printed numbered from 1 to kWatchLists.
        std::cout << "watch " << list + 1 << ": " << p.Watches()[list].size() << '\n';
        for (const _WATCH& w : p.Watches()[list]) std::cout << "  " << w.expression << " (" << w.number << ")\n";
    }
    std::cout << "open windows: " << p.OpenWindows().size() << '\n';
    for (const OpenWindowRecord& w : p.OpenWindows())
        std::cout << Format("  state %d rect %d %d %d %d %s\n", w.state, w.left, w.right, w.top, w.bottom, w.path.c_str());
}

// An existing project file is replaced only on --force or --yes; the project's folder is
// created when it does not exist yet.
int New(Context& ctx, std::vector<std::string>& args) {
    // TakeOption and TakeFlag remove their options from args, so after these calls only PRJ should
    // remain. The size check below relies on that.
    auto chip = TakeOption(args, "--chip");
    std::string type = TakeOption(args, "--type").value_or("asm");
    const bool force = TakeFlag(args, "--force") || ctx.host.answerYes.value_or(false);
    // For example, "project new blink --chip X --type pas" and "project new --chip X" both print
    // the usage text.
    if (args.size() != 1 || !chip || (type != "asm" && type != "c")) return Usage(kUsage);
    // The chip is checked against the catalogue before any file is touched, and any nonzero code
    // from the check is returned unchanged.
    if (int rc = CheckCatalogueChip(ctx, *chip)) return rc;
    const fs::path file = WithProjectExtension(AbsoluteArg(args[0]));
    std::error_code ec;
    // An error in ec counts as "does not exist", so creation then goes ahead.
    if (fs::exists(file, ec) && !force) return Fail(TextF("cli.project_exists", file.c_str()));
    CProject project(ctx.host, ctx.install);
    project.SetRememberRecent(false);
    Status st = NewProject(project, ctx.host, file, type == "c" ? kCProject : kAsmProject, *chip);
    // A failure with code kProjectBadFolder exits with 1 without printing st.message(). Any other
    // failure prints its message through Fail.
    if (!st) return st.error().code == kProjectBadFolder ? 1 : Fail(st.message());
    std::cout << "created " << project.FilePath().string() << '\n';
    return 0;
}

// Opens the project named by args[0] (taken out of args) for a command.
bool OpenFor(CProject& project, std::vector<std::string>& args) {
    project.SetRememberRecent(false);
    Status st = project.OpenChecked(AbsoluteArg(args[0]));
    // args[0] is removed whether or not the open succeeded. Callers must have checked that args is
    // not empty.
    args.erase(args.begin());
    // Fail's return value is not used here. The caller learns of the failure from the false
    // return.
    if (!st) Fail(st.message());
    return st.ok();
}

// A failed save turns into Fail's exit code, which takes precedence over the per-file status in
// Add and Remove.
int Close(CProject& project) { return project.SaveAndClose() ? 0 : Fail("the project was not saved"); }

int Add(Context& ctx, std::vector<std::string>& args) {
    // Needs PRJ plus at least one FILE.
    if (args.size() < 2) return Usage(kUsage);
    std::vector<std::string> files;
    // The files are made absolute before the project is opened, because opening makes the project
    // folder the current directory and would change what a relative path means.
    for (std::size_t i = 1; i < args.size(); ++i) files.push_back(AbsoluteArg(args[i]));
    CProject project(ctx.host, ctx.install);
    if (!OpenFor(project, args)) return 1;
    int status = 0;
    for (const std::string& f : files) {
        std::error_code ec;
        // Existence is checked on the case-insensitively resolved path, but AddFile receives the
        // path as given. A missing file is reported and skipped, and the remaining files are still
        // added.
        if (!fs::is_regular_file(ResolveCaseInsensitive(f), ec)) {
            status = Fail("no such file: " + f);
            continue;
        }
        AddFileOutcome out = project.AddFile(f);
        // A duplicate is only a notice and does not change the exit status.
        if (out.result == AddFileResult::Duplicate) std::cout << "already in the project: " << f << '\n';
        if (out.result == AddFileResult::Full) status = Fail(Format("the project holds %zu files; not added: %s",
                                                                    kMaxProjectFiles, f.c_str()));
    }
    // The project is saved even when some files were refused.
    int closed = Close(project);
    return closed ? closed : status;
}

std::optional<std::size_t> FindProjectFile(const CProject& p, const std::string& arg) {
    // An exact match on the absolute form is tried first. After OpenFor, a bare name resolves
    // against the project folder, so "main.c" first matches the project folder's own main.c.
    if (auto i = p.Files().Find(AbsoluteArg(arg))) return i;
    std::optional<std::size_t> byName;
    for (std::size_t i = 0; i < p.FileCount(); ++i) {
        if (!EqualsNoCase(FileNameOf(p.Files()[i]), FileNameOf(arg))) continue;
        // For example, with src/main.c and lib/main.c in the project, the argument "main.c"
        // matches twice and nothing is returned.
        if (byName) return std::nullopt;  // ambiguous
        byName = i;
    }
    return byName;
}

int Remove(Context& ctx, std::vector<std::string>& args) {
    if (args.size() < 2) return Usage(kUsage);
    std::vector<std::string> names(args.begin() + 1, args.end());
    for (std::string& n : names)
        if (!IsFullStoredPath(n) && n.find_first_of("/\\") != std::string::npos) n = AbsoluteArg(n);
    CProject project(ctx.host, ctx.install);
    if (!OpenFor(project, args)) return 1;
    int status = 0;
    for (const std::string& n : names) {
        auto i = FindProjectFile(project, n);
        // Each name is looked up again after every removal, so index shifts caused by earlier
        // removals do no harm.
        if (i) project.RemoveFile(*i);
        else status = Fail("not in the project (or not unique): " + n);
    }
    int closed = Close(project);
    return closed ? closed : status;
}

// Only "0" and "1" are accepted; "true", "on" and "" all give nullopt.
std::optional<bool> Flag01(const std::string& v) {
    if (v == "0" || v == "1") return v == "1";
    return std::nullopt;
}

// The dialogs' rules apply: "Setting..." and "C-Compiler Select" only where the IDE enables
// them, "The file can be modified" forced off by the system setting ReadOnly.
struct PendingSets {
    // These are the text fields of the "Setting..." form, loaded from the current settings and
    // stored back only if formTouched is set.
    ProjectSettingForm form;
    bool formTouched = false;
    // These are the two check boxes of the parameter form, stored back only if paraTouched is set.
    ParaSettingForm para;
    bool paraTouched = false;
    // 0 means no "compiler" key was given, 1 or 2 is the chosen compiler, and -1 is any other
    // value.
    int compiler = 0;
};

// Writes output, postbuild-command and postbuild straight into s and records the other keys in p
// for the checks that follow. Returns false for an unknown key or a bad value. The Flag01 branch
// comes after output, postbuild-command and compiler, so those three take any text. Every key
// tested after it needs "0" or "1". An unknown key fails either at Flag01 or at the last else.
bool TakeSet(const std::string& key, const std::string& v, ProjectSettings& s, PendingSets& p) {
    std::map<std::string, std::string*> formTexts = {
        {"offset", &p.form.offset}, {"rom-start", &p.form.romStart}, {"rom-end", &p.form.romEnd},
        {"warning-level", &p.form.warningLevel}};
    if (auto it = formTexts.find(key); it != formTexts.end()) {
        *it->second = v;
        return p.formTouched = true;
    }
    if (key == "optimization") {
        if (v.size() != 1 || v[0] < '0' || v[0] > '2') return false;
        p.form.optimisation = v[0] - '0';
        return p.formTouched = true;
    }
    // An empty value becomes "."; for example, "output=" stores ".".
    if (key == "output") s.output = v.empty() ? "." : v;
    else if (key == "postbuild-command") s.postBuildCommand = v;
    else if (key == "compiler") p.compiler = (v == "1" || v == "2") ? v[0] - '0' : -1;
    else if (auto f = Flag01(v); !f) return false;
    else if (key == "postbuild") s.postBuild = *f;
    else if (key == "modifiable") p.para.fileModifiable = *f;
    else if (key == "show-chip-name") p.para.showChipName = *f;
    else return false;
    // Only the two parameter-form keys mark that form as touched.
    if (key == "modifiable" || key == "show-chip-name") p.paraTouched = true;
    return true;
}

int ApplyProjectSets(CProject& project, const Context& ctx, const std::vector<std::string>& sets) {
    const fs::path& install = ctx.install;
    // Multiple "chip=" entries are applied in order, so the last one wins.
    for (const std::string& kv : sets) {  // the chip first: the other rules depend on it
        if (kv.rfind("chip=", 0) != 0) continue;
        // The 5 skips the five characters of "chip=". An empty name still goes through
        // CheckCatalogueChip.
        std::string chip = kv.substr(5);
        if (int rc = CheckCatalogueChip(ctx, chip)) return rc;
        if (!project.SetDevice(chip)) return Fail("cannot load chip " + chip);
    }
    auto chipSys = ReadSettings(install);
    // ReadOnly counts only when CHIP.SYS could be read and its value is exactly 1. If the file is
    // unreadable, the system is treated as not read-only.
    bool systemReadOnly = chipSys && chipSys->cfg.readOnly == 1;
    // The settings are copied after any chip change, so the forms start from the new device's
    // values.
    ProjectSettings s = project.Settings();
    PendingSets p{LoadProjectSettingForm(s), false, LoadParaSettingForm(s, systemReadOnly), false, 0};
    for (const std::string& kv : sets) {
        auto eq = kv.find('=');
        // An item without '=' stops the command before SetSettings, so none of the other values
        // reach the project. A chip change from the first loop has already been made.
        if (eq == std::string::npos) return Usage(kUsage);
        if (kv.compare(0, eq, "chip") == 0) continue;
        if (!TakeSet(kv.substr(0, eq), kv.substr(eq + 1), s, p)) return Fail("cannot set " + kv);
    }
    // The enable rules are judged on the project as it stands after the chip change.
    ProjectDialogContext dialog = project.DialogContext(systemReadOnly);
    if (p.formTouched) {
        if (!IsProjectSettingEnabled(dialog))
            return Fail("\"Setting...\" needs a C project with files whose chip has C_Type 3 or the new C compiler");
        if (Status st = StoreProjectSettingForm(p.form, s); !st) return Fail(st.message());
    }
    if (p.paraTouched) {
        // This is only a notice. StoreParaSettingForm receives systemReadOnly as well and applies
        // the ReadOnly rule itself.
        if (systemReadOnly && p.para.fileModifiable) std::cout << "CHIP.SYS ReadOnly is 1: the file cannot be modified\n";
        StoreParaSettingForm(p.para, s, systemReadOnly);
    }
    if (p.compiler != 0) {
        if (!IsCCompilerSelectEnabled(dialog))
            return Fail("\"C-Compiler Select\" needs a C project with files whose chip supports the new C compiler");
        if (Status st = StoreCCompilerSelect(p.compiler, s); !st) return Fail(st.message());
    }
    // Reached only when every check above passed.
    project.SetSettings(s);
    return 0;
}

}  // namespace

int CmdProject(Context& ctx, std::vector<std::string>& args) {
    if (args.empty()) return Usage(kUsage);
    std::string sub = args[0];
    args.erase(args.begin());
    if (sub == "new") return New(ctx, args);
    if (sub == "add") return Add(ctx, args);
    if (sub == "remove") return Remove(ctx, args);
    // "show" needs exactly PRJ. "set" needs PRJ here and at least one KEY=VALUE, which is checked
    // only after the project is open.
    if ((sub != "show" && sub != "set") || args.empty() || (sub == "show" && args.size() != 1)) return Usage(kUsage);
    CProject project(ctx.host, ctx.install);
    if (!OpenFor(project, args)) return 1;
    if (sub == "show") {
        PrintSettings(project);
        PrintLists(project);
        return 0;
    }
    // For example, "project set a.prj" opens the project and then prints the usage text without
    // saving.
    if (args.empty()) return Usage(kUsage);
    // A failure returns without Close, so this path does not call SaveAndClose.
    if (int st = ApplyProjectSets(project, ctx, args)) return st;
    return Close(project);
}

}  // namespace qx::cli
