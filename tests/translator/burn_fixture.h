// A burn-file test bench: an installation folder with the BRN16 test chip (and any sample
// chips asked for), its Translator catalogue, a fixed clock and a counting key source, and a
// recording host.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/catalogue/catalogue.h"
#include "common/host/recording_host.h"
#include "common/platform/files.h"
#include "tests/common/device/install_fixture.h"
#include "translator/job/burn_editors.h"
#include "translator/job/load_burn_file.h"

namespace qx::test {

// Each test gets a fresh install with BRN16.dev, a catalogue scanned from its Device folder, a
// clock that returns now, and a key source that gives a new key on each call.
class BurnBench : public ::testing::Test {
  public:
    BurnBench() {
        auto text = ReadFileBytes(std::string(QX_TEST_DIR) + "/fixtures/BRN16.dev");
        // If the fixture file cannot be read, an empty device text is installed.
        install.Device("BRN16.dev", text ? *text : std::string());
        env.clock = [this] { return now; };
        // Key byte i is keyCounter*16 + i, wrapped to 8 bits, so the first key holds 16, 17, 18,
        // ... and each call gives a different key.
        env.newKey = [this] {
            burn::KeyBytes k{};
            for (std::size_t i = 0; i < k.size(); ++i)
                k[i] = static_cast<uint8_t>(keyCounter * 16 + i);
            ++keyCounter;
            return k;
        };
        env.patternFolder = install.root() / "Pats";
        Rescan();
    }
    // Call after installing further devices; it replaces the whole catalogue.
    void Rescan() { catalogue = ScanTranslatorCatalogue(install.root() / "Device", false); }
    // Throws for a chip the catalogue does not hold.
    const TranslatorDevice& Dev(const std::string& name = "BRN16") const {
        return catalogue.at(name);
    }
    burn::BurnJob NewJob(const std::string& name = "BRN16") {
        burn::BurnJob job;
        EXPECT_TRUE(burn::SelectChip(job, catalogue, name, env).ok());
        return job;
    }
    // The password callback takes answers from the front of passwordAnswers; once they run out it
    // returns nullopt, which the loader treats as a cancel.
    burn::LoadContext Ctx() {
        return {catalogue, env, host, [this]() -> std::optional<std::string> {
                    if (passwordAnswers.empty()) return std::nullopt;
                    std::string a = passwordAnswers.front();
                    passwordAnswers.erase(passwordAnswers.begin());
                    return a;
                }};
    }
    Result<burn::BurnJob> Reload(const burn::Bytes& file) {
        return burn::LoadWriterFile(file, "job.QXP", Ctx());
    }

    InstallFixture install;
    TranslatorCatalogue catalogue;
    burn::BurnEnvironment env;
    // The clock reads this member on each call, so changing it changes every time stamp made
    // later.
    burn::LocalDateTime now{2026, 5, 17, 10, 20, 31, 450};
    int keyCounter = 1;
    RecordingHost host;
    std::vector<std::string> passwordAnswers;
};

}  // namespace qx::test
