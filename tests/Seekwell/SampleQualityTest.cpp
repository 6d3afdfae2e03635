// The sample's packers of the three asset qualities, as the build leaves them: the ".MD" and
// ".SD" packers hold the scene's pictures at half and a quarter of their ".HD" sides, and every
// other entry as the ".HD" packer holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "Orvane3D/3DTextureRaw.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "SeekData/QualityScale.h"
#include "tools/PictureSize.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

u32 Shrunk(u32 side, u32 shift) { return std::max(1u, (side + (1u << shift) / 2) >> shift); }

TEST(SampleQuality, TheMDAndSDPackersHoldTheScenePicturesShrunk) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  for (const char* quality : {"HD", "MD", "SD"}) {
    const std::string pak = std::string(SEEKWELL_SAMPLE_DATA) + "/Seekwell_full_Win32." + quality + ".pak";
    ASSERT_EQ(Seekdata({"unpack", pak, folder.Path(quality)}).status, 0) << pak;
  }
  const std::filesystem::path hd = folder.Path("HD");
  u32 scaled = 0, kept = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(hd)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), hd).generic_string();
    const auto [width, height] = DecodedPictureSize(entry.path().string());
    for (const char* quality : {"MD", "SD"}) {
      const std::string other = folder.Path(std::string(quality) + "/" + name);
      if (IsScaledForQuality(name)) {
        const u32 shift = QualityShift(quality);
        EXPECT_EQ(DecodedPictureSize(other), std::make_pair(Shrunk(width, shift), Shrunk(height, shift))) << quality << " " << name;
      } else {
        Bytes a, b;
        ASSERT_TRUE(ReadFileBytes(entry.path().string(), &a) && ReadFileBytes(other, &b)) << quality << " " << name;
        EXPECT_TRUE(a == b) << quality << " " << name << " differs from the HD entry";
      }
    }
    (IsScaledForQuality(name) ? scaled : kept) += 1;
  }
  // The rooms and their items are shrunk; the fonts, the cursors and the loading picture are not.
  EXPECT_GT(scaled, 50u);
  EXPECT_GT(kept, 50u);
  EXPECT_EQ(DecodedPictureSize(folder.Path("MD/textures/room.png")), std::make_pair(512u, 384u));
  EXPECT_EQ(DecodedPictureSize(folder.Path("SD/textures/room.png")), std::make_pair(256u, 192u));
  EXPECT_EQ(DecodedPictureSize(folder.Path("MD/textures/loading_1024x768.jpg")), std::make_pair(1024u, 768u));
}

}  // namespace
