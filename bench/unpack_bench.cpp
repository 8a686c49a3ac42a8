// Unpacking the sample installation's tool chain as a build of each project kind does (only the
// parts its tool chain runs), against unpacking all of it; each run unpacks into a new folder
// and removes it again, as a build does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "common/protect/protect.h"
#include "ide/build/toolchain_parts.h"

namespace {

const qx::fs::path kArchive = qx::fs::path(QX_SAMPLE_DIR) / "mcu.packet";

qx::BuildInputs KindInputs(int kind) {
    qx::BuildInputs in;
    in.projectType = kind == 0 ? 1 : 2;                  // 0 assembly
    in.cCompiler = kind == 3 ? 2 : 1;                    // 3 XC8 PIC14 mode
    in.cType = kind == 2 ? 3 : kind == 1 ? 1 : 0;        // 1 old compiler (type 1), 2 XC8 PIC18 mode
    return in;
}

void Unpack(benchmark::State& state, const qx::ArchiveEntryFilter& filter) {
    std::string pattern = (qx::fs::temp_directory_path() / "qx-unpack-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    qx::fs::path folder = pattern;
    for (auto _ : state) {
        qx::Status s = qx::ExtractProtectedArchiveStatus(kArchive, folder, {}, {}, filter);
        if (!s) {
            state.SkipWithError(s.message().c_str());
            break;
        }
        std::error_code ec;
        qx::fs::remove_all(folder / "mcu", ec);
    }
    std::error_code ec;
    qx::fs::remove_all(folder, ec);
}

void BM_UnpackAll(benchmark::State& state) { Unpack(state, {}); }
void BM_UnpackForKind(benchmark::State& state) {
    Unpack(state, qx::ToolChainEntryFilter(KindInputs(static_cast<int>(state.range(0)))));
}

BENCHMARK(BM_UnpackAll)->Unit(benchmark::kMillisecond);
// 0 assembly, 1 old compiler, 2 XC8 PIC18 mode, 3 XC8 PIC14 mode.
BENCHMARK(BM_UnpackForKind)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
