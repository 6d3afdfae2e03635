/*
 * Checks that the AutoLoad functions take a texture or shader from the source a mode selects: 1 a
 * memory block, 2 the packer, 4 a file under the data path. Recording subclasses stand in for the
 * engine's objects and turn each load call into a line of text in a Reached, which can also make
 * the call fail. The fixture puts the same two names in the memory blocks and in a pack, and gives
 * the world a parameter set and a log path. Table-driven tests then compare the return code,
 * recorded calls, log and last error text, rebuilding the fixture for each row.
 */
#include "Orvane3D_ToolBox/AutoLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DShader.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsParameters.h"
#include "OrvaneUtils/UtilsString.h"
#include "SeekData/PackerWriter.h"
#include "MemoryBlocks.h"
#include "tools/TestFolder.h"

namespace {


// A null name becomes an empty string, so a recorder can be handed one without crashing and the
// comparison shows the gap.
std::string Narrow(const wchar* text) { return UtilsUtf16ToUtf8(text ? std::u16string(text) : std::u16string()); }

// What reached the object: the operation and what it was given (the name, the packer's
// entry, the path), or nothing.
struct Reached {
  std::vector<std::string> calls;
  bool fails = false;
  // The call is recorded before the outcome is chosen, so a failing row still shows what reached
  // the object.
  i32 Call(const std::string& what) {
    calls.push_back(what);
    return fails ? ERR_FAILED : 0;
  }
};

class RecordingTexture : public C3DTexture {
 public:
  RecordingTexture(CSharedInfos* s, Reached& reached) : C3DTexture(s), m_reached(reached) {}
  // The bytes are appended as text. The block for tex.png holds "T", so a correct call records
  // "make tex.png T", which checks name, pointer and size together.
  i32 MakeTextureFromAddress(const u8* data, u32 size, const wchar* name) override {
    return m_reached.Call("make " + Narrow(name) + " " + std::string(data, data + size));
  }
  // Records the entry name held in the packer at the moment of the call, which shows which entry
  // had been selected for the object.
  i32 LoadTextureFromPacker(ResPacker* packer) override {
    return m_reached.Call("packer " + Narrow(packer->m_szEntryName));
  }
  i32 LoadTextureFromFile(const wchar* path) override { return m_reached.Call("file " + Narrow(path)); }
  Reached& m_reached;
};

class RecordingObject : public C3DObject {
 public:
  RecordingObject(CSharedInfos* s, Reached& reached) : C3DObject(s), m_reached(reached) {}
  // Numbers are written as flags in hex, then format, entry and stage in decimal. Flags
  // 0x10000001, format 82, entry 3 and stage 1 give "make 10000001 82 3 1 ", so swapped arguments
  // change the text.
  i32 MakeOneTextureFromAddress(u32 flags, u32 format, const u8* data, u32 size, i32 entry, u32 stage,
                                const wchar* name) override {
    return m_reached.Call(UtilsUtf16ToUtf8(UtilsFormat(u"make %x %d %d %d ", flags, format, entry, stage)) +
                          Narrow(name) + " " + std::string(data, data + size));
  }
  i32 LoadOneTextureFromPacker(u32 flags, u32 format, ResPacker* packer, i32 entry, u32 stage) override {
    return m_reached.Call(UtilsUtf16ToUtf8(UtilsFormat(u"packer %x %d %d %d ", flags, format, entry, stage)) +
                          Narrow(packer->m_szEntryName));
  }
  i32 LoadOneTextureFromFile(u32 flags, u32 format, const wchar* path, i32 entry, u32 stage) override {
    return m_reached.Call(UtilsUtf16ToUtf8(UtilsFormat(u"file %x %d %d %d ", flags, format, entry, stage)) +
                          Narrow(path));
  }
  // The same texture for every entry ("all").
  i32 MakeTextureFromAddress(u32 flags, u32 format, const u8* data, u32 size, u32 stage, const wchar* name) override {
    // The word "all" takes the place of the entry number, so a call that went to the single-entry
    // function by mistake would not match.
    return m_reached.Call(UtilsUtf16ToUtf8(UtilsFormat(u"make %x %d all %d ", flags, format, stage)) + Narrow(name) +
                          " " + std::string(data, data + size));
  }
  i32 LoadTextureFromPacker(u32 flags, u32 format, ResPacker* packer, u32 stage) override {
    return m_reached.Call(UtilsUtf16ToUtf8(UtilsFormat(u"packer %x %d all %d ", flags, format, stage)) +
                          Narrow(packer->m_szEntryName));
  }
  i32 LoadTextureFromFile(u32 flags, u32 format, const wchar* path, u32 stage) override {
    return m_reached.Call(UtilsUtf16ToUtf8(UtilsFormat(u"file %x %d all %d ", flags, format, stage)) + Narrow(path));
  }
  Reached& m_reached;
};

// Writes the same strings as RecordingTexture for the same input, which lets one table of cases
// serve both textures and shaders.
class RecordingShader : public C3DShader {
 public:
  RecordingShader(CSharedInfos* s, Reached& reached) : C3DShader(s), m_reached(reached) {}
  i32 MakeShaderFromAddress(const char* text, u32 size, const wchar* name) override {
    return m_reached.Call("make " + Narrow(name) + " " + std::string(text, text + size));
  }
  i32 LoadShaderFromPacker(ResPacker* packer) override { return m_reached.Call("packer " + Narrow(packer->m_szEntryName)); }
  i32 LoadShaderFromFile(const wchar* path) override { return m_reached.Call("file " + Narrow(path)); }
  Reached& m_reached;
};

class AutoLoadTest : public ::testing::Test {
 protected:
  // Runs before each test and again for each row of the tables, so it must rebuild everything a
  // case can change. The pack is written before SetParameters receives its path.
  void SetUp() override {
    ASSERT_TRUE(folder.IsValid());
    // The blocks live outside the fixture and would carry over from an earlier test, so they are
    // emptied first.
    g_blocks.clear();
    // The two contents differ, so a recorded "T" or "O" tells which block was delivered.
    g_blocks[u"tex.png"] = BytesOf("T");
    g_blocks[u"obj.png"] = BytesOf("O");
    Bytes pak;
    ASSERT_TRUE(BuildPacker({{"tex.png", BytesOf("T")}, {"obj.png", BytesOf("O")}}, &pak));
    folder.Write("main.pak", pak);
    const std::u16string pakPath = folder.WidePath("main.pak");
    logPath = folder.WidePath("auto.log");
    // KEY leads to a name that both the blocks and the pack hold. LONG is 300 characters, more
    // than the loaders accept as a name.
    const std::string text = "\n[TEX]\nKEY = obj.png\nLONG = " + std::string(300, 'x') + "\n";
    params = std::make_unique<CUtilsParametersStatic>(reinterpret_cast<const u8*>(text.data()),
                                                      static_cast<u32>(text.size()), 0);
    s = world.m_pSharedInfos;
    ASSERT_EQ(world.SetParameters(params.get(), params.get(), FindBlock, pakPath.c_str(), 0, OpenResPackerEntry,
                                  logPath.c_str()),
              0);
    UtilsStrCopyW(s->m_szDataPath, u"Data/");
    // An arbitrary marker that TearDown looks for again, to show that loading left the error
    // number alone.
    s->m_nLastError = 0x1234;
    // Starts the error text empty, so that an empty lastError in a table means nothing was
    // written.
    s->m_szLastError[0] = 0;
    std::error_code error;
    // Done after SetParameters, so that lines logged during set-up do not count towards a case.
    // The error_code overload keeps a file that does not exist from throwing.
    std::filesystem::remove(folder.Path("auto.log"), error);
  }
  // The marker is read through s before the world is released. The table loops call this as well,
  // so the check covers each row and not just the last one.
  void TearDown() override {
    EXPECT_EQ(s->m_nLastError, 0x1234u);  // only the text changes
    world.Release();
  }

