// qxcli burn: burn files without the Translator's windows, over the same burn job.
//   burn new CHIP -o FILE [EDITS]      a fresh job for CHIP, edited, saved as a writer file
//   burn edit FILE [-o OUT] [EDITS]    load a writer or QXW file, edit, save (to FILE or OUT)
//   burn show FILE                     what the file holds: sections, check values, settings
// Edits are applied in a fixed order (comment, fills, ranges, rolling code, OS pins, writer
// options, burning parameters, switches), each through the Translator's editor with its checks;
// the first refusal stops the command and nothing is written.
#include <charconv>
#include <iostream>

#include "cli/burn_load.h"
#include "cli/cli.h"
#include "common/text/text.h"
#include "translator/job/burn_editors.h"
#include "translator/job/burn_report.h"
#include "translator/job/burn_session.h"
#include "translator/job/load_burn_file.h"

namespace qx::cli {
namespace {

using namespace qx::burn;

// Printed through Usage whenever the verb, the positional argument count or the `new` output is
// wrong, and for `show` given edits.
constexpr const char* kUsage =
    "burn new CHIP -o FILE [EDITS] | burn edit FILE [-o OUT] [EDITS] | burn show FILE "
    "[--show-passwords]\n"
    "  open:   --password PW (file password)  --chip NAME (chip of a QXW file; default: its "
    "header)\n"
    "  EDITS:  --comment TEXT  --hex FILE  --eeprom-hex FILE  --bin FILE[@START]  --eeprom-bin "
    "FILE[@START]\n"
    "          --fill VALUE,START,COUNT  --eeprom-fill VALUE,START,COUNT   (hexadecimal, count "
    "decimal)\n"
    "          --range START-END (repeatable, hex display units)  --no-ranges  --load-eeprom "
    "on|off\n"
    "          --rolling off|AREA:ADDR[,ADDR..]:INITIAL:STEP   (area index, hex addresses and "
    "value)\n"
    "          --os off|PINCOUNT:PIN[,PIN..]  --option NAME=VALUE (repeatable)  --slot N|auto\n"
    "          --config ITEM=CHOICE (repeatable: a configuration item by name, its choice by text or value)\n"
    "          --verify|--program|--blank-check|--buzzer|--modifiable on|off\n"
    "          --file-password PW  --no-file-password  --old-chip-password PW  --new-chip-password "
    "PW";

// Splits at every separator and keeps empty pieces, so the result always has at least one element:
// "a,,b" on ',' finds ',' at 1 (takes "a", from=2), then at 2 (takes "", from=3), then none (takes
// "b"); an empty string gives one empty piece.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(sep, from)) != std::string::npos; from = at + 1)
        parts.push_back(s.substr(from, at - from));
    parts.push_back(s.substr(from));
    return parts;
}

// Accepts only a string that is wholly a number in `base`, within 32 bits: in base 16 a leading
// "0x" or "0X" is dropped first, so "0x1F" gives 31, while "12z", "" or a bare "0x" (empty after
// the strip) give nullopt, as does a value too large for uint32_t.
std::optional<uint32_t> Number(std::string s, int base) {
    if (base == 16 && (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0)) s.erase(0, 2);
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Takes the edit options out of the argument list; the first syntax error is kept in `error`.
struct OptionReader {
    // The caller's own argument list: each Take call removes what it reads, so once every edit has
    // been read only the positional arguments are left.
    std::vector<std::string>& args;
    // Only the first message is kept, so the user sees the earliest problem even when later values
    // are also bad.
    std::string error;

    // Returns 0 for a missing value so that reading can go on; the recorded error makes CmdBurn
    // fail before any step runs, so the 0 is never used.
    uint32_t Need(std::optional<uint32_t> v, const std::string& what) {
        if (!v && error.empty()) error = "bad value for " + what;
        return v.value_or(0);
    }
    void Refuse(const std::string& message) {
        if (error.empty()) error = message;
    }
    // Absent option gives nullopt; a value other than on or off records an error and yields false,
    // which the error then keeps from being used.
    std::optional<bool> OnOff(const std::string& name) {
        auto v = TakeOption(args, name);
        if (!v) return std::nullopt;
        if (*v != "on" && *v != "off") Refuse(name + " takes on or off");
        return *v == "on";
    }
    // Collects every occurrence of a repeatable option by taking it until none is left.
    std::vector<std::string> All(const std::string& name) {
        std::vector<std::string> values;
        while (auto v = TakeOption(args, name)) values.push_back(*v);
        return values;
    }
};

// One editing step, run against the job in order; its label names the option in errors.
using StepFn = std::function<Status(BurnJob&, const TranslatorDevice&, const BurnEnvironment&)>;
// The label is put in front of the editor's refusal message when Edit stops on this step.
struct Step {
    std::string label;
    StepFn run;
};
void Add(std::vector<Step>& steps, std::string label, StepFn fn) {
    steps.push_back({std::move(label), std::move(fn)});
}

// Program options are read before EEPROM ones, and within each kind the hex, bin and fill steps
// are added in that order, which is the order they run against the job.
void AddFills(OptionReader& r, std::vector<Step>& steps) {
    auto& args = r.args;
    for (auto kind : {ImageKind::Program, ImageKind::Eeprom}) {
        // Gives the option names "--hex", "--bin", "--fill" for the program and "--eeprom-hex" and
        // the like for the EEPROM.
        const std::string prefix = kind == ImageKind::Eeprom ? "--eeprom-" : "--";
        if (auto hex = TakeOption(args, prefix + "hex"))
            Add(steps, prefix + "hex " + *hex,
                [kind, file = *hex](BurnJob& j, const TranslatorDevice& d,
                                    const BurnEnvironment& e) {
                    return FillFromHex(j, d, kind, file, e);
                });
        if (auto bin = TakeOption(args, prefix + "bin")) {
            // FILE@START: "img.bin@100" gives the file "img.bin" and the hexadecimal start 0x100
            // (256); without '@' the start is 0.
            auto parts = Split(*bin, '@');
            uint32_t start = parts.size() > 1 ? r.Need(Number(parts[1], 16), prefix + "bin") : 0;
            Add(steps, prefix + "bin " + *bin,
                [kind, file = parts[0], start](BurnJob& j, const TranslatorDevice& d,
                                               const BurnEnvironment& e) {
                    return FillFromBin(j, d, kind, file, start, e);
                });
        }
        if (auto fill = TakeOption(args, prefix + "fill")) {
            auto p = Split(*fill, ',');
            // Pads missing fields with empty strings so that Number rejects them instead of
            // reading past the end; fields after the third are dropped. "FF,100,16" gives value
            // 0xFF, start 0x100 and count 16 (decimal).
            p.resize(3);
            uint32_t value = r.Need(Number(p[0], 16), prefix + "fill VALUE,START,COUNT");
            uint32_t start = r.Need(Number(p[1], 16), prefix + "fill VALUE,START,COUNT");
            uint32_t count = r.Need(Number(p[2], 10), prefix + "fill VALUE,START,COUNT");
            // The byte check comes after parsing; the recorded error stops the command, so the
            // narrowing cast below only ever sees 0..0xFF.
            if (value > 0xFF) r.Refuse(prefix + "fill: the value is one byte");
            Add(steps, prefix + "fill " + *fill,
                [=](BurnJob& j, const TranslatorDevice& d, const BurnEnvironment& e) {
                    return FillArea(j, d, kind, static_cast<uint8_t>(value), start, count, e);
                });
        }
    }
}

void AddRanges(OptionReader& r, std::vector<Step>& steps) {
    // All three options are taken before the early return below, so they are removed from the
    // argument list even when they give no step.
    const auto ranges = r.All("--range");
    const bool clear = TakeFlag(r.args, "--no-ranges");
    const auto loadEeprom = r.OnOff("--load-eeprom");
    if (ranges.empty() && !clear && !loadEeprom) return;
    std::vector<RangeRow> rows;
    for (const std::string& range : ranges) {
        auto p = Split(range, '-');
        if (p.size() != 2)
            r.Refuse("--range takes START-END");
        else
            rows.push_back({Number(p[0], 16), Number(p[1], 16)});
    }
    // When only --load-eeprom is given, the job's current rows are read at run time and submitted
    // again, so only the EEPROM flag changes. --no-ranges alone submits an empty list. Given
    // --range rows are used whether or not --no-ranges is also present.
    const bool keepRows = ranges.empty() && !clear;
    Add(steps, "--range", [=](BurnJob& j, const TranslatorDevice& d, const BurnEnvironment& e) {
        return EditRanges(j, d, keepRows ? CurrentRangeRows(j, d) : rows,
                          loadEeprom.value_or(j.loadEeprom), e);
    });
}

void AddRollingAndOs(OptionReader& r, std::vector<Step>& steps) {
    auto& args = r.args;
    if (auto rolling = TakeOption(args, "--rolling")) {
        RollingCodeSettings s;
        auto p = Split(*rolling, ':');
        // "off" submits the default settings, leaving `enabled` as constructed. "0:10,11:0:1"
        // gives area 0, addresses 0x10 and 0x11 (count 2), initial value 0 and step 1.
        if (*rolling != "off" && p.size() != 4)
            r.Refuse("--rolling takes AREA:ADDR[,ADDR..]:INITIAL:STEP");
        if (*rolling != "off" && p.size() == 4) {
            s.enabled = true;
            s.area = static_cast<int>(r.Need(Number(p[0], 10), "--rolling area"));
            auto addresses = Split(p[1], ',');
            // The recorded error stops the command; the loop below stores no more than four
            // addresses.
            if (addresses.size() > 4) r.Refuse("--rolling takes one to four addresses");
            s.addressCount = static_cast<int>(addresses.size());
            for (std::size_t i = 0; i < addresses.size() && i < 4; ++i)
                s.addresses[i] = r.Need(Number(addresses[i], 16), "--rolling address");
            s.initialValue = r.Need(Number(p[2], 16), "--rolling initial value");
            s.step = static_cast<int>(r.Need(Number(p[3], 10), "--rolling step"));
        }
        Add(steps, "--rolling " + *rolling,
            [s](BurnJob& j, const TranslatorDevice& d, const BurnEnvironment& e) {
                return EditRollingCode(j, d, s, e);
            });
    }
    if (auto o = TakeOption(args, "--os")) {
        OsPinSettings s;
        auto p = Split(*o, ':');
        // "off" submits default settings; otherwise PINCOUNT:PINS, with both parts decimal.
        if (*o != "off" && p.size() != 2) r.Refuse("--os takes PINCOUNT:PIN[,PIN..]");
        if (*o != "off" && p.size() == 2) {
            s.enabled = true;
            s.pinCount = static_cast<int>(r.Need(Number(p[0], 10), "--os pin count"));
            for (const std::string& pin : Split(p[1], ',')) {
                uint32_t n = r.Need(Number(pin, 10), "--os pin");
                if (n < 1 || n > 32)
                    r.Refuse("--os: pins are numbered from 1 to 28");
                else
                    s.pins |= 1u << (n - 1);
            }
        }
        Add(steps, "--os " + *o,
            [s](BurnJob& j, const TranslatorDevice& d, const BurnEnvironment& e) {
                return EditOsPins(j, d, s, e);
            });
    }
}

// NAME=VALUE: the option by index or English name, the value by number or choice name.
Status ResolveOption(const TranslatorDevice& dev, const std::string& spec,
                     WriterOptionChanges& changes) {
    // The option is matched by English name (case ignored) or by its decimal index, and the first
    // matching item is used. The value is read as a decimal number first, then any choice whose
    // English or Chinese name equals it replaces that number, the last such choice winning.
    auto eq = spec.find('=');
    if (eq == std::string::npos) return Status::Fail("--option takes NAME=VALUE");
    const std::string name = spec.substr(0, eq), value = spec.substr(eq + 1);
    for (std::size_t i = 0; i < dev.writerItems.size(); ++i) {
        const WriterOptionItem& item = dev.writerItems[i];
        // An unparsable name gives an empty optional, which never equals an index, so it can match
        // by name only.
        if (!EqualsNoCase(item.nameEnu, name) && Number(name, 10) != i) continue;
        std::optional<uint32_t> v = Number(value, 10);
        for (const auto& c : item.choices)
            if (EqualsNoCase(c.nameEnu, value) || EqualsNoCase(c.nameChs, value))
                v = static_cast<uint32_t>(c.value);
        if (!v) return Status::Fail("no choice \"" + value + "\" for option " + item.nameEnu);
        // Changes are keyed by item index, so naming one option twice keeps the later value.
        changes.values[static_cast<int>(i)] = static_cast<int>(*v);
        return {};
    }
    // The error lists every item as "index=English name", separated by ", ", or "-" when the chip
    // has no writer options.
    std::string names;
    for (std::size_t i = 0; i < dev.writerItems.size(); ++i)
        names += Format("%s%zu=%s", names.empty() ? "" : ", ", i, dev.writerItems[i].nameEnu.c_str());
    return Status::Fail(TextF("cli.no_writer_option", name.c_str(), names.empty() ? "-" : names.c_str()));
}

void AddOptionsAndParameters(OptionReader& r, std::vector<Step>& steps) {
    auto& args = r.args;
    const auto options = r.All("--option");
    const auto slot = TakeOption(args, "--slot");
    std::optional<int> slotValue;
    if (slot)
        slotValue = *slot == "auto" ? 0xFF : static_cast<int>(r.Need(Number(*slot, 10), "--slot"));
    // One step carries every --option and the --slot value. Names are resolved when the step runs,
    // because only then is the job's chip device known.
    if (!options.empty() || slot)
        Add(steps, "--option",
            [=](BurnJob& j, const TranslatorDevice& d, const BurnEnvironment& e) {
                WriterOptionChanges changes{{}, slotValue};
                for (const std::string& o : options)
                    if (Status s = ResolveOption(d, o, changes); !s) return s;
                return EditWriterOptions(j, d, changes, e);
            });
    const auto buzzer = r.OnOff("--buzzer"), modifiable = r.OnOff("--modifiable");
    const auto filePw = TakeOption(args, "--file-password");
    const bool noFilePw = TakeFlag(args, "--no-file-password");
    const auto oldPw = TakeOption(args, "--old-chip-password"),
               newPw = TakeOption(args, "--new-chip-password");
    if (buzzer || modifiable || filePw || noFilePw || oldPw || newPw)
        Add(steps, "burning parameters",
            [=](BurnJob& j, const TranslatorDevice& d, const BurnEnvironment& e) {
                // Starts from the job's current parameters, so only the fields given on the
                // command line change.
                BurnParameters p = CurrentBurnParameters(j);
                if (buzzer) p.buzzer = *buzzer;
                if (modifiable) p.modifiable = *modifiable;
                if (filePw) p.passwordRequired = true, p.filePassword = *filePw;
                // Applied after the --file-password line, so when both options are given the
                // password is cleared and not required.
                if (noFilePw) p.passwordRequired = false, p.filePassword.clear();
                if (oldPw) p.oldChipPassword = *oldPw;
                if (newPw) p.newChipPassword = *newPw;
                return EditBurnParameters(j, d, p, e);
            });
    // Switch steps are added in the order verify, program, blank-check.
    for (auto [name, which] :
         {std::pair{"--verify", BurnSwitch::Verify}, std::pair{"--program", BurnSwitch::Program},
          std::pair{"--blank-check", BurnSwitch::BlankCheck}}) {
        auto on = r.OnOff(name);
        if (!on) continue;
        Add(steps, name,
            [on = *on, which = which](BurnJob& j, const TranslatorDevice& d,
                              const BurnEnvironment& e) -> Status {
                // ToggleSwitch flips a switch, so it is called only when the job's current state
                // differs from the request; an already matching state succeeds without an edit.
                bool current = which == BurnSwitch::Verify    ? j.verify
                               : which == BurnSwitch::Program ? j.programSwitch
                                                              : j.blankCheck;
                if (current == on) return {};
                return ToggleSwitch(j, d, which, e).status();
            });
    }
}

// Reads every edit option out of the argument list and returns the steps in their run order. It
// must run before the positional argument count is checked, since leftover options would count as
// arguments.
std::vector<Step> TakeEdits(OptionReader& r) {
    std::vector<Step> steps;
    if (auto comment = TakeOption(r.args, "--comment"))
        Add(steps, "--comment",
            [c = *comment](BurnJob& j, const TranslatorDevice& d, const BurnEnvironment& e) {
                return EditComment(j, d, c, e);
            });
    AddFills(r, steps);
    AddRanges(r, steps);
    AddRollingAndOs(r, steps);
    AddOptionsAndParameters(r, steps);
    // --config steps come after all the others. Each spec is split at its first '=', so a choice
    // text may itself contain '='; the item and choice are passed to SetConfigurationItem as text.
    for (const std::string& spec : r.All("--config")) {
        const auto eq = spec.find('=');
        if (eq == std::string::npos) {
            r.Refuse("--config takes ITEM=CHOICE");
            continue;
        }
        Add(steps, "--config " + spec,
            [item = spec.substr(0, eq), choice = spec.substr(eq + 1)](BurnJob& j, const TranslatorDevice& d,
                                                                      const BurnEnvironment& e) {
                return SetConfigurationItem(j, d, item, choice, e);
            });
    }
    return steps;
}

// Loads FILE; a QXW file goes into a fresh job of --chip or of the chip its header names.
Result<BurnJob> Load(BurnSession& s, ConsoleHost& host, const fs::path& file,
                     std::optional<std::string> chip, std::optional<std::string> password) {
    // Stays default-constructed when no catalogue chip matches; LoadBurnFile receives it either
    // way.
    BurnJob current;
    if (!chip) {
        // Without --chip the chip name is taken from the file's first seven bytes with trailing
        // spaces removed, so "AB123  " gives "AB123". An unreadable file or one shorter than seven
        // bytes leaves no chip.
        auto bytes = ReadFileBytes(file);
        if (bytes && bytes->size() >= 7) chip = std::string(bytes->substr(0, 7));
        if (chip) chip->erase(chip->find_last_not_of(' ') + 1);
    }
    if (chip && FindChip(s.catalogue, *chip))
        current = FreshJob(*FindChip(s.catalogue, *chip), s.env);
    bool asked = false;
    // The loader's password request gets --password on the first call only; any later call, or
    // every call when no password was given, gets nothing, so a wrong password is not offered
    // again.
    LoadContext ctx{s.catalogue, s.env, host, [&]() -> std::optional<std::string> {
                        if (asked || !password) return std::nullopt;
                        asked = true;
                        return password;
                    }};
    return LoadBurnFile(file, current, ctx);
}

// Builds the writer layout keeping the job's key, then writes it atomically. The modified flag is
// cleared only after a successful write. The log line goes to the output list, and the ROM and
// file check values go to stdout as four uppercase hex digits each.
int Save(BurnSession& s, ConsoleHost& host, BurnJob& job, const fs::path& out) {
    const TranslatorDevice* dev = FindChip(s.catalogue, job.chipName);
    if (Status st = BuildWriterFile(job, *dev, KeyMode::KeepKey, s.env); !st)
        return Fail(st.message());
    if (Status st = WriteFileAtomic(out, AsText(job.output)); !st) return Fail(st.message());
    job.modified = false;
    host.Output(kBurnOutput,
                FormatLogTime(s.env.clock()) + ":    " + Text("tr.144") + " " + out.string());
    std::cout << Format("ChkSum%sRom:%04X,ChkSum%sFile:%04X\n", s.env.suffix.c_str(),
                        ViewRomCrc(job), s.env.suffix.c_str(), ViewFileCrc(job));
    return 0;
}

// new and edit write the writer layout: the file must carry the writer-file suffix, or a later
// open would read it as the other layout.
bool HasWriterSuffix(const fs::path& file, const BurnEnvironment& env) {
    // The extension includes its dot, which substr(1) drops before the comparison, with case
    // ignored: "out.ABC" matches the suffix "abc", while a name with no extension never matches.
    std::string ext = file.extension().string();
    return !ext.empty() && EqualsNoCase(ext.substr(1), env.suffix);
}

// The suffix is checked before any step runs, and the steps run in list order. The first refusal
// returns its labelled message and Save is never reached, so nothing is written.
int Edit(BurnSession& s, ConsoleHost& host, BurnJob& job, std::vector<Step>& steps,
         const fs::path& out) {
    if (!HasWriterSuffix(out, s.env))
        return Fail(TextF("cli.burn_suffix", out.c_str(), s.env.suffix.c_str()));
    const TranslatorDevice* dev = FindChip(s.catalogue, job.chipName);
    if (!dev) return Fail(TextF("tr.no_such_chip", job.chipName.c_str()));
    for (Step& step : steps)
        if (Status st = step.run(job, *dev, s.env); !st)
            return Fail(step.label + ": " + st.message());
    return Save(s, host, job, out);
}

}  // namespace

// Exposes Load to the other commands.
Result<BurnJob> LoadBurnJobFile(BurnSession& s, ConsoleHost& host, const fs::path& file,
                                std::optional<std::string> chip, std::optional<std::string> password) {
    return Load(s, host, file, std::move(chip), std::move(password));
}

// The verb is removed first. Every option is then taken before the count check, which leaves
// exactly one positional argument: the CHIP for new, the FILE for edit and show.
int CmdBurn(Context& ctx, std::vector<std::string>& args) {
    if (args.empty()) return Usage(kUsage);
    const std::string verb = args[0];
    args.erase(args.begin());
    auto session = OpenBurnSession(ctx.install, CurrentLanguage() == Language::Chinese);
    if (!session) return Fail(session.message());
    auto out = TakeOption(args, "-o");
    if (!out) out = TakeOption(args, "--output");
    auto chip = TakeOption(args, "--chip"), password = TakeOption(args, "--password");
    const bool secrets = TakeFlag(args, "--show-passwords");
    OptionReader reader{args, {}};
    std::vector<Step> steps = TakeEdits(reader);
    if (!reader.error.empty()) return Fail(reader.error);
    if (args.size() != 1) return Usage(kUsage);
    // For new, args[0] is a chip name selected into an empty job, and -o is required since there
    // is no input file to write back to.
    if (verb == "new") {
        if (!out) return Usage(kUsage);
        BurnJob job;
        if (Status st = SelectChip(job, session->catalogue, args[0], session->env); !st)
            return Fail(st.message());
        return Edit(*session, ctx.host, job, steps, *out);
    }
    // Both edit and show, and any other verb, load the file before the verb is judged. A failed
    // load returns 1 with no message printed here.
    auto job = Load(*session, ctx.host, args[0], chip, password);
    if (!job) return 1;
    if (verb == "edit") {
        // A loaded writer file is written back to itself when -o is absent; a QXW file needs -o,
        // and Edit then requires the writer suffix on it.
        if (!out && job->source == JobSource::QxwFile)
            return Fail("a QXW file is not rewritten: give -o FILE");
        return Edit(*session, ctx.host, *job, steps, out.value_or(args[0]));
    }
    // show accepts no edits; an unknown verb reaches this line only after the file has loaded.
    if (verb != "show" || !steps.empty()) return Usage(kUsage);
    // The raw bytes are read again for the description; an unreadable file is described from empty
    // bytes.
    auto bytes = ReadFileBytes(args[0]);
    const TranslatorDevice* dev = FindChip(session->catalogue, job->chipName);
    for (const std::string& line : DescribeBurnFile(ToBytes(bytes ? *bytes : std::string()), *job,
                                                    *dev, session->env.suffix, secrets))
        std::cout << line << '\n';
    return 0;
}

}  // namespace qx::cli
