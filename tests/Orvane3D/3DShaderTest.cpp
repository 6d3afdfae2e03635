/*
 * Checks how a shader records its name when loaded from a file, a memory block or a packer, and
 * what the NULL shader keeps in place of real device work. Names go in through the load calls and
 * are read back from m_szName; uniforms go in through the setters and are read back from
 * m_uniforms.
 */
#include "Orvane3D/3DShader.h"

#include <gtest/gtest.h>

#include <string>

#include "Orvane3D_NULL/3DShaderNULL.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

struct ShaderNameCase {
  // Leading characters to drop: 5 turns Data/shaders/glow.fx into shaders/glow.fx. With -1 the
  // path is cut after its last separator, slash or backslash.
  i32 nameSkip;
  const wchar* path;
  const wchar* stored;
};

class ShaderName : public testing::TestWithParam<ShaderNameCase> {};

TEST_P(ShaderName, LoadFromFileRecordsTheCutPath) {
  const ShaderNameCase& c = GetParam();
  CSharedInfos s = {};
  s.m_nNameSkip = c.nameSkip;
  C3DShader shader(&s);
  EXPECT_EQ(shader.LoadShaderFromFile(c.path), 0);
  EXPECT_EQ(std::u16string(shader.m_szName), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Skips, ShaderName,
                         testing::Values(ShaderNameCase{-1, u"shaders\\fx/glow.fx", u"glow.fx"},
                                         ShaderNameCase{5, u"Data/shaders/glow.fx", u"shaders/glow.fx"}));

TEST(Shader, OtherSourcesRecordTheirNamesAndTheBaseHasNoUniforms) {
  CSharedInfos s = {};
  C3DShader shader(&s);
  EXPECT_EQ(shader.MakeShaderFromAddress("x", 1, u"dir/blur.fx"), 0);
  EXPECT_EQ(std::u16string(shader.m_szName), u"blur.fx");
  EXPECT_EQ(shader.MakeShaderFromAddress("x", 1, nullptr), 0);  // keeps the name
  EXPECT_EQ(std::u16string(shader.m_szName), u"blur.fx");
  ResPacker packer = {};
  UtilsStrCopyW(packer.m_szEntryName, u"fx\\wave.fx");
  // The packer's entry name is taken whole, folder included, unlike the name given with a memory
  // block.
  EXPECT_EQ(shader.LoadShaderFromPacker(&packer), 0);
  EXPECT_EQ(std::u16string(shader.m_szName), u"fx\\wave.fx");
  EXPECT_EQ(shader.SetFloat4("tint", 1, 2, 3, 4), ERR_FAILED);
  EXPECT_EQ(shader.Release(), 0);
  EXPECT_EQ(shader.m_szName, nullptr);
}

TEST(ShaderNULL, KeepsUniformsAndCountsApplies) {
  C3DShaderNULL shader(nullptr);
  EXPECT_EQ(shader.SetFloat2("offset", 0.5f, 2.0f), 0);
  EXPECT_EQ(shader.SetInt("count", 3), 0);
  EXPECT_EQ(shader.SetFloat(nullptr, 1.0f), ERR_FAILED);
  EXPECT_EQ(shader.m_uniforms["offset"][1], 2.0f);
  // Integers are kept as floats too, so 3 reads back as 3.0f.
  EXPECT_EQ(shader.m_uniforms["count"][0], 3.0f);
  shader.Apply(nullptr, nullptr, nullptr);
  EXPECT_TRUE(shader.m_bCurrent);
  // Unapply clears the current flag but leaves the count of applies.
  shader.Unapply();
  EXPECT_FALSE(shader.m_bCurrent);
  EXPECT_EQ(shader.m_nApplied, 1u);
}

}  // namespace
