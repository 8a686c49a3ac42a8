/*
 * Tests the sealed archive format and its extraction. SealBytes and UnsealBytes wrap a ZIP with a
 * masking key byte. ExtractProtectedArchive, or its Status form, unpacks a sealed packet into the
 * documents folder that ProtectTest points QX_DOCUMENTS_DIR at, or into a folder the caller gives.
 * MakeZip builds archives with minizip, so tests can shape entry names and methods and even patch
 * header fields byte by byte before sealing. The tests cover the layout, unsealing in place,
 * filters, size and count limits, entries that leave the target, links and files in the way, and
 * that failures leave no file of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "common/protect/protect.h"
#include "common/protect/protect_keys.h"
#include "tests/common/protect/protect_test_util.h"

namespace qx {
namespace {

using test::ProtectTest;

// A ZIP archive with the given (name, content) entries, written with minizip as a packer would.
std::string MakeZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries,
                    int method = Z_DEFLATED) {
    // APPEND_STATUS_CREATE starts a new archive and truncates any file of that name, so the same
    // path can be reused inside a loop.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        // Level 0 goes with stored entries (method 0), whose bytes then appear in the ZIP exactly
        // as written; the damaged-entry test relies on this to find and patch them.
        int level = method == Z_DEFLATED ? 6 : 0;
        EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level), ZIP_OK);
        // Empty content writes no data, which is how directory entries such as mcu/sdcc/ are made.
        if (!content.empty()) zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    auto bytes = ReadFileBytes(path);
    // An unreadable archive file gives an empty string.
    return bytes ? *bytes : std::string();
}

TEST(Seal, LayoutIsMaskedZipThenWordThenKeyByte) {
    std::string zip(300, 'z');
    std::string sealed = SealBytes(zip);
    uint8_t kb = ArchiveKeyByte();
    // The sealed form is the 300 masked bytes, a 4-byte word and the key byte: 300 + 4 + 1 = 305.
    ASSERT_EQ(sealed.size(), 305u);
    // Each data byte is XORed with the length mod 256 and the key byte. For a 300-byte input the
    // first byte is 'z' ^ 44 ^ kb.
    EXPECT_EQ(static_cast<uint8_t>(sealed[0]), static_cast<uint8_t>('z' ^ (300 % 256) ^ kb));
    // The word after the data is also stored XORed with the key byte.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<uint8_t>(sealed[300 + i]) ^ kb, static_cast<uint8_t>(kSealWord[i]));
    EXPECT_EQ(static_cast<uint8_t>(sealed[304]), kb);
    auto back = UnsealBytes(sealed);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, zip);
    // The key byte depends on the key text, so unsealing under another key fails instead of
    // returning wrong bytes.
    EXPECT_NE(ArchiveKeyByte("Other#K1"), kb);
    EXPECT_FALSE(UnsealBytes(sealed, "Other#K1").ok());
}

TEST_F(ProtectTest, UnsealInPlaceAndBadSealLeavesTheFileUnchanged) {
    // The content need not be a real ZIP, since sealing and unsealing only mask bytes.
    fs::path zip = Write("a.zip", "PK\x03\x04 not really a zip");
    fs::path sealed = tmp_.path() / "a.packet";
    ASSERT_TRUE(SealArchive(zip, sealed).ok());
    // UnsealArchive rewrites the packet file itself with the plain bytes.
    ASSERT_TRUE(UnsealArchive(sealed));
    EXPECT_EQ(Read(sealed), Read(zip));

    std::string damaged = SealBytes(Read(zip));
    // Three bytes from the end lies inside the 4-byte word, so the seal is no longer recognized.
    damaged[damaged.size() - 3] ^= 1;
    fs::path bad = Write("bad.packet", damaged);
    EXPECT_FALSE(UnsealArchive(bad));
    // A refused file keeps its bytes unchanged.
    EXPECT_EQ(Read(bad), damaged);
    // Four bytes are fewer than the word plus key byte, so no seal can be found.
    EXPECT_FALSE(UnsealArchive(Write("tiny.packet", "abcd")));
    EXPECT_FALSE(ExtractProtectedArchive(bad));
    // A failed extraction must write nothing into the documents folder.
    EXPECT_TRUE(!fs::exists(docs_) || fs::is_empty(docs_));
}

TEST_F(ProtectTest, LengthFiveArchiveUnsealsToEmptyAndFailsAsZip) {
    // Sealing an empty string gives only the word and the key byte.
    fs::path sealed = Write("mcu.packet", SealBytes(""));
    ASSERT_EQ(Read(sealed).size(), 5u);
    fs::path copy = tmp_.path() / "copy.packet";
    fs::copy_file(sealed, copy);
    // Unsealing works on a copy so that the original packet stays sealed for the extraction below.
    ASSERT_TRUE(UnsealArchive(copy));
    EXPECT_EQ(fs::file_size(copy), 0u);
    EXPECT_FALSE(ExtractProtectedArchive(sealed));
    EXPECT_FALSE(fs::exists(docs_ / "mcu.packet"));  // the working copy is gone
}

TEST_F(ProtectTest, PackedFolderExtractsIntoTheDocumentsFolder) {
    Write("stage/mcu/bin/qxasm.dll", "assembler");
    Write("stage/mcu/include/qx.inc", "; include\r\n");
    fs::create_directories(tmp_.path() / "stage/mcu/empty");
    ::chmod((tmp_.path() / "stage/mcu/bin/qxasm.dll").c_str(), 0755);
    fs::path packet = tmp_.path() / "Bin/mcu.packet";
    fs::create_directories(packet.parent_path());
    // Entries are named relative to the stage folder, so they land under docs_/mcu and not under
    // docs_/stage.
    ASSERT_TRUE(PackSealedArchive(tmp_.path() / "stage", packet).ok());

    ASSERT_TRUE(ExtractProtectedArchive(packet));
    EXPECT_EQ(Read(docs_ / "mcu/bin/qxasm.dll"), "assembler");
    EXPECT_EQ(Read(docs_ / "mcu/include/qx.inc"), "; include\r\n");
    // An empty folder survives packing as a directory entry.
    EXPECT_TRUE(fs::is_directory(docs_ / "mcu/empty"));
    EXPECT_NE(fs::status(docs_ / "mcu/bin/qxasm.dll").permissions() & fs::perms::owner_exec, fs::perms::none);
    // No working copy of the packet remains in the documents folder, while the source packet in
    // Bin stays in place.
    EXPECT_FALSE(fs::exists(docs_ / "mcu.packet"));
    EXPECT_TRUE(fs::exists(packet));
    // Extracting again overwrites; a folder of the caller's can be the target.
    EXPECT_TRUE(ExtractProtectedArchive(packet));
    EXPECT_TRUE(ExtractProtectedArchive(packet, tmp_.path() / "elsewhere"));
    EXPECT_EQ(Read(tmp_.path() / "elsewhere/mcu/bin/qxasm.dll"), "assembler");
}

// The filter leaves out whole folders and name prefixes, without regard to case or separator;
// what it leaves out is still checked but not counted against the limits.
TEST_F(ProtectTest, FilterLeavesOutEntriesByNamePrefix) {
    // Each 3 MiB entry exceeds the 1 MiB entry limit set below, so the extraction succeeds only if
    // the filter leaves both of them out.
    const std::string big(3u << 20, 'x');
    std::string zip = MakeZip(tmp_.path() / "f.zip", {{"mcu/bina/qxasm.dll", "asm"},
                                                      {"mcu/bina/QXCC.dll", big},
                                                      {"mcu/bina/qxcc_a.dll", "cc"},
                                                      {"mcu\\SDCC\\bin\\sdcc", big},
                                                      {"mcu/sdcc/", ""},
                                                      {"mcu/sdccx.txt", "kept: not below sdcc/"},
                                                      {"mcu/bin/xc8.exe", "xc8"}}, 0);
    fs::path packet = Write("f.packet", SealBytes(zip));
    ArchiveLimits small;
    small.entryBytes = 1u << 20;
    // The prefixes differ from the entry names in case and separator. MCU/sdcc/ matches
    // mcu\SDCC\bin\sdcc and mcu/sdcc/, and mcu\bin/ matches mcu/bin/xc8.exe. The plain prefix
    // mcu/bina/qxcc drops both QXCC.dll and qxcc_a.dll.
    ArchiveEntryFilter filter{{"mcu/bina/qxcc", "MCU/sdcc/", "mcu\\bin/"}};
    Status status = ExtractProtectedArchiveStatus(packet, {}, {}, small, filter);
    ASSERT_TRUE(status.ok()) << status.message();
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(docs_))
        files.push_back(fs::relative(e.path(), docs_).generic_string());
    std::sort(files.begin(), files.end());
    // Only the entries outside the filter are on disk, with their parent folders; the filtered
    // directory entry creates no sdcc folder.
    EXPECT_EQ(files, (std::vector<std::string>{"mcu", "mcu/bina", "mcu/bina/qxasm.dll", "mcu/sdccx.txt"}));
    EXPECT_FALSE(ExtractProtectedArchiveStatus(packet, tmp_.path() / "all", {}, small).ok());  // unfiltered: too large

    // The escaping name sits under the filtered prefix skip/, yet the whole archive is refused and
    // a.txt, which comes before it, is not written.
    std::string evil = MakeZip(tmp_.path() / "e.zip", {{"a.txt", "a"}, {"skip/../../evil.txt", "bad"}});
    EXPECT_FALSE(ExtractProtectedArchiveStatus(Write("e.packet", SealBytes(evil)), tmp_.path() / "e", {}, {},
                                               ArchiveEntryFilter{{"skip/"}})
                     .ok());
    EXPECT_FALSE(fs::exists(tmp_.path() / "e" / "a.txt"));
}

TEST_F(ProtectTest, ArchiveInTheTargetFolderIsNotConsumed) {
    Write("stage/a.txt", "a");
    fs::path packet = docs_ / "mcu.packet";
    fs::create_directories(docs_);
    ASSERT_TRUE(PackSealedArchive(tmp_.path() / "stage", packet).ok());
    std::string before = Read(packet);
    // The packet lies in the target folder itself, and extraction must leave its bytes as they
    // were.
    ASSERT_TRUE(ExtractProtectedArchive(packet));
    EXPECT_EQ(Read(packet), before);
    EXPECT_EQ(Read(docs_ / "a.txt"), "a");
}

TEST_F(ProtectTest, AFileOfTheArchivesNameInTheTargetIsTheUsersAndStays) {
    Write("stage/a.txt", "a");
    fs::path packet = tmp_.path() / "Bin/mcu.packet";
    fs::create_directories(packet.parent_path());
    ASSERT_TRUE(PackSealedArchive(tmp_.path() / "stage", packet).ok());
    // A file of the packet's name already in the target must be neither overwritten nor deleted.
    Write("Documents/mcu.packet", "the user's own file");
    ASSERT_TRUE(ExtractProtectedArchive(packet));
    EXPECT_EQ(Read(docs_ / "mcu.packet"), "the user's own file");
    EXPECT_EQ(Read(docs_ / "a.txt"), "a");
}

TEST_F(ProtectTest, DamagedEntryFailsAndLeavesNoFileOfItsOwn) {
    std::string zip = MakeZip(tmp_.path() / "d.zip",
                              {{"good.txt", "fine"}, {"bad.txt", std::string(4000, 'x') + "tail"}}, 0);
    zip[zip.find("tail")] ^= 1;  // the stored bytes no longer match their CRC
    fs::path packet = Write("d.packet", SealBytes(zip));
    EXPECT_FALSE(ExtractProtectedArchive(packet));
    // Entries before the damaged one stay on disk, and the damaged entry leaves no file behind.
    EXPECT_EQ(Read(docs_ / "good.txt"), "fine");
    EXPECT_FALSE(fs::exists(docs_ / "bad.txt"));
}

TEST_F(ProtectTest, EntriesThatEscapeTheTargetFailBeforeAnythingIsWritten) {
    // Each name leaves the target in a different way: a parent step, an absolute path, backslash
    // separators, a drive letter, or a climb out of a subfolder.
    const std::vector<std::string> evilNames = {"../evil.txt", "/abs.txt", "ok/..\\..\\evil.txt", "C:\\evil.txt",
                                                "a/../../evil.txt"};
    for (const std::string& evil : evilNames) {
        fs::path zip = tmp_.path() / "evil.zip";
        std::string bytes = MakeZip(zip, {{"first.txt", "1"}, {evil, "bad"}});
        fs::path packet = Write("work/evil.packet", SealBytes(bytes));
        Status status = ExtractProtectedArchiveStatus(packet);
        EXPECT_FALSE(status.ok()) << evil;
        EXPECT_NE(status.message().find("outside"), std::string::npos) << status.message();
        // first.txt comes before the bad entry, so its absence shows that every name is checked
        // before any entry is written.
        EXPECT_FALSE(fs::exists(docs_ / "first.txt")) << evil;
        EXPECT_FALSE(fs::exists(docs_ / "evil.packet")) << evil;
        EXPECT_FALSE(fs::exists(tmp_.path() / "evil.txt")) << evil;
        EXPECT_FALSE(fs::exists("/abs.txt"));
    }
}

TEST_F(ProtectTest, ArchivesThatUnpackBeyondTheLimitsFailWithTheLimitNamed) {
    // A deflated run of zeros: a few kilobytes in the archive, megabytes unpacked.
    const std::string zeros(3u << 20, '\0');
    ArchiveLimits small;
    small.entryBytes = 2u << 20;
    small.totalBytes = 5u << 20;
    small.entries = 3;
    // In the second case each entry is exactly 2 MiB, the entry limit, so only their 6 MiB total
    // breaks the 5 MiB limit. The messages state the limits in bytes: 2u << 20 = 2097152 and 5u <<
    // 20 = 5242880.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* message;
    } cases[] = {
        {"one entry too large", {{"a.txt", "a"}, {"bomb.bin", zeros}}, "more than 2097152 bytes"},
        {"all entries too large", {{"a.bin", zeros.substr(0, 2u << 20)}, {"b.bin", zeros.substr(0, 2u << 20)},
                                   {"c.bin", zeros.substr(0, 2u << 20)}}, "more than 5242880 bytes in all"},
        {"too many entries", {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}}, "more than 3 entries"},
    };
    for (const auto& c : cases) {
        std::string zip = MakeZip(tmp_.path() / "bomb.zip", c.entries);
        // Deflated runs of zeros keep each archive under 100000 bytes, so the limits must catch
        // them, not the archive size.
        ASSERT_LT(zip.size(), 100000u) << c.what;
        fs::path packet = Write("bomb.packet", SealBytes(zip));
        Status status = ExtractProtectedArchiveStatus(packet, {}, {}, small);
        EXPECT_FALSE(status.ok()) << c.what;
        EXPECT_NE(status.message().find(c.message), std::string::npos) << status.message();
        EXPECT_TRUE(!fs::exists(docs_) || fs::is_empty(docs_)) << c.what;  // refused before writing
    }

    // An archive that states less than it holds is stopped while inflating, and the cut-off
    // entry leaves nothing behind.
    std::string zip = MakeZip(tmp_.path() / "liar.zip", {{"a.txt", "a"}, {"bomb.bin", zeros}});
    // The last central header belongs to bomb.bin, the last entry written.
    std::size_t central = zip.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    // The uncompressed size sits at offset 22 of a local header and at offset 24 of a central
    // header. Searching from 1 skips a.txt's local header at offset 0, so the first hit is
    // bomb.bin's.
    for (std::size_t at : {zip.find(std::string("PK\x03\x04", 4), 1) + 22, central + 24}) {
        uint32_t stated = 1000;  // the little-endian uncompressed size of the local and central headers
        std::memcpy(&zip[at], &stated, 4);
    }
    Status status = ExtractProtectedArchiveStatus(Write("liar.packet", SealBytes(zip)), {}, {}, small);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(fs::exists(docs_ / "bomb.bin"));

    // The default limits refuse the entry of a 256 MiB bomb at once.
    ArchiveLimits defaults;
    EXPECT_LT(defaults.entryBytes, 256ull << 20);
    // 512ull << 20 is 512 MiB, the bound the default total must stay below.
    EXPECT_LT(defaults.totalBytes, 512ull << 20);
}

TEST_F(ProtectTest, NothingIsWrittenThroughALinkBelowTheTarget) {
    Write("stage/mcu/bin/qxasm.dll", "assembler");
    fs::path packet = tmp_.path() / "Bin/mcu.packet";
    fs::create_directories(packet.parent_path());
    ASSERT_TRUE(PackSealedArchive(tmp_.path() / "stage", packet).ok());
    fs::create_directories(tmp_.path() / "elsewhere");
    fs::create_directories(docs_);
    // The documents folder's mcu entry is a link to a folder outside the target, so writing
    // mcu/bin/qxasm.dll through it would land in elsewhere.
    fs::create_directory_symlink(tmp_.path() / "elsewhere", docs_ / "mcu");
    Status status = ExtractProtectedArchiveStatus(packet);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("symbolic link"), std::string::npos) << status.message();
    EXPECT_TRUE(fs::is_empty(tmp_.path() / "elsewhere"));

    fs::remove(docs_ / "mcu");
    // A plain file where the archive needs the mcu folder must also fail, with a message saying
    // so.
    Write("Documents/mcu", "a file in the way");
    status = ExtractProtectedArchiveStatus(packet);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.message().find("is a file"), std::string::npos) << status.message();
}

TEST_F(ProtectTest, MissingArchiveFails) {
    // An empty path fails just as a missing file does.
    EXPECT_FALSE(ExtractProtectedArchive(""));
    EXPECT_FALSE(ExtractProtectedArchive(tmp_.path() / "none.packet"));
}

}  // namespace
}  // namespace qx
