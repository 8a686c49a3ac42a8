// The sample projects of the installation open with the sample chips, and their chips'
// configuration words survive closing and opening again.
#include "common/host/recording_host.h"
#include "ide/project/cproject.h"
#include "tests/ide/project/project_test_env.h"

namespace qx {
namespace {

using test::ProjectTest;

// Copies each sample folder that holds a project file of its own name into the test root and opens
// it against the sample installation. It checks that the chip named in the project's settings was
// loaded with its own description and that the project lists files. It then writes a distinct
// value into every configuration word, saves and closes, reopens, and checks that the file list
// and every word came back unchanged.
TEST_F(ProjectTest, SampleProjectsOpenWithTheirChips) {
    const fs::path sampleInstall = QX_SAMPLE_DIR;
    const fs::path samples = fs::path(QX_SOURCE_DIR) / "data" / "samples";
    if (!fs::exists(sampleInstall / "Device" / "QX8K16.dev") || !fs::is_directory(samples))
        GTEST_SKIP() << "the sample installation is not built (target qx_sample_data)";
    int opened = 0;
    for (const auto& entry : fs::directory_iterator(samples)) {
        fs::path prj = entry.path() / (entry.path().filename().string() + ".prj");
        if (!fs::exists(prj)) continue;
        fs::path copy = root_ / entry.path().filename();
        // Saving below writes into this copy under root_, leaving the source samples untouched.
        fs::copy(entry.path(), copy, fs::copy_options::recursive);
        RecordingHost host;
        CProject p(host, sampleInstall);
        ASSERT_TRUE(p.Open(copy / prj.filename())) << prj;
        ++opened;
        const std::string device = p.Settings().deviceName;
        EXPECT_EQ(p.Device().catalogueName, device) << prj;
        EXPECT_NE(p.Device().deviceName, "NoDev") << prj;  // the chip's own description was read
        EXPECT_GT(p.FileCount(), 0u);
        int words = p.Device().option.optWords;
        // Word 0 gets 0x11, word 1 gets 0x22, word 2 gets 0x33, so neighbouring words never share
        // a value.
        for (int w = 0; w < words; ++w) p.Device().SetWordValue(w, static_cast<uint8_t>(0x11 * (w + 1)));
        const auto files = p.Files().Paths();
        ASSERT_TRUE(p.SaveAndClose());
        ASSERT_TRUE(p.Open(copy / prj.filename()));
        EXPECT_EQ(p.Files().Paths(), files);
        for (int w = 0; w < words; ++w) EXPECT_EQ(p.Device().WordValue(w), 0x11 * (w + 1)) << device << " word " << w;
    }
    // Fails when no folder held a matching project, so the loop cannot pass by skipping
    // everything.
    EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace qx
