// The IDE catalogue through its cache: always the plain scan's answer, deciphering only files
// that changed since the cache was written.
#include <gtest/gtest.h>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/catalogue_cache.h"
#include "tests/common/device/install_fixture.h"

namespace qx {
namespace {

using test::InstallFixture;

TEST(CatalogueCache, GivesThePlainScanAndFollowsEveryChange) {
    InstallFixture inst;
    inst.Device("A.dev", "[General]\nFlag=IDE\n", true);
    inst.Device("B.dev", "[General]\nFlag=IDE\n");
    inst.Device("C.dev", "[General]\nFlag=other\n", true);
    const fs::path dir = DeviceFolder(inst.root()), cache = inst.root() / "cache" / "catalogue.cache";
    EXPECT_EQ(ScanCatalogueCached(dir, cache), ScanCatalogue(dir));
    ASSERT_TRUE(fs::exists(cache));
    // The second scan answers from the cache: a file that changed nothing on disk but whose
    // remembered answer is doctored shows that it was not deciphered again.
    auto text = ReadFileBytes(cache);
    ASSERT_TRUE(text);
    std::string doctored = *text;
    auto at = doctored.find("C.dev\t");
    ASSERT_NE(at, std::string::npos);
    doctored[doctored.find('\n', at) - 1] = '1';
    ASSERT_TRUE(WriteFileAtomic(cache, doctored).ok());
    auto fromCache = ScanCatalogueCached(dir, cache);
    EXPECT_NE(std::find(fromCache.begin(), fromCache.end(), "C"), fromCache.end());
    // A changed size, a removed file and a new file are all seen.
    inst.Device("C.dev", "[General]\nFlag=other\nDevice=CHANGED\n", true);
    fs::remove(dir / "B.dev");
    inst.Device("D.dev", "[General]\nFlag=IDE\n", true);
    EXPECT_EQ(ScanCatalogueCached(dir, cache), ScanCatalogue(dir));
    // A broken or foreign cache file is rebuilt.
    ASSERT_TRUE(WriteFileAtomic(cache, "rubbish\nA.dev\tx\n").ok());
    EXPECT_EQ(ScanCatalogueCached(dir, cache), ScanCatalogue(dir));
    EXPECT_EQ(ScanCatalogueCached(inst.root() / "nowhere", cache), std::vector<std::string>{});
}

TEST(CatalogueCache, OneFilePerFolderAndKeyWithoutTheKeyInIt) {
    const fs::path a = CatalogueCacheFile("/x/Device"), b = CatalogueCacheFile("/y/Device");
    EXPECT_NE(a, b);
    EXPECT_NE(CatalogueCacheFile("/x/Device", "KEY12345"), a);
    EXPECT_EQ(CatalogueCacheFile("/x/Device"), a);
    EXPECT_EQ(a.filename().string().find("KEY"), std::string::npos);
}

}  // namespace
}  // namespace qx
