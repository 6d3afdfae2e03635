/*
 * Runs the seekdata commands through Seekdata() on files in a test folder and checks the exit
 * status, the text on both outputs and the files left behind. Across these tests status 0 means
 * done, 1 means the command line was well formed but its input was refused, and 2 means the
 * command line itself was wrong and was answered with the usage text. Test data is either written
 * by one command and read back by another reader, or built byte by byte and handed to CheckFile,
 * whose line for the file is compared in full. The offsets that get damaged and the sizes that are
 * expected follow from the layouts built here, so a change to a layout changes both.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "OrvaneUtils/UtilsParameters.h"
#include "SeekData/Check.h"
#include "SeekData/ChunkWriter.h"
#include "SeekData/Commands.h"
#include "SeekData/PackerWriter.h"
#include "SeekData/ParamsWriter.h"
#include "tools/SeekdataRun.h"
#include "tools/TestFolder.h"

namespace {

// GoogleTest builds a new fixture object for each test, so tests do not share m_folder. The fatal
// assertion in SetUp keeps the test body from running when the folder is not valid.
class SeekdataCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_folder.IsValid()); }
  TestFolder m_folder;
};

// The files are written in a different order from the one the listing must show, so the listing
// has to come out sorted by name. The empty a.txt has to survive as an entry of size 0, and a file
// in a subfolder keeps its path with a forward slash.
TEST_F(SeekdataCommand, PackListUnpack) {
  m_folder.Write("in/b.txt", BytesOf("bee"));
  m_folder.Write("in/sounds/null.wav", BytesOf("RIFF"));
  m_folder.Write("in/a.txt", {});
  ASSERT_EQ(Seekdata({"pack", m_folder.Path("in"), m_folder.Path("data.pak")}).status, 0);

  const CommandRun list = Seekdata({"list", m_folder.Path("data.pak")});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "a.txt\t0\nb.txt\t3\nsounds/null.wav\t4\n");

  ASSERT_EQ(Seekdata({"unpack", m_folder.Path("data.pak"), m_folder.Path("out")}).status, 0);
  // Nothing here creates "out" or "out/sounds", so unpack must make both for these reads to
  // succeed.
  for (const char* name : {"a.txt", "b.txt", "sounds/null.wav"}) {
    Bytes original, unpacked;
    ASSERT_TRUE(ReadFileBytes(m_folder.Path(std::string("in/") + name), &original));
    ASSERT_TRUE(ReadFileBytes(m_folder.Path(std::string("out/") + name), &unpacked));
    EXPECT_EQ(unpacked, original) << name;
  }
}

// The acceptable entry comes first on purpose: an unpacker that checked each name just before
// writing it would already have written good.txt when it met the second name.
TEST_F(SeekdataCommand, UnpackChecksEveryNameBeforeWritingAny) {
  struct Case {
    const char* name;  // of the second entry; the first is "good.txt"
    const char* error;
  };
  // The names climb out of the target, start at the root, hold an empty part or hold a backslash.
  // The last one is a proper name that only clashes with the first entry, so its error names the
  // entry instead.
  const Case cases[] = {
      {"../evil.txt", "not a safe relative path"}, {"/abs.txt", "not a safe relative path"},
      {"a/../../evil.txt", "not a safe relative path"}, {"a//b", "not a safe relative path"},
      {"a\\b", "not a safe relative path"}, {"good.txt", "good.txt: duplicate entry name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes pak;
    // The packer is put together piece by piece: the count of 2, then exactly two entries. The
    // count has to match the entries appended after it.
    AppendPackerCount(pak, 2);
    AppendPackerEntry(pak, "good.txt", BytesOf("x"));
    AppendPackerEntry(pak, c.name, BytesOf("y"));
    m_folder.Write("evil.pak", pak);
    // The target lies two levels down so that a name that climbs still lands inside the test
    // folder. From out/inner both "../evil.txt" and "a/../../evil.txt" lead to out/evil.txt, which
    // is looked for after the loop.
    const CommandRun run = Seekdata({"unpack", m_folder.Path("evil.pak"), m_folder.Path("out/inner")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("out/inner/good.txt")));
  }
  EXPECT_FALSE(std::filesystem::exists(m_folder.Path("out/evil.txt")));
  EXPECT_FALSE(std::filesystem::exists(m_folder.Path("evil.txt")));
}

TEST_F(SeekdataCommand, UnpackNeverWritesThroughASymbolicLink) {
  m_folder.Write("outside/kept.txt", BytesOf("kept"));
  std::filesystem::create_directories(m_folder.Path("out"));
  std::filesystem::create_directory_symlink(m_folder.Path("outside"), m_folder.Path("out/link"));
  std::filesystem::create_symlink(m_folder.Path("outside/kept.txt"), m_folder.Path("out/file.txt"));
  // The three names cover a new file below a linked folder, an existing file below a linked
  // folder, and an entry whose own path is a link to a file.
  for (const char* name : {"link/new.txt", "link/kept.txt", "file.txt"}) {
    SCOPED_TRACE(name);
    Bytes pak;
    ASSERT_TRUE(BuildPacker({{name, BytesOf("evil")}}, &pak));
    m_folder.Write("links.pak", pak);
    EXPECT_EQ(Seekdata({"unpack", m_folder.Path("links.pak"), m_folder.Path("out")}).status, 1);
  }
  // A status of 1 alone would not show that the write was stopped in time, so the linked folder is
  // read as well: the old file must be unchanged and the new one absent.
  Bytes kept;
  ASSERT_TRUE(ReadFileBytes(m_folder.Path("outside/kept.txt"), &kept));
  EXPECT_EQ(kept, BytesOf("kept"));
  EXPECT_FALSE(std::filesystem::exists(m_folder.Path("outside/new.txt")));
}

TEST_F(SeekdataCommand, PackOfAnEmptyFolderWarnsAndGivesACountOnlyPacker) {
  std::filesystem::create_directories(m_folder.Path("empty"));
  const CommandRun run = Seekdata({"pack", m_folder.Path("empty"), m_folder.Path("empty.pak")});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("warning"), std::string::npos);
  // CheckFile gives its verdict in ok, apart from the line it returns. The line tells of the limit
  // on such a packer, yet the verdict stays good, as the warning of pack goes with status 0.
  bool ok = false;
  EXPECT_EQ(CheckFile(m_folder.Path("empty.pak"), &ok),
            m_folder.Path("empty.pak") + ": packer: 0 entries (the count entry only): can be scanned, not indexed");
  EXPECT_TRUE(ok);
}

TEST_F(SeekdataCommand, ParamsAreScrambledForTheGame) {
  m_folder.Write("app.ini", BytesOf("[PATH]\nAPP_NAME=Seekwell\n"));
  ASSERT_EQ(Seekdata({"params", m_folder.Path("app.ini"), m_folder.Path("app.params")}).status, 0);
  // The file is opened with the parameter class and its key rather than with another seekdata
  // command, so the writer is held to what that reader accepts.
  CUtilsParametersFile set(m_folder.WidePath("app.params").c_str(), UTILS_PARAM_KEY);
  EXPECT_TRUE(set.IsScrambled());
  wchar name[32];
  // The buffer is uninitialised until the call succeeds, so this has to be a fatal assertion: the
  // next line must not read the buffer after a failure.
  ASSERT_EQ(set.GetString(u"PATH", u"APP_NAME", u"", name, 32), 0);
  EXPECT_EQ(std::u16string(name), u"Seekwell");
}

TEST_F(SeekdataCommand, CheckReadsEachFileWithItsReader) {
  Bytes pak;
  ASSERT_TRUE(BuildPacker({{"x", BytesOf("12")}, {"y", BytesOf("345")}}, &pak));
  // One byte less cuts into "345", the data of the second entry. The first entry still reads
  // whole, hence the expected "failed after 1 entries".
  Bytes truncated = pak;
  truncated.resize(pak.size() - 1);
  Bytes profile =
      BuildChunkFile({ChunkNode{10001, BytesOf("abcd"), {ChunkNode{10002, {}, {}}}}, ChunkNode{10003, {}, {}}});
  // The first top-level chunk takes 44 bytes: 20 of its own, 4 of data and 20 for its child.
  // Offset 12 falls inside it, so the damage is reported at byte 0 with no good chunk before it.
  Bytes damaged = profile;
  PokeU32(damaged, 12, 9999);
  // A fade state of one fade-out (object 0, item 1, 2 s) and no waiting script, and the same
  // with an ease kind that does not exist.
  const Bytes fade = {1, 0, 0, 0, 1, 0, 0, 0,              // one fade in one slot
                      1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,  // kind 1, object 0, item 1
                      0, 0, 0, 0, 0x3F, 0,                 // not done, speed 0.5, fade out
                      0, 0, 0, 0};                         // no waiting script
  // Offset 8 is the low byte of the kind, after the two count words, so the kind becomes 9. The
  // state is 30 bytes long; with 20 for each of the two chunks that gives the 70 bytes expected
  // below.
  Bytes unknownFade = fade;
  unknownFade[8] = 9;
  const Bytes fadeProfile = BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{130000, fade, {}}}}});
  const Bytes badFadeProfile = BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{130000, unknownFade, {}}}}});
  // The motion managers and one script wait of 30 s (mode 1, object 0, call record 4), and the
  // same wait with a mode that does not exist.
  const Bytes timer = {1, 0, 0, 0, 0, 0, 0xF0, 0x41, 1, 0, 0, 0, 0, 0, 0, 0,
                       4, 0, 0, 0, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0};
  // The mode follows the count and the time, 4 bytes each, so offset 8 is its low byte and the
  // mode turns from 1 into 4. The time is the little-endian float 0x41F00000, which is 30.
  Bytes badTimer = timer;
  badTimer[8] = 4;
  const Bytes noMotion = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Four states share one parent, and their summaries must come out in chunk order. The size is 5
  // chunks of 20 bytes plus 4, 12, 12 and 32 bytes of data, 160 in all.
  const Bytes motionProfile = BuildChunkFile({ChunkNode{10001, {},
                                                        {ChunkNode{90000, {0, 0, 0, 0}, {}},
                                                         ChunkNode{100000, noMotion, {}},
                                                         ChunkNode{110000, noMotion, {}},
                                                         ChunkNode{120000, timer, {}}}}});
  const Bytes badTimerProfile = BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{120000, badTimer, {}}}}});
  // A drop state of one rule (object 0, item 0, no target, no function) and no waiting script,
  // and the same with the rule at a position that is not its own.
  const Bytes drop = {1, 0, 0, 0, 1,                                                  // one record, live
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // rule 0 of item 0
                      0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};  // no target, no function
  // The rule starts after the count word and the live byte, so offset 5 is the low byte of its
  // first word. Rule 0 now claims position 3 although it is the first in the state.
  Bytes misplacedDrop = drop;
  misplacedDrop[5] = 3;
  const Bytes dropProfile = BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{150000, drop, {}}}}});
  const Bytes badDropProfile = BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{150000, misplacedDrop, {}}}}});
  // A surround state of one object declaring "a.wav", and the same naming a sound past the table.
  const Bytes surround = {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // one object, sound 0, no ambient
                          1, 0, 0, 0, 6, 0, 0, 0, 1,                        // one sound: its name record
                          static_cast<u8>(~'a'), static_cast<u8>(~'.'), static_cast<u8>(~'w'), static_cast<u8>(~'a'),
                          static_cast<u8>(~'v'), 0, 1, 0, 0, 0, 0, 0};  // uses 1, keep 0, loop 0
  // Offset 9 is the object's sound index, after the object count, one byte and the object's count
  // of sounds. The state's table holds one sound, so 0 is the only index it can name.
  Bytes strayIndex = surround;
  strayIndex[9] = 1;
  const Bytes surroundProfile = BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{180000, surround, {}}}}});
  const Bytes badSurroundProfile = BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{180000, strayIndex, {}}}}});

  // A tutorial state with no step in hand (three texts without lines, an empty step, no
  // waiting script), and the same with a bubble state past the last.
  Bytes tuto = {0, 4, 0, 0, 0, 0, 0, 0, 0};
  // Each text is three words and a byte, 13 bytes. With the 9 bytes before and the 45 after, the
  // state has 93 bytes, and two chunks of 20 bring the file to the 133 expected below.
  for (u32 text = 0; text < 3; ++text) {
    for (u32 word : {1u, 0u, 0xFFFFFFFFu}) AppendU32(tuto, word);
    AppendU8(tuto, 0);
  }
  for (u32 word : {0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) AppendU32(tuto, word);
  AppendU8(tuto, 0);
  AppendU32(tuto, 0);
  // The bubble state is the word that starts at offset 1, after the single byte at the front.
  // Setting its low byte turns 4 into 9.
  Bytes lostBubble = tuto;
  lostBubble[1] = 9;
  const Bytes tutoProfile = BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{210000, tuto, {}}}}});
  const Bytes badTutoProfile = BuildChunkFile({ChunkNode{10001, {}, {ChunkNode{210000, lostBubble, {}}}}});

  // A profile's header as the game writes it: 10001, 10003, 10005 and 10002.
  auto words = [](std::initializer_list<u32> list) {
    Bytes b;
    // Words are stored low byte first: 200 becomes C8 00 00 00. That is why writing 199 to the
    // first byte of the header below changes the whole format word to 199.
    for (u32 w : list)
      for (u32 k = 0; k < 4; ++k) b.push_back(static_cast<u8>(w >> (8 * k)));
    return b;
  };
  Bytes header = words({200, 243, 0x00030034, 478, 42});
  header.push_back(1);
  header.push_back(2);
  Bytes oldHeader = header;
  oldHeader[0] = 199;
  // A string record is a count of characters with the terminator, a byte with the size of a
  // character, then the characters. "SIG" counts 4 and is stored plain, one byte each.
  Bytes signature = words({4});
  for (char c : {'\1', 'S', 'I', 'G', '\0'}) signature.push_back(static_cast<u8>(c));
  // The name uses two bytes for each character, and its characters are stored complemented: 'A'
  // (0x0041) becomes BE FF. The terminator stays a plain zero, so it must not go through the loop.
  Bytes name = words({4});
  name.push_back(2);
  for (char c : {'A', 'n', 'n'}) {
    name.push_back(static_cast<u8>(~c));
    name.push_back(0xFF);
  }
  name.push_back(0);
  name.push_back(0);
  Bytes playing = {1};
  for (u8 b : words({2, 0})) playing.push_back(b);
  // The data is 22, 9, 13, 20 and 9 bytes, 73 together; five chunks of 20 bytes on top make the
  // 173 bytes of the expected line. The chunks stand side by side, so the depth is 1.
  const Bytes savedProfile = BuildChunkFile({ChunkNode{10001, header, {}}, ChunkNode{10003, signature, {}},
                                             ChunkNode{10005, name, {}}, ChunkNode{10002, words({1, 0, 1, 0, 100}), {}},
                                             ChunkNode{10006, playing, {}}});
  const Bytes oldProfile = BuildChunkFile({ChunkNode{10001, oldHeader, {}}, ChunkNode{10002, words({1, 0, 1, 0, 100}), {}}});
  // What the game's own reader refuses although every chunk reads: a platform record whose
  // character size byte is flipped, and the place to resume before the header.
  Bytes platform = words({6});
  // The size byte for one-byte characters is 1, as in the signature above; 0xFE is its complement.
  // The chunk around it is still well formed, so only a reader of the record itself can refuse it.
  platform.push_back(0xFE);
  for (char c : {'W', 'I', 'N', '3', '2', '\0'}) platform.push_back(static_cast<u8>(c));
  const Bytes flippedProfile = BuildChunkFile({ChunkNode{10001, header, {}}, ChunkNode{10003, signature, {}},
                                               ChunkNode{10004, platform, {}}, ChunkNode{10002, words({1, 0, 1, 0, 100}), {}}});
  const Bytes unorderedProfile = BuildChunkFile({ChunkNode{10002, words({1, 0, 1, 0, 100}), {}}, ChunkNode{10001, header, {}}});
  // A saved object "o" (type 513) of one item "a" at rest, with no lists, messages, effects or
  // steps, and the same with its end marker damaged.
  Bytes object;
  AppendU32(object, 513);
  AppendU32(object, 1);
  AppendStringRecordA(object, "o", true);
  // Remembers where the record after the name begins, so that the end marker can be found again
  // whatever the length of the name.
  const size_t record = object.size();
  for (u32 word : {0xFACEFEEDu, 1u}) AppendU32(object, word);
  AppendU8(object, 1);
  for (u32 word : {0x3F800000u, 0xFFFFFFFFu, 0xFFFFFFFFu}) AppendU32(object, word);
  AppendU8(object, 0);
  for (u32 word : {0x3F800000u, 0u, 0u, 0u, 0u, 0u, 0u, 0xFFFFFFFFu, 0u, 1u}) AppendU32(object, word);
  AppendU8(object, 0);
  AppendU32(object, 1);
  for (u32 i = 0; i < 5; ++i) AppendU8(object, 0);
  AppendU32(object, 0xCAFEBABE);
  // The item is its name record followed by 185 zero bytes. That is 192 bytes for "a": 4 for the
  // count, 1 for the character size, 2 for the letter and its terminator, then the zeros.
  Bytes item;
  AppendStringRecordA(item, "a", true);
  item.resize(item.size() + 185, 0);
  const std::vector<ChunkNode> objectChildren = {ChunkNode{20003, {0, 0, 0, 0}, {}},
                                                 ChunkNode{20004, Bytes(12, 0), {}},
                                                 ChunkNode{20005, {0, 0, 0, 0}, {}},
                                                 ChunkNode{20001, item, {ChunkNode{20002, {0}, {}}}}};
  const Bytes objectProfile = BuildChunkFile({ChunkNode{20000, object, objectChildren}});
  Bytes badMarker = object;
  // Counted from record, the fields take 8, 1, 12, 1, 40, 1, 4 and 5 bytes, 72 in all, so this
  // overwrites exactly the 0xCAFEBABE word. Adding or removing a field above moves the marker and
  // this offset with it.
  PokeU32(badMarker, record + 72, 0);
  const Bytes badObjectProfile = BuildChunkFile({ChunkNode{20000, badMarker, objectChildren}});

  struct Case {
    const char* file;
    Bytes bytes;
    bool ok;
    const char* line;  // what follows "path: "
  };
  // The reader is chosen by file name, not by content: the same profile bytes pass as
  // state_0.chunks and fail as profile_full_3.sav. For options, a country of 40 gives the default
  // 17, while a brightness of -1 is kept as its low byte, 255. The prefetch cases sit in
  // subfolders because the name itself must stay prefetch.params.
  const std::vector<Case> cases = {
      {"good.pak", pak, true, "packer: 2 entries, 5 data bytes, index ok"},
      {"bad.pak", truncated, false, "packer: error: malformed: the entry walk failed after 1 entries"},
      {"Seekwell.External.ini", ScrambleParameterText("[A]\nK=1\n[B]\n"), true,
       "parameters: 13 bytes of scrambled text, 2 sections, 1 keys"},
      {"options.sav", BytesOf("[OPTIONS]\nOPTIONS_VERSION = 20\n"), true,
       "options: fullscreen 1, country 17, profile 0, musics 100%, sounds 100%, brightness 127"},
      {"Sample.v3.options.sav", BytesOf("\xEF\xBB\xBF//\r\n[OPTIONS]\r\nENABLE_FULLSCREEN = 0\r\nCOUNTRY_INDEX = 40\r\n"
                                        "SOUNDS_VOLUME = 35\r\nBRIGHTNESS_VALUE = -1\r\n"),
       true, "options: fullscreen 0, country 17, profile 0, musics 100%, sounds 35%, brightness 255"},
      {"Other.v3.options.sav", BytesOf("ENABLE_FULLSCREEN = 0\n"), false,
       "options: error: no [OPTIONS] section: every option takes its default"},
      {"prefetch.params", Bytes{2, 1, 0, 1, 0, 0}, true, "prefetch: version 2: debug mode 1, web links 1, charset font 0"},
      {"old/prefetch.params", Bytes{1, 1, 0, 1, 0, 0}, false, "prefetch: error: version 1, the game reads version 2: ignored"},
      {"short/prefetch.params", Bytes{2, 1}, false, "prefetch: error: 2 bytes, the game reads 6: ignored"},
      {"other.params", ScrambleParameterText("[A]\nK=1\n", 0x01020304), false,
       "parameters: error: 9 bytes of scrambled text, 0 sections, 0 keys: no section line (not parameter text, or "
       "scrambled with another key)"},
      {"state_0.chunks", profile, true, "chunk tree: 2 top-level chunks, 3 chunks in all, depth 2, 64 bytes"},
      {"state_1.chunks", {}, true, "chunk tree: empty (no chunk)"},
      {"state_2.chunks", fadeProfile, true,
       "chunk tree: 1 top-level chunks, 2 chunks in all, depth 2, 70 bytes; fade state: 1 fades in 1 slots, 0 waiting "
       "scripts"},
      {"state_3.chunks", badFadeProfile, false, "chunk tree: error: damaged fade state (chunk 130000)"},
      {"state_4.chunks", motionProfile, true,
       "chunk tree: 1 top-level chunks, 5 chunks in all, depth 2, 160 bytes; rotation state: 0 waiting scripts; "
       "position state: 0 motions in 0 slots, 0 waiting scripts; scaling state: 0 motions in 0 slots, 0 waiting "
       "scripts; timer state: 1 timers"},
      {"state_5.chunks", badTimerProfile, false, "chunk tree: error: damaged timer state (chunk 120000)"},
      {"state_6.chunks", dropProfile, true,
       "chunk tree: 1 top-level chunks, 2 chunks in all, depth 2, 81 bytes; drop state: 1 rules in 1 records, 0 "
       "waiting scripts"},
      {"state_7.chunks", badDropProfile, false, "chunk tree: error: damaged drag and drop state (chunk 150000)"},
      {"state_8.chunks", surroundProfile, true,
       "chunk tree: 1 top-level chunks, 2 chunks in all, depth 2, 78 bytes; surround state: 4 sounds (with the "
       "click sounds of the settings), 1 objects with sounds, 0 ambient sounds"},
      {"state_9.chunks", badSurroundProfile, false,
       "chunk tree: error: damaged surround sound state (chunk 180000)"},
      {"state_12.chunks", tutoProfile, true,
       "chunk tree: 1 top-level chunks, 2 chunks in all, depth 2, 133 bytes; tutorial state: on, bubble state 4, no step, 0 "
       "waiting scripts"},
      {"state_13.chunks", badTutoProfile, false, "chunk tree: error: damaged tutorial state (chunk 210000)"},
      {"SIG.v3.profile_full_0.sav", savedProfile, true,
       "profile: profile \"Ann\" of \"SIG\", construction id 42, level 1 in chapter 0 (1 chapters), playing, 2 "
       "completed, 0 objects, 0 scripts; 5 top-level chunks, 5 chunks in all, depth 1, 173 bytes"},
      {"profile_full_1.sav", {}, true, "profile: empty (an empty slot)"},
      {"profile_full_2.sav", oldProfile, false, "profile: error: profile format 199 (word 243): the game reads only format 200"},
      {"profile_full_4.sav", flippedProfile, false,
       "profile: error: refused by the game's reader: chunk 10004: damaged platform record"},
      {"profile_full_5.sav", unorderedProfile, false,
       "profile: error: refused by the game's reader: chunk 10002: the place to resume comes before the header "
       "(chunk 10001)"},
      {"profile_full_3.sav", profile, false,
       "profile: error: no profile header (chunks 10001 and 10002): 2 top-level chunks, 3 chunks in all, depth 2, 64 bytes"},
      {"state_10.chunks", objectProfile, true,
       "chunk tree: 1 top-level chunks, 6 chunks in all, depth 3, 424 bytes; object states: 1 objects, 1 item "
       "records"},
      {"state_11.chunks", badObjectProfile, false,
       "chunk tree: error: damaged object state of \"o\" (type 513, chunk 20000): code 0x80000003"},
      {"broken.chunks", damaged, false, "chunk tree: error: damaged chunk at byte 0 (after 0 good top-level chunks)"},
      {"notes.txt", BytesOf("hello"), false, "unknown: error: no reader of the game takes this kind of file"},
  };
  std::vector<std::string> args = {"check"};
  std::string expected;
  // Each file is checked alone first, while its path and line are collected. The single command
  // run afterwards must then print the same lines in the order of its arguments.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = m_folder.Write(c.file, c.bytes);
    bool ok = false;
    EXPECT_EQ(CheckFile(path, &ok), path + ": " + c.line);
    EXPECT_EQ(ok, c.ok);
    args.push_back(path);
    expected += path + ": " + c.line + "\n";
  }
  const CommandRun all = Seekdata(args);
  // One bad file is enough for status 1, but it does not end the run: good files that follow bad
  // ones still have their lines in the output.
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.out, expected);

  // These two files were written by the loop above and are both good, so the status must go back
  // to 0.
  EXPECT_EQ(Seekdata({"check", m_folder.Path("good.pak"), m_folder.Path("options.sav")}).status, 0);
}

// The brightness has no argument, so the check shows its default of 127, and prefetch adds the
// version 2 that the reader asks for.
TEST_F(SeekdataCommand, WritesTheSettingsFilesTheGameReads) {
  const std::string options = m_folder.Path("Sample.v3.options.sav");
  const std::string prefetch = m_folder.Path("prefetch.params");
  EXPECT_EQ(Seekdata({"options", "0", "3", "1", "80", "60", options}).status, 0);
  EXPECT_EQ(Seekdata({"prefetch", "0", "1", "0", prefetch}).status, 0);
  const CommandRun run = Seekdata({"check", options, prefetch});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, options + ": options: fullscreen 0, country 3, profile 1, musics 80%, sounds 60%, brightness 127\n" +
                         prefetch + ": prefetch: version 2: debug mode 0, web links 1, charset font 0\n");
  // The number of arguments is right in both lines, so a bad value gives status 1 and not the
  // usage status 2. 256 is the first value that no longer fits in a byte.
  EXPECT_EQ(Seekdata({"options", "0", "3", "x", "80", "60", options}).status, 1);
  EXPECT_EQ(Seekdata({"prefetch", "0", "256", "0", prefetch}).status, 1);
}

// The kind is still named for a file that cannot be opened, since it comes from the extension. A
// FIFO gets the same answer as a missing file, and the test would hang if it were opened in the
// ordinary way.
TEST_F(SeekdataCommand, CheckFailsWhatItCannotOpen) {
  ASSERT_EQ(mkfifo(m_folder.Path("fifo.pak").c_str(), 0600), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"missing.pak", "packer"}, {"missing.ini", "parameters"}, {"missing.script", "script"},
      {"missing.png", "image"},  {"missing.xyz", "unknown"},     {"fifo.pak", "packer"},
  };
  for (const auto& [file, kind] : cases) {
    const CommandRun run = Seekdata({"check", m_folder.Path(file)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, m_folder.Path(file) + ": " + kind + ": error: cannot be opened\n");
  }
}

// A folder is read file by file in name order, its subfolders too; a file no reader takes is
// only listed, a damaged one fails the check.
TEST_F(SeekdataCommand, CheckWalksAFolder) {
  const std::string options = m_folder.Path("user/Sample.v3.options.sav");
  std::filesystem::create_directories(m_folder.Path("user/sub"));
  ASSERT_EQ(Seekdata({"options", "1", "0", "0", "100", "50", options}).status, 0);
  m_folder.Write("user/notes.txt", Bytes{'h', 'i'});
  CommandRun run = Seekdata({"check", m_folder.Path("user")});
  EXPECT_EQ(run.status, 0);
  // "Sample" comes before "notes" because names are compared by byte value, where capitals precede
  // small letters. The unknown file leaves the status at 0 here, whereas the same kind of file
  // named directly on the command line fails the check.
  EXPECT_EQ(run.out, options + ": options: fullscreen 1, country 0, profile 0, musics 100%, sounds 50%, brightness 127\n" +
                         m_folder.Path("user/notes.txt") + ": unknown: skipped\n");
  // Three bytes are too few even for a count word, so this file is damaged as a packer. It lies
  // one folder down, which shows that the walk reaches it and that its failure sets the status of
  // the whole run.
  m_folder.Write("user/sub/broken.pak", Bytes{1, 2, 3});
  run = Seekdata({"check", m_folder.Path("user")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(m_folder.Path("user/sub/broken.pak") + ": packer: error: "), std::string::npos) << run.out;
}

// A FIFO without a writer would block an ordinary open for ever: every command refuses it.
TEST_F(SeekdataCommand, CommandsRefuseAFifoWithoutWaiting) {
  ASSERT_EQ(mkfifo(m_folder.Path("fifo").c_str(), 0600), 0);
  const std::string fifo = m_folder.Path("fifo");
  // The first element spells out its type because the compiler cannot deduce one from nested
  // braces alone; the others follow it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", fifo}, {"unpack", fifo, m_folder.Path("out")},
        {"params", fifo, m_folder.Path("out.ini")}, {"script", fifo, m_folder.Path("out.bin")},
        {"strings", fifo, m_folder.Path("out.raw")}}) {
    EXPECT_EQ(Seekdata(args).status, 1) << args[0];
  }
}

// Sounds made by code, each read back by the game's WAV check; refused arguments write nothing.
TEST_F(SeekdataCommand, WavMakesSoundsTheCheckReads) {
  struct Case {
    std::vector<std::string> args;
    const char* line;  // what follows "path: ", or null for a refusal
  };
  // The sizes are the largest multiple of 8 bytes within seconds x 22050 x 2: 0.01 s gives 441 and
  // so 440, 0.25 s gives 11025 and so 11024, 1 s gives 44100 and so 44096. The refusals are a
  // length of 0, a level above 1, a frequency that is no number and an unknown kind.
  const std::vector<Case> cases = {
      {{"silence", "0.01", "440", "0"}, "sound: 1 channel(s), 22050 Hz, 16 bits, 440 bytes, 0.010 s"},
      {{"tone", "0.25", "180", "0.5"}, "sound: 1 channel(s), 22050 Hz, 16 bits, 11024 bytes, 0.250 s"},
      {{"tick", "1", "900", "0.3"}, "sound: 1 channel(s), 22050 Hz, 16 bits, 44096 bytes, 1.000 s"},
      {{"noise", "0", "440", "0.5"}, nullptr},
      {{"tone", "1", "440", "1.5"}, nullptr},
      {{"tone", "1", "x", "0.5"}, nullptr},
      {{"chirp", "1", "440", "0.5"}, nullptr},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string path = m_folder.Path("sound" + std::to_string(i) + ".wav");
    std::vector<std::string> args = {"wav"};
    args.insert(args.end(), cases[i].args.begin(), cases[i].args.end());
    args.push_back(path);
    const CommandRun run = Seekdata(args);
    SCOPED_TRACE(cases[i].args[0] + " " + cases[i].args[1]);
    // A refusal leaves no file to check, so the loop goes on to the next case here.
    if (!cases[i].line) {
      EXPECT_EQ(run.status, 1);
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    bool ok = false;
    EXPECT_EQ(CheckFile(path, &ok), path + ": " + cases[i].line);
    EXPECT_TRUE(ok);
  }
}

// Several commands in one start: each runs in turn; the first that fails ends the run with its
// status, the commands after it left undone; a wrong line runs none.
TEST_F(SeekdataCommand, EachRunsTheCommandsInTurnUpToTheFirstFailure) {
  const std::string a = m_folder.Path("a.png"), b = m_folder.Path("b.png"), c = m_folder.Path("c.png");
  EXPECT_EQ(Seekdata({"each", "--", "image", "4", "4", "ff0000", a, "--", "image", "2", "2", "00ff00", b}).status, 0);
  EXPECT_TRUE(std::filesystem::exists(a) && std::filesystem::exists(b));
  // The second command is valid and writes to the same path as the first, so the missing file
  // proves that it was not run after the failure.
  EXPECT_EQ(Seekdata({"each", "--", "image", "4", "4", "nocolor", c, "--", "image", "4", "4", "ff0000", c}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(c));
  // Several of these lines hold a complete image command next to the mistake, an empty command or
  // a nested "each". If commands ran before the whole line was checked, c.png would exist at the
  // end. The last line lacks only the output path.
  const std::vector<std::string> wrong[] = {{"each"},
                                             {"each", "image"},
                                             {"each", "--"},
                                             {"each", "--", "image", "4", "4", "ff0000", c, "--"},
                                             {"each", "--", "--", "image", "4", "4", "ff0000", c},
                                             {"each", "--", "each", "--", "image", "4", "4", "ff0000", c},
                                             {"each", "--", "image", "4", "4", "ff0000"}};
  for (const std::vector<std::string>& args : wrong) {
    const CommandRun run = Seekdata(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.err.find("usage: seekdata"), 0u) << ::testing::PrintToString(args);
  }
  EXPECT_FALSE(std::filesystem::exists(c)) << "a command ran before the lines were checked";
}

TEST_F(SeekdataCommand, UsageAskedForOrWrong) {
  // Help that was asked for, or no arguments at all, goes to the standard output with status 0.
  // Position 0 in the search means that the text starts with the usage line.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}, {"-h"}}) {
    const CommandRun run = Seekdata(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.find("usage: seekdata"), 0u);
    EXPECT_EQ(run.err, "");
  }
  // Wrong lines send the same text to the error output and leave the other empty, so a script that
  // reads the output does not take it for a result. "--help" counts as a request only when it
  // stands alone.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"pack", "only-one"}, {"check"}, {"frobnicate", "x"}, {"--help", "x"}}) {
    const CommandRun run = Seekdata(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.find("usage: seekdata"), 0u);
    EXPECT_EQ(run.out, "");
  }
  // These lines have the right form and fail only because their input does not exist, so they give
  // 1 and not 2.
  EXPECT_EQ(Seekdata({"pack", m_folder.Path("none"), m_folder.Path("x.pak")}).status, 1);
  EXPECT_EQ(Seekdata({"list", m_folder.Path("none.pak")}).status, 1);
}

}  // namespace
