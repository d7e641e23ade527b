/*
 * Exercises DiskEditableCompanions over an in-memory disk. Edits and appends to a companion file
 * are kept in memory, looked up by the file name alone and listed by changed(), while the bytes on
 * disk stay as they were. An edit past the end throws and changes nothing, and a companion absent
 * from disk throws FileIoError.
 */
#include "assets/EditableCompanions.h"
#include "assets/AssetsErrors.h"
#include "fixtures/AssetsBuilder.h"

#include <gtest/gtest.h>

namespace {

using tarnwick::DiskEditableCompanions;
using tarnwick::fixtures::MemoryFileSystem;

struct CompanionFolder {
    MemoryFileSystem disk;
    DiskEditableCompanions companions{disk, "game/level0.assets"};
    // The companion holds the bytes 1 to 10, so the byte at offset i holds i + 1.
    CompanionFolder() { disk.put("game/level0.assets.resS", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); }
};

TEST(EditableCompanions, EditsStayInMemoryAndAreReportedByStoredName) {
    CompanionFolder folder;
    const uint8_t edit[] = {0xAA, 0xBB};
    // The full path differs from the stored one, but the edit still lands on the same companion,
    // matched by its file name.
    folder.companions.replace("archive:/x/level0.assets.resS", 3, edit);
    // Reading 4 bytes from offset 2 gives 3, then the two edited bytes that replaced 4 and 5, then
    // 6.
    EXPECT_EQ(folder.companions.read({"level0.assets.resS", 2, 4}),
              (std::vector<uint8_t>{3, 0xAA, 0xBB, 6}));
    EXPECT_EQ(folder.disk.files.at("game/level0.assets.resS")[3], 4) << "the disk is untouched";
    const auto changed = folder.companions.changed();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.begin()->first, "level0.assets.resS");
}

TEST(EditableCompanions, AppendStartsAtTheAlignmentAndReturnsTheOffset) {
    CompanionFolder folder;
    const uint8_t data[] = {7, 7, 7};
    // The 10-byte file gets its first append at 16, the next multiple of 16; that leaves 19 bytes,
    // and an alignment of 4 puts the second append at 20, for 23 bytes in all, with zeros in the
    // gap from 10.
    EXPECT_EQ(folder.companions.append("level0.assets.resS", data), 16u);
    EXPECT_EQ(folder.companions.append("level0.assets.resS", data, 4), 20u);
    const auto bytes = folder.companions.bytes("level0.assets.resS");
    ASSERT_EQ(bytes.size(), 23u);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[16], 7);
}

TEST(EditableCompanions, ARangeOutsideTheCompanionChangesNothing) {
    CompanionFolder folder;
    const uint8_t edit[] = {1, 1, 1};
    // Three bytes from offset 8 would end at 11, past the 10 bytes the companion has.
    EXPECT_THROW(folder.companions.replace("level0.assets.resS", 8, edit),
                 tarnwick::DamagedFileError);
    EXPECT_FALSE(folder.companions.anyChanged());
    EXPECT_THROW(folder.companions.bytes("level0.resource"), tarnwick::FileIoError);
}

} // namespace