  // The result of the read is ignored: a log that was never created is to compare equal to "",
  // like an empty one.
  std::string Log() {
    Bytes data;
    ReadFileBytes(folder.Path("auto.log"), &data);
    return std::string(data.begin(), data.end());
  }

  // Declared first and so destroyed last, after the world that was given paths inside it.
  TestFolder folder;
  CWorld world;
  CSharedInfos* s = nullptr;
  // The world is given the bare pointer. SetUp replaces this object only after TearDown has
  // released the world that was using it.
  std::unique_ptr<CUtilsParametersStatic> params;
  std::u16string logPath;
};

struct Case {
  u8 mode;
  const char* name;  // texture name, or the parameter key of the object function
  bool objectFails;
  i32 result;
  // Empty when the loader must stop, or do nothing, before it reaches the object.
  std::vector<std::string> calls;
  std::string logLine;    // empty: nothing written
  std::string lastError;  // empty: untouched
};

// Modes 0 and 3 return 0 without a call, so the mode is matched as a whole value: 3 does not mean
// 1 and 2 together. For an unknown name, modes 1 and 2 fail before the object is reached. In mode
// 4 the recorder alone decides the result, as no Data/tex.png is ever created.
TEST_F(AutoLoadTest, TextureByMode) {
  const Case cases[] = {
      {1, "tex.png", false, 0, {"make tex.png T"}, "", ""},
      {2, "tex.png", false, 0, {"packer tex.png"}, "", ""},
      {4, "tex.png", false, 0, {"file Data/tex.png"}, "", ""},
      {0, "tex.png", false, 0, {}, "", ""},
      {3, "tex.png", false, 0, {}, "", ""},
      {1, "none.png", false, ERR_FAILED, {},
       "# AutoLoadTexture::MakeTextureFromAddress failed! (\"none.png\")\n", "Missing file: none.png"},
      {2, "none.png", false, ERR_FAILED, {},
       "# AutoLoadTexture::LoadTextureFromPacker failed! (\"none.png\")\n", "Missing file: none.png"},
      {1, "tex.png", true, ERR_FAILED, {"make tex.png T"},
       "# AutoLoadTexture::MakeTextureFromAddress failed! (\"tex.png\")\n", "Missing file: tex.png"},
      {2, "tex.png", true, ERR_FAILED, {"packer tex.png"},
       "# AutoLoadTexture::LoadTextureFromPacker failed! (\"tex.png\")\n", "Missing file: tex.png"},
      // The full path is logged, the bare name kept for the player.
      {4, "tex.png", true, ERR_FAILED, {"file Data/tex.png"},
       "# AutoLoadTexture::LoadTextureFromFile failed! (\"Data/tex.png\")\n", "Missing file: tex.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.name + (c.objectFails ? " failing" : ""));
    // The framework has already run SetUp once and will run TearDown after the body, so calling
    // them in this order keeps the pairs matched while each row gets a fresh world, log and error
    // text.
    TearDown();
    SetUp();
    Reached reached;
    reached.fails = c.objectFails;
    // Lives for one pass of the loop, so it is gone before the next TearDown releases the world
    // behind s. It refers to reached, which is declared earlier and so outlives it.
    RecordingTexture texture(s, reached);
    const std::u16string name = UtilsUtf8ToUtf16(c.name);
    EXPECT_EQ(AutoLoadTexture(c.mode, &texture, name.c_str(), s), c.result);
    EXPECT_EQ(reached.calls, c.calls);
    // The whole log is compared, so an extra line fails the case as surely as a wrong one.
    EXPECT_EQ(Log(), c.logLine);
    EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), c.lastError);
  }
}

