// Feeds arbitrary text to the project-file reader and writes what it read; reading and writing
// must never crash, and once written, a project must read back to what was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/ini/ini.h"
#include "ide/project/project_file.h"

namespace {

std::string Written(const qx::ProjectFileContent& c) {
    qx::IniDocument out;
    qx::WriteProjectCore(out, c, qx::kMaxConfigWords);
    qx::WriteProjectSession(out, c);
    return out.ToText();
}

bool Same(const qx::ProjectFileContent& a, const qx::ProjectFileContent& b) {
    if (a.files.size() != b.files.size()) return false;
    for (std::size_t i = 0; i < a.files.size(); ++i)
        if (a.files[i].value != b.files[i].value) return false;
    return a.settings == b.settings && a.configWords == b.configWords && a.breakpoints == b.breakpoints &&
           a.watches == b.watches && a.windows == b.windows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto first = qx::ReadProjectFile(qx::IniDocument::Parse(text));
    if (!first) return 0;
    auto second = qx::ReadProjectFile(qx::IniDocument::Parse(Written(*first)));
    if (!second) std::abort();
    auto third = qx::ReadProjectFile(qx::IniDocument::Parse(Written(*second)));
    if (!third || !Same(*second, *third)) std::abort();
    return 0;
}
