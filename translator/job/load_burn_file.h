// LoadBurnFile: reads a burn file into a new burn job.
//  - A writer file (extension = the writer-file suffix, any case) brings its own chip: the
//    chip named in the file is selected and the sections fill the job.
//  - A QXW file (extension "QXW", or "BW", the IDE's copy of it; only while QXW loading is on)
//    is read into a copy of `current`, for the chip selected there.
// Failure: one output-pane line ("<time>    File Open Error!    ErrCode:00n" and the like),
// a failed Result carrying the load error code, and `current` untouched. Success: the lines
// "Load Burn File:    <path>" and "Burn File Comments:    <comment>".
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/host/host.h"
#include "translator/job/burn_job.h"

namespace qx::burn {

// The output list that receives the burn-file lines.
inline constexpr OutputList kBurnOutput = OutputList::Build;

struct LoadContext {
    const TranslatorCatalogue& catalogue;
    const BurnEnvironment& env;
    Host& host;
    // Asks for the file password; nullopt when the user cancels. Asked again after a wrong
    // answer, which the host is told with text 103.
    std::function<std::optional<std::string>()> askPassword;
};

Result<BurnJob> LoadBurnFile(const fs::path& path, const BurnJob& current, const LoadContext& ctx);

// The layouts on their own, from bytes already read (`displayPath` goes into the output lines).
Result<BurnJob> LoadWriterFile(Bytes file, const std::string& displayPath, const LoadContext& ctx);
Result<BurnJob> LoadQxwFile(Bytes file, const std::string& displayPath, const BurnJob& current,
                            const LoadContext& ctx);

}  // namespace qx::burn