// For a failed file, this function keeps the full path in the error text, "Data/obj.png", where
// AutoLoadTexture keeps the bare name. NOKEY in mode 4 succeeds because the path goes to the
// object without a check that the file exists.
TEST_F(AutoLoadTest, ObjectTextureByMode) {
  const Case cases[] = {
      {1, "KEY", false, 0, {"make 10000001 82 3 1 obj.png O"}, "", ""},
      {2, "KEY", false, 0, {"packer 10000001 82 3 1 obj.png"}, "", ""},
      {4, "KEY", false, 0, {"file 10000001 82 3 1 Data/obj.png"}, "", ""},
      {0, "KEY", false, 0, {}, "", ""},
      {3, "KEY", false, 0, {}, "", ""},
      // A missing key names a file like the default, which is the key itself here.
      {1, "NOKEY", false, ERR_FAILED, {},
       "# AutoLoad3DObjectOneTextureFromParam::MakeOneTextureFromAddress failed! (\"NOKEY\")\n",
       "Missing file: NOKEY"},
      {2, "NOKEY", false, ERR_FAILED, {},
       "# AutoLoad3DObjectOneTextureFromParam::LoadOneTextureFromPacker failed! (\"NOKEY\")\n",
       "Missing file: NOKEY"},
      {4, "NOKEY", false, 0, {"file 10000001 82 3 1 Data/NOKEY"}, "", ""},
      {4, "KEY", true, ERR_FAILED, {"file 10000001 82 3 1 Data/obj.png"},
       "# AutoLoad3DObjectOneTextureFromParam::LoadOneTextureFromFile failed! (\"Data/obj.png\")\n",
       "Missing file: Data/obj.png"},
      {2, "KEY", true, ERR_FAILED, {"packer 10000001 82 3 1 obj.png"},
       "# AutoLoad3DObjectOneTextureFromParam::LoadOneTextureFromPacker failed! (\"obj.png\")\n",
       "Missing file: obj.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.name + (c.objectFails ? " failing" : ""));
    TearDown();
    SetUp();
    Reached reached;
    reached.fails = c.objectFails;
    RecordingObject object(s, reached);
    const std::u16string key = UtilsUtf8ToUtf16(c.name);
    // The key is passed twice, as key and as default, so an absent key yields its own name as the
    // file name.
    EXPECT_EQ(AutoLoad3DObjectOneTextureFromParam(c.mode, &object, 0x10000001, 82, 3, 1, u"TEX", key.c_str(),
                                                  key.c_str(), params.get(), s),
              c.result);
    EXPECT_EQ(reached.calls, c.calls);
    EXPECT_EQ(Log(), c.logLine);
    EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), c.lastError);
  }
}

