// The gplink script for the PIC part behind a family chip: program memory, cut to the ranges of
// a plain "--rom=start-end[,start-end...]" option, and the data banks the family chips map.
#pragma once

#include <string>

#include "standins/cc/xc8/toolset.h"

namespace qx::cc {

// Fails on a --rom value it cannot read (a "default" or "-range" form keeps the whole memory).
Result<std::string> LinkerScript(const PicPart& part, const std::string& romOption);

}  // namespace qx::cc
