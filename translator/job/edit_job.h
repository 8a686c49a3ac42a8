// How every editor changes the job: refuse a job that may not be modified, change a copy,
// rebuild it, and only then replace the job (so a failed rebuild changes nothing).
#pragma once

#include <utility>

#include "common/text/text.h"
#include "translator/job/burn_job.h"

namespace qx::burn {

template <class Change>
Status EditJob(BurnJob& job, const TranslatorDevice& dev, KeyMode mode, const BurnEnvironment& env,
               Change&& change) {
    if (job.NotModifiable()) return Status::Fail(Text("tr.not_modifiable"));
    BurnJob copy = job;
    std::forward<Change>(change)(copy);
    if (Status s = RebuildImage(copy, dev, mode, env); !s) return s;
    job = std::move(copy);
    return {};
}

}  // namespace qx::burn
