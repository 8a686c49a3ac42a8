// The burn-file step of a build of the open project: the QXW files, then the writer file, into
// the project's output folder (the burn-file writers decide from the settings and the chip what
// they write). A file that cannot be written comes back as a failed Status, which the build
// counts as an error.
#pragma once

#include <functional>

#include "common/host/host.h"
#include "common/settings/settings.h"
#include "ide/build/build_inputs.h"
#include "ide/project/cproject.h"
#include "translator/burnfile/burn_environment.h"

namespace qx {

std::function<Status(const BuildInputs&)> MakeBurnFileStep(const CProject& project, const ChipCfg& cfg, Host& host,
                                                         burn::BurnEnvironment env);

}  // namespace qx
