// Loading a burn file for a qxcli command (burn, writer): a QXW file goes into a fresh job of
// `chip` or of the chip its header names; `password` answers the file-password question once.
#pragma once

#include <optional>
#include <string>

#include "cli/cli.h"
#include "translator/job/burn_job.h"
#include "translator/job/burn_session.h"

namespace qx::cli {

Result<burn::BurnJob> LoadBurnJobFile(burn::BurnSession& s, ConsoleHost& host, const fs::path& file,
                                      std::optional<std::string> chip, std::optional<std::string> password);

}  // namespace qx::cli
