// Helpers of the protected-data tests: a temporary folder that also serves as the documents
// folder, and file writing/reading in one line.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "common/platform/files.h"
#include "tests/common/temp_dir.h"

namespace qx::test {

class ProtectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp_.path().empty());
        docs_ = tmp_.path() / "Documents";
        ::setenv("QX_DOCUMENTS_DIR", docs_.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("QX_DOCUMENTS_DIR"); }

    fs::path Write(const std::string& name, std::string_view bytes) {
        fs::path p = tmp_.path() / name;
        fs::create_directories(p.parent_path());
        EXPECT_TRUE(WriteFileAtomic(p, bytes).ok());
        return p;
    }
    static std::string Read(const fs::path& p) {
        auto bytes = ReadFileBytes(p);
        return bytes ? *bytes : std::string("<unreadable>");
    }

    TempDir tmp_;
    fs::path docs_;
};

}  // namespace qx::test
