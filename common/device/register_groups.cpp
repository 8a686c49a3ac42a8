/*
 * Reads a device's register groups in two passes. ReadRegisterGroupTable first builds the group
 * list from the "RegisterGroups" ini section: names and declared register counts.
 * ReadRegisterBlocks then fills each group from its "$REGISTER_GROUPn" … "#REGISTER_GROUPn" block
 * in plain text, turning each line into a register with ParseRegisterLine. The block reader caps
 * each group at the count set by the table reader, so the table must be read first; a group with
 * count 0 gets no registers.
 */
#include <algorithm>
#include <cstdlib>

#include "common/device/device_reader.h"
#include "common/platform/text_lines.h"
#include "common/device/device_values.h"
#include "common/text/text.h"

namespace qx {
namespace {

// A field that does not parse as a number reads as 0, so a malformed field never rejects the line.
uint32_t DecimalField(std::string_view field) {
    auto v = ParseProfileNumber(field);
    return v ? static_cast<uint32_t>(*v) : 0;
}


}  // namespace

// Needs at least seven whitespace-separated tokens, and tokens past the seventh are ignored. The
// name is cut to kRegisterNameMax characters, the fifth token is read as hex text, and the rest
// are read as decimal.
bool ParseRegisterLine(std::string_view line, _GUI_REGISTER& reg) {
    std::vector<std::string_view> f = SplitTokens(line);
    if (f.size() < 7) return false;
    reg.name = std::string(f[0].substr(0, kRegisterNameMax));
    reg.field2 = static_cast<uint8_t>(DecimalField(f[1]));
    reg.digits = static_cast<uint8_t>(DecimalField(f[2]));
    reg.bits = static_cast<uint8_t>(DecimalField(f[3]));
    reg.address = ParseHexText(f[4]);
    reg.field6 = static_cast<uint8_t>(DecimalField(f[5]));
    reg.value = DecimalField(f[6]);
    return true;
}

void ReadRegisterBlocks(std::string_view plainText, std::vector<RegisterGroup>& groups) {
    const std::vector<std::string_view> lines = SplitLineViews(plainText);
    std::size_t pos = 0;  // blocks are searched in group order, each after the previous one
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // For group 2 the markers are "$REGISTER_GROUP2" and "#REGISTER_GROUP2", and each must
        // match a whole line exactly.
        const std::string start = Format("$%s%d", "REGISTER_GROUP", static_cast<int>(g));
        const std::string end = Format("#%s%d", "REGISTER_GROUP", static_cast<int>(g));
        while (pos < lines.size() && lines[pos] != start) ++pos;
        if (pos >= lines.size()) return;  // no block for this group: it and later ones stay empty
        for (++pos; pos < lines.size() && lines[pos] != end; ++pos) {
            // Lines starting with ';' are comments. They are skipped before the count check, so
            // they never use up a register slot.
            if (!lines[pos].empty() && lines[pos].front() == ';') continue;
            RegisterGroup& group = groups[g];
            // More lines than Count%d declares are ignored; so are incomplete lines.
            if (static_cast<int>(group.registers.size()) >= group.count) continue;
            _GUI_REGISTER reg;
            if (ParseRegisterLine(lines[pos], reg)) group.registers.push_back(std::move(reg));
        }
        if (pos < lines.size()) ++pos;  // past the end line
    }
}

void ReadRegisterGroupTable(const IniDocument& ini, CDevice& device) {
    // A missing Count gives one group. Count and each Count%d (default 17) are clamped into their
    // allowed ranges.
    int count = std::clamp(ini.GetInt("RegisterGroups", "Count", 1), 0, kMaxRegisterGroups);
    device.registerGroups.clear();
    for (int g = 0; g < count; ++g) {
        RegisterGroup group;
        group.name = ini.GetString("RegisterGroups", Format("Name%d", g)).substr(0, kGroupNameMax);
        group.count = std::clamp(ini.GetInt("RegisterGroups", Format("Count%d", g), 17), 0, kMaxGroupRegisters);
        device.registerGroups.push_back(std::move(group));
    }
}

}  // namespace qx
