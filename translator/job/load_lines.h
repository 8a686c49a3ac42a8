// The output-pane lines of loading a burn file (shared by both layouts). Internal to the loader.
#pragma once

#include <string>

#include "translator/job/load_burn_file.h"

namespace qx::burn {

// "<time>    File Open Error!<codeText>" into the output pane; the Error to return.
Error LoadFailure(const LoadContext& ctx, const std::string& codeText, int code);
// "<time><text>" into the output pane (a line without "File Open Error!").
Error LoadFailureLine(const LoadContext& ctx, const std::string& text, int code);
// The two success lines.
void LoadSucceeded(const LoadContext& ctx, const std::string& path, const BurnJob& job);

}  // namespace qx::burn
