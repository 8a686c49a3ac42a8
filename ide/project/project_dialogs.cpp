/*
 * Holds the validation and mapping rules of the three project dialogs. Load functions copy
 * ProjectSettings into a form. Store functions check every field first and write the settings only
 * after all checks pass. The enable checks read the ProjectDialogContext that
 * CProject::DialogContext fills. DefaultCCompiler picks the compiler a new project starts with.
 */
#include "ide/project/project_dialogs.h"

#include <cctype>
#include <charconv>

#include "common/text/text.h"

namespace qx {
namespace {

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

bool IsCProjectWithFiles(const ProjectDialogContext& ctx) {
    return ctx.projectOpen && ctx.projectType == kCProject && ctx.fileCount > 0;
}

}  // namespace

// Only the character set is checked, not the layout, so "--x," passes, and so does an empty text.
bool IsHexRangeText(std::string_view text) {
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != 'x' && c != 'X' && c != ',' && c != '-')
            return false;
    return true;
}

bool IsProjectSettingEnabled(const ProjectDialogContext& ctx) {
    return IsCProjectWithFiles(ctx) && (ctx.cType == 3 || ctx.cCompiler == kXc8Compiler);
}

ProjectSettingForm LoadProjectSettingForm(const ProjectSettings& s) {
    return {s.codeOffset, s.romStart, s.romEnd, s.optimisation, std::to_string(s.warningLevel)};
}

Status StoreProjectSettingForm(const ProjectSettingForm& form, ProjectSettings& s) {
    // The texts are trimmed before checking, and the trimmed text is what gets stored.
    std::string offset = Trim(form.offset), start = Trim(form.romStart), end = Trim(form.romEnd);
    for (const std::string* t : {&offset, &start, &end})
        if (!IsHexRangeText(*t)) return Status::Fail(TextF("project.bad_hex", t->c_str()));
    if (form.optimisation < 0 || form.optimisation > 2) return Status::Fail(Text("project.bad_optimisation"));
    std::string level = Trim(form.warningLevel);
    int value = 0;
    // A leading '+' is skipped because from_chars does not accept it; a lone "+" is not skipped,
    // so it fails to parse.
    const char* first = level.data() + (level.size() > 1 && level[0] == '+' ? 1 : 0);
    auto [ptr, ec] = std::from_chars(first, level.data() + level.size(), value);
    // ptr must reach the end, so "3a" fails; " +5 " gives 5, "-9" is accepted and "10" is out of
    // range.
    if (level.empty() || ec != std::errc() || ptr != level.data() + level.size() || value < -9 || value > 9)
        return Status::Fail(Text("project.bad_warning_level"));
    // The fields are written only after every check has passed, so a failure leaves s unchanged.
    s.codeOffset = offset;
    s.romStart = start;
    s.romEnd = end;
    s.optimisation = form.optimisation;
    s.warningLevel = value;
    return Status::Ok();
}

ParaSettingForm LoadParaSettingForm(const ProjectSettings& s, bool systemReadOnly) {
    // Under system read-only, the checkbox is disabled and shows false whatever the stored value
    // is.
    return {EffectiveFileModifiable(s, systemReadOnly), !systemReadOnly, s.showChipName};
}

void StoreParaSettingForm(const ParaSettingForm& form, ProjectSettings& s, bool systemReadOnly) {
    // Under system read-only, the stored flag is forced off whatever the form holds.
    s.burnFileModifiable = systemReadOnly ? false : form.fileModifiable;
    s.showChipName = form.showChipName;
}

bool EffectiveFileModifiable(const ProjectSettings& s, bool systemReadOnly) {
    return !systemReadOnly && s.burnFileModifiable;
}

bool IsCCompilerSelectEnabled(const ProjectDialogContext& ctx) {
    return IsCProjectWithFiles(ctx) && ctx.newCCompilerSupport == 1;
}

Status StoreCCompilerSelect(int compiler, ProjectSettings& s) {
    if (compiler != kOldCCompiler && compiler != kXc8Compiler) return Status::Fail(Text("project.bad_compiler"));
    s.cCompiler = compiler;
    return Status::Ok();
}

// A C project whose chip reports support 1 gets XC8; an assembly project gets the old compiler
// even on such a chip.
int DefaultCCompiler(int projectType, uint8_t newCCompilerSupport) {
    return projectType == kCProject && newCCompilerSupport == 1 ? kXc8Compiler : kOldCCompiler;
}

}  // namespace qx
