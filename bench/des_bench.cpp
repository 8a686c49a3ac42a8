// DES decoding throughput, ours against OpenSSL's DES-ECB (legacy provider) on the same bytes.
// Prints "ratio ours/OpenSSL" at the end; the goal is at least 0.5.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/protect/des.h"
#include "common/protect/protect.h"
#include "common/protect/protect_keys.h"

namespace {

// 1 << 20 = 1 048 576 bytes, a multiple of the 8-byte DES block, so ECB runs on whole blocks and
// needs no padding on either side.
constexpr std::size_t kBytes = 1 << 20;

// An INI-like text of kBytes, enciphered with the built-in key.
const std::string& CipherBytes() {
    // Built once on first use, so the enciphering stays out of every timed loop; both DES
    // benchmarks read these same ciphertext bytes.
    static const std::string bytes = [] {
        std::string text;
        // Repeats numbered chip sections until the text reaches at least kBytes; the resize below
        // then cuts the last section so the length is exactly kBytes.
        for (int i = 0; text.size() < kBytes; ++i) text += "[Chip" + std::to_string(i) + "]\r\nRomSize=0x2000\r\n";
        text.resize(kBytes);
        // Enciphers in place, so from here on the string holds ciphertext, not text.
        qx::DesCipher::FromKeyText(qx::kBuiltInDataKey).EncryptEcb(reinterpret_cast<uint8_t*>(text.data()), text.size());
        return text;
    }();
    return bytes;
}

void BM_OursDesEcbDecrypt(benchmark::State& state) {
    // The copy made here is the starting state for the first pass.
    std::string buf = CipherBytes();
    qx::DesCipher des = qx::DesCipher::FromKeyText(qx::kBuiltInDataKey);
    for (auto _ : state) {
        // Decryption works in place, so each pass starts again from the ciphertext; the 1 MiB copy
        // is inside the timing, as it is on the OpenSSL side.
        buf = CipherBytes();
        des.DecryptEcb(reinterpret_cast<uint8_t*>(buf.data()), buf.size());
        benchmark::DoNotOptimize(buf.data());
    }
    // For example, 200 iterations count 200 × 1 048 576 bytes; the library turns this into the
    // bytes_per_second counter that RatioReporter reads.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_OursDesEcbDecrypt);

void BM_OpenSslDesEcbDecrypt(benchmark::State& state) {
    // Loaded once per process. Loading a provider explicitly stops OpenSSL from loading the
    // default one on its own, so "default" is loaded as well; DES-ECB is only fetched when both
    // loads succeed.
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* fallback = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* cipher = legacy && fallback ? EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr) : nullptr;
    if (!cipher) {
        state.SkipWithError("OpenSSL has no DES-ECB (legacy provider missing)");
        return;
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const auto* key = reinterpret_cast<const unsigned char*>(qx::kBuiltInDataKey.data());
    EVP_DecryptInit_ex2(ctx, cipher, key, nullptr, nullptr);
    // With padding on, DecryptUpdate would hold back the last block for DecryptFinal; with it off,
    // all kBytes are decrypted by the Update call alone.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    const std::string& in = CipherBytes();
    std::string buf(kBytes, '\0');
    for (auto _ : state) {
        buf = in;  // the same copy our side makes
        int outLen = 0;
        // Decrypts in place in one call over the whole buffer; outLen is not checked.
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(buf.data()), &outLen,
                          reinterpret_cast<const unsigned char*>(buf.data()), static_cast<int>(buf.size()));
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
}
BENCHMARK(BM_OpenSslDesEcbDecrypt);

// The whole decoding of an enciphered file: hexadecimal digits, DES, cut at the first zero.
void BM_DecodeProtectedText(benchmark::State& state) {
    // Built once; the hex text is longer than kBytes, but throughput is still counted as kBytes
    // per pass, so the figure compares directly with the DES-only rows.
    static const std::string hex = qx::EncodeProtectedText(std::string(kBytes - 1, 'x'), qx::kBuiltInDataKey);
    for (auto _ : state) benchmark::DoNotOptimize(qx::DecodeProtectedText(hex, qx::kBuiltInDataKey));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_DecodeProtectedText);

// Remembers each benchmark's throughput so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Only runs with a bytes_per_second counter and no error are kept, so a skipped OpenSSL run
    // leaves no entry; a later run with the same name replaces an earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && !run.error_occurred) rates[run.benchmark_name()] = it->second.value;
        }
        // The normal console table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // operator[] yields 0 for a name never reported, so a skipped or filtered-out benchmark fails
    // the > 0 test below.
    double ours = reporter.rates["BM_OursDesEcbDecrypt"], theirs = reporter.rates["BM_OpenSslDesEcbDecrypt"];
    double decode = reporter.rates["BM_DecodeProtectedText"];
    if (ours > 0 && theirs > 0) {
        std::printf("DES-ECB decryption ratio ours/OpenSSL: %.2f (goal >= 0.50)\n", ours / theirs);
        // This second ratio is printed only when both DES rates are present.
        if (decode > 0) std::printf("DecodeProtectedText (hex + DES) ratio to OpenSSL DES-ECB: %.2f\n", decode / theirs);
    } else {
        std::printf("ratio not available (a benchmark was skipped or filtered out)\n");
    }
    return 0;
}
