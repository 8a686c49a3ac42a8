// Catalogue scan of 1000 enciphered device files, side by side with decoding the same files'
// bytes alone (hexadecimal text + DES). The printed share shows how much of a scan is decoding:
// a share near 1 means the scan is bound by decoding, not by file or INI overhead.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/catalogue_cache.h"
#include "common/protect/protect.h"

namespace {

constexpr int kFiles = 1000;

struct Corpus {
    qx::fs::path install;
    std::vector<std::string> cipherTexts;  // the files' bytes, in memory
};

// 1000 enciphered copies of a sample chip's description in a temporary installation.
const Corpus& TheCorpus() {
    static const Corpus corpus = [] {
        Corpus c;
        auto source = qx::ReadFileBytes(qx::fs::path(QX_SOURCE_DIR) / "data" / "Device" / "QX2E16.dev");
        if (!source) {
            std::fprintf(stderr, "cannot read the sample chip: %s\n", source.message().c_str());
            std::exit(1);
        }
        c.install = qx::TempFolder() / ("qx_catalogue_bench." + std::to_string(::getpid()));
        qx::fs::create_directories(c.install / "Device");
        const std::string hex = qx::EncodeProtectedText(*source);
        for (int i = 0; i < kFiles; ++i) {
            std::ofstream(c.install / "Device" / ("QXB" + std::to_string(1000 + i) + ".dev"), std::ios::binary) << hex;
            c.cipherTexts.push_back(hex);
        }
        return c;
    }();
    return corpus;
}

void ScanIde() { benchmark::DoNotOptimize(qx::ScanCatalogue(qx::DeviceFolder(TheCorpus().install))); }
// The IDE's start-up scan once its cache is written (nothing changed since the last start).
void ScanIdeCached() {
    const qx::fs::path dir = qx::DeviceFolder(TheCorpus().install);
    benchmark::DoNotOptimize(qx::ScanCatalogueCached(dir, TheCorpus().install / "catalogue.cache"));
}
void ScanTranslator() {
    benchmark::DoNotOptimize(qx::ScanTranslatorCatalogue(qx::DeviceFolder(TheCorpus().install), false));
}
void DecodeOnly() {
    for (const std::string& hex : TheCorpus().cipherTexts) benchmark::DoNotOptimize(qx::DecodeProtectedText(hex));
}

void BM_ScanCatalogueIde(benchmark::State& state) {
    for (auto _ : state) ScanIde();
}
void BM_ScanCatalogueIdeCached(benchmark::State& state) {
    ScanIdeCached();  // writes the cache
    for (auto _ : state) ScanIdeCached();
}
void BM_ScanCatalogueTranslator(benchmark::State& state) {
    for (auto _ : state) ScanTranslator();
}
void BM_DecodeSameBytes(benchmark::State& state) {
    for (auto _ : state) DecodeOnly();
}
BENCHMARK(BM_ScanCatalogueIde)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCatalogueIdeCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCatalogueTranslator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSameBytes)->Unit(benchmark::kMillisecond);

// The best of a few runs, in seconds.
template <class F>
double BestOf(F f) {
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double decode = BestOf(DecodeOnly), ide = BestOf(ScanIde), translator = BestOf(ScanTranslator);
    std::printf("decoding share of the IDE scan: %.2f (decode %.1f ms, scan %.1f ms)\n", decode / ide, decode * 1e3,
                ide * 1e3);
    std::printf("decoding share of the Translator scan: %.2f (scan %.1f ms)\n", decode / translator, translator * 1e3);
    ScanIdeCached();
    double cached = BestOf(ScanIdeCached);
    std::printf("IDE scan from its cache: %.2f ms, %.0f times faster than deciphering every file\n", cached * 1e3,
                ide / cached);
    std::error_code ec;
    qx::fs::remove_all(TheCorpus().install, ec);
    return 0;
}