// One texture for all the entries: failures leave the error text but write no log line; without
// a parameter set the default names the file.
TEST_F(AutoLoadTest, ObjectTextureForAllEntries) {
  // Has no log column, because each row expects an empty log. Mode 5 shows again that modes are
  // not combined as bits: it loads nothing and returns 0.
  struct AllCase {
    u8 mode;
    const char* key;
    bool withParams, objectFails;
    i32 result;
    std::vector<std::string> calls;
    std::string lastError;
  } cases[] = {
      {1, "KEY", true, false, 0, {"make 1 82 all 0 obj.png O"}, ""},
      {2, "KEY", true, false, 0, {"packer 1 82 all 0 obj.png"}, ""},
      {4, "KEY", true, false, 0, {"file 1 82 all 0 Data/obj.png"}, ""},
      {5, "KEY", true, false, 0, {}, ""},
      {2, "NOKEY", true, false, ERR_FAILED, {}, "Missing file: tex.none"},
      {2, "KEY", true, true, ERR_FAILED, {"packer 1 82 all 0 obj.png"}, "Missing file: obj.png"},
      {2, "KEY", false, false, 0, {"packer 1 82 all 0 tex.png"}, ""},
      {4, "KEY", false, false, 0, {"file 1 82 all 0 Data/tex.png"}, ""},
  };
  for (const AllCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.key + (c.withParams ? "" : " no parameters"));
    TearDown();
    SetUp();
    Reached reached;
    reached.fails = c.objectFails;
    RecordingObject object(s, reached);
    const std::u16string key = UtilsUtf8ToUtf16(c.key);
    // With parameters the default is a name that neither the blocks nor the pack hold, so falling
    // back to it shows up as a failure. Without them it is tex.png, which must load.
    const wchar* def = c.withParams ? u"tex.none" : u"tex.png";
    EXPECT_EQ(AutoLoad3DObjectTextureFromParam(c.mode, &object, 1, 82, 0, u"TEX", key.c_str(), def,
                                               c.withParams ? params.get() : nullptr, s),
              c.result);
    EXPECT_EQ(reached.calls, c.calls);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), c.lastError);
  }
}

