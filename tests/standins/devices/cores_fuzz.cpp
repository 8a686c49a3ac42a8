// Fuzzes both core simulators with arbitrary programs: the input is the program (words, low
// byte first, in a small program memory so that two-word instructions are cut by its end and
// skips land on second words), run on the 14-bit and 16-bit family cores and on the PIC18-like
// core with interrupts, the timer and the erased-word stop switched by the first byte. Nothing
// may crash or read outside its memories.
#include <cstddef>
#include <cstdint>

#include "standins/devices/core/p18_core.h"
#include "standins/devices/core/qx_core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace qx::devsim;
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    ++data, --size;
    const uint32_t words = static_cast<uint32_t>(size / 2 + 1);
    auto load = [&](SimCore& core) {
        for (uint32_t w = 0; 2 * w + 1 < size; ++w)
            core.WriteProgramWord(w, static_cast<uint16_t>(data[2 * w] | data[2 * w + 1] << 8));
        core.SetErasedStops(mode & 1);
        core.SetPins(mode);
        core.SetBreakpoint(mode & 0x0E, true);
    };
    uint64_t executed = 0;
    for (auto kind : {qx::isa::Core::k14, qx::isa::Core::k16}) {
        QxCore core;
        core.Configure(kind, words);
        load(core);
        core.PokeData(QxCore::T0CON, 0x80);
        core.PokeData(QxCore::INTE, 0x07);
        core.PokeData(QxCore::STATUS, 0x98);
        core.Run(2000, mode & 0x10 ? 0 : -1, executed);
        core.SetPc(mode);
        for (int i = 0; i < 16; ++i) core.Step();
    }
    P18Core p18;
    p18.Configure(words);
    load(p18);
    p18.PokeData(P18Core::T0CON, 0xC8);
    p18.PokeData(P18Core::INTCON, 0xF8);
    p18.PokeData(P18Core::RCON, mode & 0x80);
    p18.Run(2000, mode & 0x10 ? 0 : -1, executed);
    p18.SetPc(mode);
    for (int i = 0; i < 16; ++i) p18.Step();
    return 0;
}
