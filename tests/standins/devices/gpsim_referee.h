// gpsim as the referee of the family cores: a gpasm program is assembled and run on gpsim up to
// its label `done`; the run's register file, W and cycle count come back with the program image,
// so that the same program in family form can run on our core and be compared.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "common/platform/files.h"
#include "tests/common/program_path.h"  // OnPath

namespace qx::test {

struct GpsimRun {
    std::string error;                  // empty on success
    std::map<uint32_t, uint16_t> words;  // program words by word address (from the HEX image)
    std::map<uint32_t, uint8_t> ram;     // register file by address (unimplemented cells left out)
    uint8_t w = 0;
    uint64_t cycles = 0;  // from reset to the first instruction of `done`
};

// The address of `name` in a family linker map ("  00000295  _timer_start").
std::optional<uint32_t> FamilyMapLabel(const std::string& map, const std::string& name);

// Whether gpasm and gpsim can be started.
bool GpsimAvailable();

// Assembles `source` for `processor` ("16f887", "18f4550") in `work` and runs it to `done`.
GpsimRun RunOnGpsim(const fs::path& source, const std::string& processor, const fs::path& work);

// Reads what gpsim printed for `dump` and `stopwatch` (register file, W, cycles) into `run`.
void ReadGpsimDump(const std::string& text, GpsimRun& run);

}  // namespace qx::test