// Both routes are tried, a long value read from a parameter and a long name passed directly. Mode
// 4 tells the most: a name that exists nowhere would still reach the object there, so only its
// length explains the refusal.
TEST_F(AutoLoadTest, NamesLongerThanTheirBufferAreRefused) {
  Reached reached;
  RecordingObject object(s, reached);
  for (u8 mode : {1, 2, 4}) {
    EXPECT_EQ(AutoLoad3DObjectOneTextureFromParam(mode, &object, 0, 0, 0, 0, u"TEX", u"LONG", u"", params.get(), s),
              ERR_FAILED);
  }
  RecordingTexture texture(s, reached);
  const std::u16string longName(300, u'y');
  for (u8 mode : {1, 2, 4}) EXPECT_EQ(AutoLoadTexture(mode, &texture, longName.c_str(), s), ERR_FAILED);
  // One check covers all six calls above, since they share the same record.
  EXPECT_TRUE(reached.calls.empty());
}

// A texture and a shader named by a parameter (or its default), from each source; failures
// leave the error text and write nothing.
TEST_F(AutoLoadTest, TextureAndShaderFromParamByMode) {
  // ABSENT has no entry in the section, so the default tex.png is loaded. In the LONG row the
  // prefix "Missing file: " takes 14 characters, so cutting at 259 leaves 245 of the 300 x's.
  const Case cases[] = {
      {1, "KEY", false, 0, {"make obj.png O"}, "", ""},
      {2, "KEY", false, 0, {"packer obj.png"}, "", ""},
      {4, "KEY", false, 0, {"file Data/obj.png"}, "", ""},
      {2, "ABSENT", false, 0, {"packer tex.png"}, "", ""},
      {0, "KEY", false, 0, {}, "", ""},
      {2, "KEY", true, ERR_FAILED, {"packer obj.png"}, "", "Missing file: obj.png"},
      {4, "KEY", true, ERR_FAILED, {"file Data/obj.png"}, "", "Missing file: Data/obj.png"},
      // A value longer than a name is refused; the error text keeps what its buffer holds.
      {1, "LONG", false, ERR_FAILED, {}, "", ("Missing file: " + std::string(300, 'x')).substr(0, 259)},
  };
  // The same rows run for both kinds, so texture and shader loading must agree in result, calls
  // and error text.
  for (bool shader : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shader ? "shader " : "texture ") + std::to_string(c.mode) + " " + c.name +
                   (c.objectFails ? " failing" : ""));
      TearDown();
      SetUp();
      Reached reached;
      reached.fails = c.objectFails;
      const std::u16string key = UtilsUtf8ToUtf16(c.name);
      if (shader) {
        RecordingShader loaded(s, reached);
        EXPECT_EQ(AutoLoadShaderFromParam(c.mode, &loaded, u"TEX", key.c_str(), u"tex.png", params.get(), s), c.result);
      } else {
        RecordingTexture loaded(s, reached);
        EXPECT_EQ(AutoLoadTextureFromParam(c.mode, &loaded, u"TEX", key.c_str(), u"tex.png", params.get(), s), c.result);
      }
      EXPECT_EQ(reached.calls, c.calls);
      EXPECT_EQ(Log(), c.logLine);
      EXPECT_EQ(UtilsUtf16ToUtf8(s->m_szLastError), c.lastError);
    }
  }
}

}  // namespace
