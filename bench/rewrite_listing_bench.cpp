// The PIC18-mode rewrite of the largest real XC8 PIC18 listing and image, and the PIC14
// translation of the largest real classic mid-range XC8 listing: print MB/s of listing (goal:
// at least 10 MB/s each).
#include <benchmark/benchmark.h>

#include "common/platform/files.h"
#include "ide/build/c/pic14_translate.h"
#include "ide/build/c/rewrite_listing.h"

namespace {

// Times RewriteListing on a real PIC18 listing together with its hex image, and skips when the
// fixture files are absent.
void BM_RewriteRealPic18Listing(benchmark::State& state) {
    qx::fs::path dir = qx::fs::path(QX_REAL_FIXTURES) / "xc8-v1.37-pic18f4550-rtc";
    auto listing = qx::ReadFileBytes(dir / "RTC_HC05_PIC18F4550.X.production.lst");
    auto hex = qx::ReadFileBytes(dir / "RTC_HC05_PIC18F4550.X.production.hex");
    if (!listing || !hex) {
        state.SkipWithError("real compiler outputs not found");
        return;
    }
    std::string text;
    // The source text (600 comment-only lines) is built once, outside the timed loop.
    for (int i = 0; i < 600; ++i) text += "//\n";
    std::vector<qx::build::CSource> sources = {{"C:/rtc/Main.c", text}};
    for (auto _ : state) benchmark::DoNotOptimize(qx::build::RewriteListing(*listing, *hex, sources));
    // Only the listing's size is counted, not the hex or the source, so the reported rate is MB of
    // listing per second, as the goal states.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(listing->size()));
}
BENCHMARK(BM_RewriteRealPic18Listing)->Unit(benchmark::kMillisecond);

void BM_TranslateRealPic14Listing(benchmark::State& state) {
    auto listing = qx::ReadFileBytes(qx::fs::path(QX_REAL_FIXTURES) / "xc8-v1.45-pic16f887-stepper" / "stepper_motor.lst");
    if (!listing) {
        state.SkipWithError("real compiler outputs not found");
        return;
    }
    qx::build::Pic14Target target;
    // Maps addresses 0..0x1FF with a & 0x7F, so each 128-address block folds onto the same
    // offsets; for example 0x1A5 maps to 0x25.
    for (uint16_t a = 0; a < 0x200; ++a) target.map[a] = static_cast<uint16_t>(a & 0x7F);
    for (auto _ : state) benchmark::DoNotOptimize(qx::build::TranslatePic14Listing(*listing, target));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(listing->size()));
}
BENCHMARK(BM_TranslateRealPic14Listing)->Unit(benchmark::kMillisecond);

}  // namespace

// The library supplies main, so no ratio is printed here, only each benchmark's rate.
BENCHMARK_MAIN();
