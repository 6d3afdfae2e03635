/*
 * Tests the compiled form of a script: the bytes written from a compiled tree, and the reader that
 * builds a tree from them again. Most tests compile kProgram, take its bytes through Write and
 * hand them, whole or altered, to Read, which uses the same ScriptCompileBuffer that takes source
 * text. All of this happens on the fixture's one engine and instance, so a successful read
 * replaces the tree the bytes came from. The host functions registered at that moment must match
 * those present at writing.
 */
#include "Kest/ScriptCompiledFile.h"

#include "ScriptFixture.h"
#include "ScriptLister.h"

namespace {

const char kProgram[] =
    "export var total = 0;\n"
    "var label = \"sum\";\n"
    "function add(a, b) { return a + b; }\n"
    "export function run(n) { var s = 0; for (var i = 0; i < n; i++) { if (i == 2) continue; s = add(s, i); }\n"
    "  while (s > 100) { s = s - 100; } total = s; label = label + s; return s; }\n";

class CompiledFile : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    m_probe.Register(m_pEngine, m_pInstance, "note", ScriptTypes(SCRIPT_TYPE_STRING));
  }
  // The writer's buffer belongs to the caller, so its bytes are copied into the vector before it
  // is freed.
  std::vector<u8> Write() {
    u32 size = 0;
    u8* data = ScriptWriteCompiledBuffer(m_pEngine, m_pInstance, &size);
    EXPECT_NE(data, nullptr);
    std::vector<u8> bytes(data, data + size);
    UTILS_FREE(data);
    return bytes;
  }
  i32 Read(const std::vector<u8>& bytes) {
    return ScriptCompileBuffer(m_pEngine, m_pInstance, bytes.data(), static_cast<u32>(bytes.size()));
  }
  HostProbe m_probe;
};

TEST_F(CompiledFile, FieldWidth) {
  EXPECT_EQ(ScriptFieldWidth({OP_POP, 1, 0xFFFFFFFF, 12}), 4u);
  EXPECT_EQ(ScriptFieldWidth({OP_LONG, 3, 1, 40}), 1u);
  // The highest value of a width is kept out of that width: 254 fits one byte but 255 takes two,
  // and 65534 fits two but 65535 takes four.
  EXPECT_EQ(ScriptFieldWidth({OP_LONG, 3, 255, 40}), 2u);
  EXPECT_EQ(ScriptFieldWidth({OP_LONG, 3, 254, 40}), 1u);
  EXPECT_EQ(ScriptFieldWidth({OP_LONG, 65535, 1, 40}), 4u);
  EXPECT_EQ(ScriptFieldWidth({OP_LONG, 65534, 1, 40}), 2u);
}

// A compiled script behaves as its source, and reading it gives the same tree.
TEST_F(CompiledFile, RoundTripBehavesAsTheSource) {
  ASSERT_EQ(Compile(kProgram), 0) << Error();
  // Taken as text before Read, which replaces the records. Index 2 is run, because the host
  // function note is 0 and add is 1.
  const std::string listed = ListFunction(*m_pInstance->root.functions[2]);
  const std::vector<u8> bytes = Write();
  ASSERT_GE(bytes.size(), SCRIPT_COMPILED_HEADER_SIZE + 4);
  EXPECT_EQ(bytes[0], 0x08);
  EXPECT_EQ(bytes[3], 0x6D);
  ASSERT_EQ(Read(bytes), 0) << Error();
  EXPECT_EQ(m_pInstance->root.functions.count, 3u);
  EXPECT_EQ(ListFunction(*m_pInstance->root.functions[2]), listed);
  EXPECT_STREQ(m_pInstance->root.functions[2]->name, "run");
  EXPECT_EQ(m_pInstance->root.functions[2]->flags, SCRIPT_FN_DECLARED | SCRIPT_FN_EXPORTED);
  ASSERT_EQ(Call(nullptr), 0) << Error();
  // args[0] receives the result and args[1] passes n; the type word describes both.
  ScriptWord args[2] = {0, 30};
  ASSERT_EQ(ScriptCallFunction(m_pEngine, m_pInstance, "run", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG)), 0) << Error();
  EXPECT_EQ(args[0], 33u);  // 0 + .. + 29 without 2, less 4 x 100
  EXPECT_EQ(GlobalLong("total"), 33u);
}

TEST_F(CompiledFile, HeaderChecks) {
  ASSERT_EQ(Compile(kProgram), 0);
  std::vector<u8> bytes = Write();
  std::vector<u8> version = bytes;
  version[8] = 2;
  EXPECT_EQ(Read(version), SCRIPT_ERR_VERSION);
  std::vector<u8> fifth = bytes;
  fifth[16] = 0;
  EXPECT_EQ(Read(fifth), SCRIPT_ERR_FORMAT);
  // Fewer than four bytes, or no magic: source text.
  EXPECT_EQ(Read({'v', 'a'}), SCRIPT_ERR_SYNTAX);
}

// Every truncation and every single corrupted byte is refused or read safely; nothing crashes.
TEST_F(CompiledFile, DamagedFilesNeverCrash) {
  ASSERT_EQ(Compile(kProgram), 0);
  const std::vector<u8> bytes = Write();
  // Damaged code that still loads may loop without end; the budget makes such a run stop.
  m_pEngine->runBudget = 2000;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    std::vector<u8> shorter(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    // A shorter cut cannot hold the magic and is compiled as source text, which may succeed, so
    // refusal is demanded only from four bytes on.
    if (cut >= 4) {
      EXPECT_LT(Read(shorter), 0) << "cut at " << cut;
    }
  }
  // Starts behind the four magic bytes, since a change there would turn the rest into source text.
  for (size_t at = 4; at < bytes.size(); ++at) {
    for (u8 value : {u8{0x00}, u8{0xFF}, u8{0x1B}}) {
      std::vector<u8> damaged = bytes;
      damaged[at] = value;
      // Loading is allowed, for instance when the byte already had this value. The statuses of the
      // runs are ignored: the test only needs them to come back.
      if (Read(damaged) >= 0) {
        Call(nullptr);
        ScriptWord args[2] = {0, 5};
        ScriptCallFunction(m_pEngine, m_pInstance, "run", false, 0, args, ScriptTypes(SCRIPT_TYPE_ULONG, SCRIPT_TYPE_ULONG));
      }
    }
  }
}

TEST_F(CompiledFile, ChangedHostRegistrationIsRefused) {
  ASSERT_EQ(Compile(kProgram), 0);
  const std::vector<u8> bytes = Write();
  HostProbe extra;
  extra.Register(m_pEngine, m_pInstance, "another", 0);
  EXPECT_EQ(Read(bytes), ERR_FAILED);
}

TEST_F(CompiledFile, FileWriteAndCompileFile) {
  ASSERT_EQ(Compile(kProgram), 0);
  const std::u16string path = UtilsUtf8ToUtf16(::testing::TempDir() + "kest_compiled.script");
  ASSERT_EQ(ScriptWriteCompiledFile(m_pEngine, m_pInstance, path.c_str()), 0);
  ASSERT_EQ(ScriptCompileFile(m_pEngine, m_pInstance, path.c_str()), 0) << Error();
  EXPECT_EQ(m_pInstance->root.functions.count, 3u);
  EXPECT_EQ(ScriptCompileFile(m_pEngine, m_pInstance, u"/nonexistent/folder/x.script"), SCRIPT_ERR_OPEN);
  EXPECT_EQ(ScriptWriteCompiledFile(m_pEngine, m_pInstance, u"/nonexistent/folder/x.script"), SCRIPT_ERR_OPEN);
}

}  // namespace
