// A readable account of a loaded burn file and its job: layout, chip, comment, creation time,
// header flags, the check values in the build's "ChkSum..." form, the section table (writer
// files) and the job's settings. Passwords are shown as "(set)" unless `showSecrets`.
// Never fails: whatever cannot be read is left out.
#pragma once

#include <string>
#include <vector>

#include "translator/job/burn_job.h"

namespace qx::burn {

std::vector<std::string> DescribeBurnFile(const Bytes& file, const BurnJob& job,
                                          const TranslatorDevice& dev, const std::string& suffix,
                                          bool showSecrets);

}  // namespace qx::burn
