#include "OrvaneUtils/UtilsStreamChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "SeekData/ChunkWriter.h"
#include "tools/TestFolder.h"

namespace {

constexpr u8 kGrowable = UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED;

Bytes Contents(const CUtilsStreamStatic& s) { return Bytes(s.GetBlock(), s.GetBlock() + s.GetSize()); }

std::string DataOf(CUtilsStreamChunk* chunk) {
  std::string data(chunk->GetDataLength(), '\0');
  if (!data.empty()) {
    EXPECT_TRUE(chunk->Read(data.data(), 1, static_cast<u32>(data.size())));
  }
  return data;
}

// Ids of a chunk's children, walked as the loaders walk them.
std::vector<u32> ChildIds(CUtilsStreamChunk* chunk) {
  std::vector<u32> ids;
  for (CUtilsStreamChunk* c = chunk->ReadFirstChild(); c; c = chunk->ReadNextChild()) ids.push_back(c->GetId());
  return ids;
}

// Reads every chunk of bytes into tree (over stream).
bool ReadAll(CUtilsStreamChunkTree& tree) {
  CUtilsStreamChunk* first = tree.ReadFirst();
  return first && tree.ReadChildren(first) == ERR_OK;
}

ChunkNode Node(u32 id, const std::string& data, std::vector<ChunkNode> children = {}) {
  return ChunkNode{id, BytesOf(data), std::move(children)};
}

// A file with the shapes that a loader must not lose: a childless top-level chunk first,
// a parent with three children, nesting four deep, and a top-level chunk after that.
Bytes ProfileLikeFile() {
  return BuildChunkFile({
      Node(10, "a"),
      Node(20, "parent", {Node(21, "x"), Node(22, "yy", {Node(220, "deep", {Node(2200, "deeper")})}), Node(23, "")}),
      Node(30, "last"),
  });
}

TEST(UtilsStreamChunk, LayoutOfParentWithTwoChildren) {
  CUtilsStreamStatic out(kGrowable, nullptr, 0, nullptr);
  CUtilsStreamChunkTree tree(&out, nullptr);
  CUtilsStreamChunk* parent = tree.CreateChunk(1, nullptr);
  ASSERT_NE(parent, nullptr);
  ASSERT_TRUE(parent->Write("PPPPPPPP", 1, 8));
  CUtilsStreamChunk* first = tree.CreateChunk(2, parent);
  CUtilsStreamChunk* second = tree.CreateChunk(3, parent);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->Write("aaaa", 4, 1));
  ASSERT_TRUE(second->Write("bbbb", 2, 2));
  ASSERT_TRUE(tree.Write());

  Bytes expected;
  for (u32 v : {0u, 0u, 1u, 76u, 8u}) AppendU32(expected, v);
  AppendBytes(expected, "PPPPPPPP", 8);
  for (u32 v : {28u, 0u, 2u, 24u, 4u}) AppendU32(expected, v);
  AppendBytes(expected, "aaaa", 4);
  for (u32 v : {52u, 0u, 3u, 24u, 4u}) AppendU32(expected, v);
  AppendBytes(expected, "bbbb", 4);
  EXPECT_EQ(Contents(out), expected);
  EXPECT_EQ(parent->GetTotalSize(), 76u);
  EXPECT_EQ(second->GetTopPosition(), parent->GetFilePosition());
  EXPECT_EQ(BuildChunkFile({Node(1, "PPPPPPPP", {Node(2, "aaaa"), Node(3, "bbbb")})}), expected);

  // A second top-level chunk is its own top; an empty chunk is a bare header.
  CUtilsStreamChunk* empty = tree.CreateChunk(9, nullptr);
  tree.CreateChunk(10, empty);
  CUtilsStreamStatic again(kGrowable, nullptr, 0, nullptr);
  CUtilsStreamChunkTree copy(&again, nullptr);
  CUtilsStreamChunk* bare = copy.CreateChunk(4, nullptr);
  ASSERT_TRUE(copy.Write());
  EXPECT_EQ(again.GetSize(), 20u);
  EXPECT_EQ(bare->GetTotalSize(), 20u);
  ASSERT_TRUE(out.Seek(0, 0));
  ASSERT_TRUE(tree.Write());
  const Bytes both = Contents(out);
  ASSERT_EQ(both.size(), 76u + 40u);
  EXPECT_EQ(PeekU32(both, 76 + 0), 76u);        // file position
  EXPECT_EQ(PeekU32(both, 76 + 4), 76u);        // its own top
  EXPECT_EQ(PeekU32(both, 96 + 4), 76u);        // the child's top
}

TEST(UtilsStreamChunk, ReadingLoadsEveryChunkAndWritesItBackUnchanged) {
  Bytes file = ProfileLikeFile();
  CUtilsStreamStatic in(UTILS_STREAM_READ, file.data(), static_cast<u32>(file.size()), nullptr);
  CUtilsStreamChunkTree tree(&in, nullptr);
  ASSERT_TRUE(ReadAll(tree));
  EXPECT_EQ(tree.GetChunkCount(), 3u);

  for (u32 id : {10u, 20u, 21u, 22u, 23u, 220u, 2200u, 30u}) EXPECT_NE(tree.FindChunk(id), nullptr) << id;
  EXPECT_EQ(tree.FindChunk(99), nullptr);
  CUtilsStreamChunk* parent = tree.FindChunk(20);
  EXPECT_EQ(ChildIds(parent), (std::vector<u32>{21, 22, 23}));
  EXPECT_EQ(ChildIds(parent), (std::vector<u32>{21, 22, 23}));  // a second walk gives the same
  EXPECT_EQ(ChildIds(tree.FindChunk(22)), std::vector<u32>{220});  // stops at its parent's end
  EXPECT_TRUE(ChildIds(tree.FindChunk(10)).empty());
  EXPECT_EQ(DataOf(parent), "parent");
  EXPECT_EQ(DataOf(tree.FindChunk(2200)), "deeper");
  EXPECT_EQ(parent->FindChild(2200)->GetParent()->GetId(), 220u);
  EXPECT_FALSE(parent->Write("x", 1, 1));  // read chunks are not written into until reopened

  CUtilsStreamStatic out(kGrowable, nullptr, 0, nullptr);
  for (CUtilsStreamChunk* top : {tree.FindChunk(10), tree.FindChunk(20), tree.FindChunk(30)}) {
    ASSERT_TRUE(top->WriteTo(&out, out.Tell()));
  }
  EXPECT_EQ(Contents(out), file);
}

TEST(UtilsStreamChunk, ReopenedChunkIsRewrittenAndTheRestKept) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  folder.Write("profile_full_0.sav", ProfileLikeFile());
  const std::u16string path = folder.WidePath("profile_full_0.sav");

  // Read everything, replace one chunk's contents, recreate the file and write it all back.
  CUtilsStreamFile stream(UTILS_STREAM_READ | UTILS_STREAM_WRITE, path.c_str());
  ASSERT_EQ(stream.Open(), ERR_OK);
  CUtilsStreamChunkTree tree(&stream, nullptr);
  ASSERT_TRUE(ReadAll(tree));
  CUtilsStreamChunk* changed = tree.FindChunk(22);
  ASSERT_EQ(changed->Close(), ERR_OK);
  ASSERT_EQ(changed->Open(UTILS_STREAM_READ | UTILS_STREAM_WRITE, nullptr), ERR_OK);
  ASSERT_TRUE(changed->WriteStringW(u"New name", true));
  ASSERT_EQ(stream.Recreate(), ERR_OK);
  ASSERT_TRUE(tree.Write());
  stream.Close();

  Bytes name;
  AppendStringRecordW(name, u"New name", true);
  const Bytes expected = BuildChunkFile({
      Node(10, "a"),
      Node(20, "parent", {Node(21, "x"), ChunkNode{22, name, {}}, Node(23, "")}),
      Node(30, "last"),
  });
  Bytes written;
  ASSERT_TRUE(ReadFileBytes(folder.Path("profile_full_0.sav"), &written));
  EXPECT_EQ(written, expected);
}

TEST(UtilsStreamChunk, ChunksBuiltOverAWriteOnlyStream) {
  TestFolder folder;
  ASSERT_TRUE(folder.IsValid());
  const std::u16string path = folder.WidePath("built.chunks");
  {
    CUtilsStreamFile stream(UTILS_STREAM_WRITE, path.c_str());
    ASSERT_EQ(stream.Open(), ERR_OK);
    CUtilsStreamChunkTree tree(&stream, nullptr);
    CUtilsStreamChunk* profile = tree.CreateChunk(10001, nullptr);
    ASSERT_NE(profile, nullptr);
    const u32 version = 200;
    ASSERT_TRUE(profile->Write(&version, 4, 1));
    CUtilsStreamChunk* object = tree.CreateChunk(20000, nullptr);
    CUtilsStreamChunk* item = tree.CreateChunk(20001, object);
    ASSERT_TRUE(item->WriteStringA("key", true));
    ASSERT_TRUE(tree.Write());
  }
  CUtilsStreamFile stream(UTILS_STREAM_READ, path.c_str());
  ASSERT_EQ(stream.Open(), ERR_OK);
  CUtilsStreamChunkTree tree(&stream, nullptr);
  ASSERT_TRUE(ReadAll(tree));
  u32 version = 0;
  ASSERT_TRUE(tree.FindChunk(10001)->Read(&version, 4, 1));
  EXPECT_EQ(version, 200u);
  char* name = nullptr;
  ASSERT_TRUE(tree.FindChunk(20000)->ReadFirstChild()->ReadStringA(&name, true));
  EXPECT_STREQ(name, "key");
  UTILS_FREE(name);
}

TEST(UtilsStreamChunk, FindChunkReturnsTheFirstInDepthFirstOrder) {
  Bytes file = BuildChunkFile({Node(1, "", {Node(7, "inside")}), Node(7, "top")});
  CUtilsStreamStatic in(UTILS_STREAM_READ, file.data(), static_cast<u32>(file.size()), nullptr);
  CUtilsStreamChunkTree tree(&in, nullptr);
  ASSERT_TRUE(ReadAll(tree));
  EXPECT_EQ(DataOf(tree.FindChunk(7)), "inside");
}

TEST(UtilsStreamChunk, EmptyStreamHasNoChunkAndReadsWhole) {
  CUtilsStreamStatic in(UTILS_STREAM_READ | UTILS_STREAM_NO_BLOCK, nullptr, 0, nullptr);
  CUtilsStreamChunkTree tree(&in, nullptr);
  EXPECT_EQ(tree.ReadFirst(), nullptr);
  EXPECT_EQ(tree.ReadNext(), nullptr);
  EXPECT_EQ(tree.ReadChildren(tree.ReadFirst()), ERR_OK);  // an empty chunk file is valid
}

TEST(UtilsStreamChunk, DamagedFilesAreRefused) {
  const Bytes good = BuildChunkFile({Node(1, "data", {Node(2, "child", {Node(3, "x")}), Node(4, "y")})});
  // Offsets in `good`: top header 0, child 2 at 24, its child 3 at 49, child 4 at 70.
  struct Case {
    const char* name;
    size_t offset;  // a u32 to change, or the new size when value is ~0u
    u32 value;
  };
  const Case cases[] = {
      {"truncated header", 10, ~0u},
      {"truncated chunk", good.size() - 1, ~0u},
      {"total size below a header", 12, 19},
      {"total size beyond the file", 12, static_cast<u32>(good.size() + 1)},
      {"huge total size", 12, 0xFFFFFFF0u},
      {"data length beyond the chunk", 16, 0xFFFFFFF0u},
      {"wrong file position", 0, 4},
      {"child past its parent", 24 + 12, 100},
      {"child shorter than its place", 70 + 12, 20},
      {"grandchild out of place", 49 + 0, 50},
      {"wrong top position in a child", 49 + 4, 24},
      {"child data length beyond the child", 24 + 16, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = good;
    if (c.value == ~0u) {
      file.resize(c.offset);
    } else {
      PokeU32(file, c.offset, c.value);
    }
    CUtilsStreamStatic in(UTILS_STREAM_READ, file.data(), static_cast<u32>(file.size()), nullptr);
    CUtilsStreamChunkTree tree(&in, nullptr);
    EXPECT_EQ(tree.ReadFirst(), nullptr);
    EXPECT_EQ(tree.GetChunkCount(), 0u);
  }

  // A damaged second chunk stops the reading; the first one stays.
  Bytes two = good;
  Bytes tail = BuildChunkFile({Node(5, "second")});
  PokeU32(tail, 0, static_cast<u32>(good.size()));
  PokeU32(tail, 4, static_cast<u32>(good.size()));
  PokeU32(tail, 12, 500);
  two.insert(two.end(), tail.begin(), tail.end());
  CUtilsStreamStatic in(UTILS_STREAM_READ, two.data(), static_cast<u32>(two.size()), nullptr);
  CUtilsStreamChunkTree tree(&in, nullptr);
  CUtilsStreamChunk* first = tree.ReadFirst();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tree.ReadChildren(first), ERR_FAILED);
  EXPECT_NE(tree.FindChunk(3), nullptr);
  EXPECT_EQ(tree.FindChunk(5), nullptr);
}

// Every single-byte change of a file is either refused or read in a way that writes back the
// same bytes: a header the reader believes is one that says where it lies.
TEST(UtilsStreamChunk, EverySingleByteChangeIsHandled) {
  const Bytes good = ProfileLikeFile();
  for (size_t offset = 0; offset < good.size(); ++offset) {
    for (u8 value : {0x00, 0x13, 0xFF}) {
      Bytes file = good;
      file[offset] = value;
      CUtilsStreamStatic in(UTILS_STREAM_READ, file.data(), static_cast<u32>(file.size()), nullptr);
      CUtilsStreamChunkTree tree(&in, nullptr);
      if (!ReadAll(tree)) continue;
      CUtilsStreamStatic out(kGrowable, nullptr, 0, nullptr);
      CUtilsStreamChunkTree writer(&out, nullptr);
      for (CUtilsStreamChunk* c = tree.ReadFirst(); c; c = tree.ReadNext()) {
        ASSERT_TRUE(c->WriteTo(&out, out.Tell()));
      }
      EXPECT_EQ(Contents(out), file) << "byte " << offset << " = " << int(value);
    }
  }
}

// What a tree holds, written back from its top-level chunks in order (GetFirst, GetNext).
Bytes HeldChunks(const CUtilsStreamChunkTree& tree) {
  CUtilsStreamStatic out(kGrowable, nullptr, 0, nullptr);
  for (CUtilsStreamChunk* c = tree.GetFirst(); c; c = c->GetNext()) {
    if (!c->WriteTo(&out, out.Tell())) ADD_FAILURE() << "chunk " << c->GetId() << " not written";
  }
  return Contents(out);
}

// Reading in place takes the same chunks, with the same checks, as reading them one by one
// from a stream: for the file and for every single-byte change of it, both keep the same
// chunks and stop at the same byte.
TEST(UtilsStreamChunk, ReadingInPlaceKeepsWhatReadingFromAStreamKeeps) {
  const Bytes good = BuildChunkFile({Node(10, "a"), Node(20, "parent", {Node(21, "x"), Node(22, "yy", {Node(220, "d")})}),
                                     Node(30, "last")});
  for (size_t offset = 0; offset < good.size(); ++offset) {
    for (u8 value : {0x00, 0x13, 0xFF}) {
      Bytes file = good;
      file[offset] = value;
      CUtilsStreamStatic in(UTILS_STREAM_READ, file.data(), static_cast<u32>(file.size()), nullptr);
      CUtilsStreamChunkTree streamed(&in, nullptr);
      u32 end = 0;
      for (CUtilsStreamChunk* c = streamed.ReadFirst(); c; c = streamed.ReadNext())
        end = c->GetFilePosition() + c->GetTotalSize();
      CUtilsStreamChunkTree inPlace(nullptr, nullptr);
      EXPECT_EQ(inPlace.ReadInPlace(file.data(), static_cast<u32>(file.size())), end)
          << "byte " << offset << " = " << int(value);
      EXPECT_EQ(inPlace.GetChunkCount(), streamed.GetChunkCount());
      EXPECT_EQ(HeldChunks(inPlace), HeldChunks(streamed));
    }
  }
  // The chunks read in place read their data from the caller's bytes, walk and find as others.
  CUtilsStreamChunkTree tree(nullptr, nullptr);
  ASSERT_EQ(tree.ReadInPlace(good.data(), static_cast<u32>(good.size())), good.size());
  EXPECT_EQ(HeldChunks(tree), good);
  CUtilsStreamChunk* parent = tree.GetFirst()->GetNext();
  EXPECT_EQ(parent->GetChildCount(), 2u);
  EXPECT_EQ(ChildIds(parent), (std::vector<u32>{21, 22}));
  EXPECT_EQ(parent->ReadFirstChild()->GetNext()->GetId(), 22u);
  EXPECT_EQ(DataOf(tree.FindChunk(220)), "d");
  EXPECT_EQ(parent->GetNext()->GetNext(), nullptr);
  EXPECT_EQ(tree.ReadInPlace(nullptr, 0), 0u);
}

// A file read or built one top-level chunk at a time in the same tree (cleared in between)
// holds what the whole file holds: each part is checked against the file position it was read
// from, and parts written once they fill a block give the bytes of the tree written whole.
TEST(UtilsStreamChunk, AFileReadOrBuiltAPartAtATimeIsTheWholeFile) {
  const Bytes file = ProfileLikeFile();
  CUtilsStreamChunkTree tree(nullptr, nullptr);
  CUtilsStreamStatic parts(kGrowable, nullptr, 0, nullptr);
  for (u32 at = 0; at < file.size();) {
    const u32 size = UtilsChunkHeaderSize(file.data() + at);
    tree.Clear();
    ASSERT_EQ(tree.ReadInPlace(file.data() + at, size, at), size) << "the part at " << at;
    ASSERT_EQ(tree.GetChunkCount(), 1u);
    ASSERT_TRUE(tree.GetFirst()->WriteTo(&parts, parts.Tell()));
    // Its headers name its own place in the file: elsewhere it is refused.
    CUtilsStreamChunkTree elsewhere(nullptr, nullptr);
    EXPECT_EQ(elsewhere.ReadInPlace(file.data() + at, size, at + 4), 0u);
    at += size;
  }
  EXPECT_EQ(Contents(parts), file);

  for (const u32 block : {1u, 40u, 1000u}) {
    CUtilsStreamStatic out(kGrowable, nullptr, 0, nullptr);
    CUtilsStreamChunkTree built(&out, nullptr);
    CUtilsStreamChunk* first = built.CreateChunk(10, nullptr);
    ASSERT_TRUE(first && first->Write("a", 1, 1));
    ASSERT_TRUE(built.WriteWhenFilled(block));
    CUtilsStreamChunk* parent = built.CreateChunk(20, nullptr);
    ASSERT_TRUE(parent && parent->Write("parent", 1, 6));
    CUtilsStreamChunk* child = built.CreateChunk(21, parent);
    ASSERT_TRUE(child && child->Write("x", 1, 1));
    ASSERT_TRUE(built.WriteWhenFilled(block));
    CUtilsStreamChunk* last = built.CreateChunk(30, nullptr);
    ASSERT_TRUE(last && last->Write("last", 1, 4));
    ASSERT_TRUE(built.Write());
    EXPECT_EQ(Contents(out), BuildChunkFile({Node(10, "a"), Node(20, "parent", {Node(21, "x")}), Node(30, "last")}))
        << "blocks of " << block;
  }
}

// What a chunk and everything inside it hold, depth first: id, data, children in brackets;
// seen through the chunks made for the children, a walk over them, or a cursor.
std::string ByChunks(CUtilsStreamChunk* chunk) {
  std::string seen = std::to_string(chunk->GetId()) + ":" + DataOf(chunk) + "[";
  for (CUtilsStreamChunk* c = chunk->ReadFirstChild(); c; c = chunk->ReadNextChild()) seen += ByChunks(c);
  return seen + "]";
}
std::string ByWalk(CUtilsStreamChunk* chunk) {
  std::string seen = std::to_string(chunk->GetId()) + ":" + DataOf(chunk) + "[";
  CUtilsStreamChunkWalk children(chunk);
  while (CUtilsStreamChunk* c = children.Next()) seen += ByWalk(c);
  return seen + "]";
}
std::string ByCursor(CUtilsChunkCursor* chunk) {
  std::string data(chunk->GetDataLength(), '\0');
  EXPECT_TRUE(chunk->Read(data.data(), 1, static_cast<u32>(data.size())));
  EXPECT_FALSE(chunk->Read(data.data(), 1, 1));
  std::string seen = std::to_string(chunk->GetId()) + ":" + data + "[";
  for (CUtilsChunkCursor c; chunk->NextChild(&c);) seen += ByCursor(&c);
  return seen + "]";
}

// As ByCursor, but a lone childless child of id 2200 and six bytes (the one inside 220) is
// read at once, as a loader reads an item's small chunk.
std::string ByCursorLeaf(CUtilsChunkCursor* chunk) {
  std::string data(chunk->GetDataLength(), '\0');
  EXPECT_TRUE(chunk->Read(data.data(), 1, static_cast<u32>(data.size())));
  std::string seen = std::to_string(chunk->GetId()) + ":" + data + "[";
  if (const u8* leaf = chunk->OnlyLeafChild(2200, 6)) return seen + "2200:" + std::string(leaf, leaf + 6) + "[]]";
  for (CUtilsChunkCursor c; chunk->NextChild(&c);) seen += ByCursorLeaf(&c);
  return seen + "]";
}

// As ByCursor, but children are walked with NextChildWithLeaf: a child of id 220 whose one
// child is a childless 2200 of six bytes (the one inside 22) is checked with it at once, as a
// loader reads an item and its small chunk.
std::string ChildrenWithLeaf(CUtilsChunkCursor* children);
std::string ByCursorWithLeaf(CUtilsChunkCursor* chunk) {
  std::string data(chunk->GetDataLength(), '\0');
  EXPECT_TRUE(chunk->Read(data.data(), 1, static_cast<u32>(data.size())));
  return std::to_string(chunk->GetId()) + ":" + data + "[" + ChildrenWithLeaf(chunk) + "]";
}
std::string ChildrenWithLeaf(CUtilsChunkCursor* children) {
  std::string seen;
  const u8* leaf = nullptr;
  for (CUtilsChunkCursor c; children->NextChildWithLeaf(&c, 220, 2200, 6, &leaf);) {
    if (!leaf) {
      seen += ByCursorWithLeaf(&c);
      continue;
    }
    std::string data(c.GetDataLength(), '\0');
    EXPECT_TRUE(c.Read(data.data(), 1, static_cast<u32>(data.size())));
    CUtilsChunkCursor past;
    EXPECT_FALSE(c.NextChild(&past));  // its leaf was given already
    seen += "220:" + data + "[2200:" + std::string(leaf, leaf + 6) + "[]]";
  }
  return seen;
}

TEST(UtilsStreamChunk, WalksAndCursorsSeeWhatTheChunksHold) {
  const Bytes file = ProfileLikeFile();
  const std::string parent = "20:parent[21:x[]22:yy[220:deep[2200:deeper[]]]23:[]]";
  auto read = [&file](CUtilsStreamChunkTree& tree) {
    EXPECT_EQ(tree.ReadInPlace(file.data(), static_cast<u32>(file.size())), file.size());
    return tree.GetFirst()->GetNext();
  };
  CUtilsStreamChunkTree chunks(nullptr, nullptr), walked(nullptr, nullptr), cursors(nullptr, nullptr);
  EXPECT_EQ(ByChunks(read(chunks)), parent);
  EXPECT_EQ(ByWalk(read(walked)), parent);
  CUtilsStreamChunk* top = read(cursors);
  CUtilsChunkCursor children;
  ASSERT_TRUE(top->GetLoadedChildren(&children));
  std::string seen = "20:" + DataOf(top) + "[";
  for (CUtilsChunkCursor c; children.NextChild(&c);) seen += ByCursor(&c);
  EXPECT_EQ(seen + "]", parent);
  // Headers checked already (the whole chunk, read in place) are taken with their leaf too.
  CUtilsStreamChunkTree checked(nullptr, nullptr);
  ASSERT_TRUE(read(checked)->GetLoadedChildren(&children));
  EXPECT_EQ("20:parent[" + ChildrenWithLeaf(&children) + "]", parent);
  // A lone leaf is read at once only when it is the chunk's one child, of that id and length,
  // and no child was walked before.
  CUtilsStreamChunkTree leaves(nullptr, nullptr);
  CUtilsStreamChunk* leafTop = leaves.ReadForWalk(file.data() + UtilsChunkHeaderSize(file.data()),
                                                  UtilsChunkHeaderSize(file.data() + UtilsChunkHeaderSize(file.data())),
                                                  UtilsChunkHeaderSize(file.data()));
  ASSERT_NE(leafTop, nullptr);
  ASSERT_TRUE(leafTop->GetLoadedChildren(&children));
  EXPECT_EQ(children.OnlyLeafChild(21, 1), nullptr);  // the first of three
  CUtilsChunkCursor x, yy, deep;
  ASSERT_TRUE(children.NextChild(&x));
  ASSERT_TRUE(children.NextChild(&yy));
  EXPECT_EQ(yy.OnlyLeafChild(220, 4), nullptr);  // it has a child of its own
  ASSERT_TRUE(yy.NextChild(&deep));
  EXPECT_EQ(deep.OnlyLeafChild(2201, 6), nullptr);  // another id
  EXPECT_EQ(deep.OnlyLeafChild(2200, 5), nullptr);  // another length
  const u8* leaf = deep.OnlyLeafChild(2200, 6);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(std::string(leaf, leaf + 6), "deeper");
  EXPECT_EQ(deep.OnlyLeafChild(2200, 6), nullptr);  // walked past it
  CUtilsChunkCursor after;
  EXPECT_FALSE(deep.NextChild(&after));
  EXPECT_TRUE(leaves.FinishChecks());
  // A child and its lone leaf, checked at once only for that id, leaf id and length; any
  // other is given as NextChild gives it.
  const struct {
    u32 id, leafId, length;
    bool leaf;
  } shapes[] = {{220, 2200, 6, true}, {221, 2200, 6, false}, {220, 2201, 6, false}, {220, 2200, 5, false}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(::testing::Message() << shape.id << " " << shape.leafId << " " << shape.length);
    CUtilsStreamChunkTree tree(nullptr, nullptr);
    CUtilsStreamChunk* top2 = tree.ReadForWalk(file.data() + UtilsChunkHeaderSize(file.data()),
                                               UtilsChunkHeaderSize(file.data() + UtilsChunkHeaderSize(file.data())),
                                               UtilsChunkHeaderSize(file.data()));
    ASSERT_NE(top2, nullptr);
    CUtilsChunkCursor kids, c21, c22, c220;
    ASSERT_TRUE(top2->GetLoadedChildren(&kids));
    ASSERT_TRUE(kids.NextChild(&c21));
    ASSERT_TRUE(kids.NextChild(&c22));
    const u8* lone = reinterpret_cast<const u8*>(1);
    ASSERT_TRUE(c22.NextChildWithLeaf(&c220, shape.id, shape.leafId, shape.length, &lone));
    EXPECT_EQ(c220.GetId(), 220u);
    EXPECT_EQ(lone != nullptr, shape.leaf);
    if (lone) EXPECT_EQ(std::string(lone, lone + 6), "deeper");
    CUtilsChunkCursor inside;
    EXPECT_EQ(c220.NextChild(&inside), !shape.leaf);
    EXPECT_TRUE(tree.FinishChecks());
  }
  CUtilsChunkCursor none;
  ASSERT_TRUE(cursors.GetFirst()->GetLoadedChildren(&none));
  CUtilsChunkCursor child;
  EXPECT_FALSE(none.NextChild(&child));

  // Once made, or given a child of its own, a chunk's children are walked as its chunks.
  CUtilsStreamChunk* made = chunks.GetFirst()->GetNext();
  EXPECT_FALSE(made->GetLoadedChildren(&children));
  CUtilsStreamChunkWalk again(made);
  EXPECT_EQ(again.Next(), made->ReadFirstChild());
  CUtilsStreamChunk* changed = walked.GetFirst()->GetNext();
  ASSERT_NE(walked.CreateChunk(24, changed), nullptr);
  EXPECT_FALSE(changed->GetLoadedChildren(&children));
  EXPECT_EQ(ChildIds(changed), (std::vector<u32>{21, 22, 23, 24}));
  CUtilsStreamChunkWalk some(changed);
  std::vector<u32> ids;
  while (CUtilsStreamChunk* c = some.Next(22, 23)) ids.push_back(c->GetId());
  EXPECT_EQ(ids, (std::vector<u32>{22, 23}));
  // A walk over children never made passes over the others by their headers.
  CUtilsStreamChunkWalk fresh(cursors.GetFirst()->GetNext());
  EXPECT_EQ(fresh.Next(23, 30)->GetId(), 23u);
  EXPECT_EQ(fresh.Next(23, 30), nullptr);
}

// A top-level chunk read for walks takes the same chunks as one read in place, whatever its
// walks reach: for every single-byte change of each top-level chunk, read as a save file's
// loader reads it, the chunk is taken (read, walked, then FinishChecks) exactly when reading it
// in place takes it, and its walks see what they see there. A walk that meets a damaged header
// ends, and the tree refuses every chunk after it until cleared.
TEST(UtilsStreamChunk, ChunksReadForWalksAreCheckedAsChunksReadInPlace) {
  const Bytes good = ProfileLikeFile();
  const struct Walk {
    const char* what;
    std::function<std::string(CUtilsStreamChunk*)> walk;
  } walks[] = {
      {"no walk", [](CUtilsStreamChunk*) { return std::string(); }},
      {"the chunks made", ByChunks},
      {"a walk", ByWalk},
      {"cursors",
       [](CUtilsStreamChunk* top) {
         CUtilsChunkCursor children;
         std::string seen;
         if (top->GetLoadedChildren(&children))
           for (CUtilsChunkCursor c; children.NextChild(&c);) seen += ByCursor(&c);
         return seen;
       }},
      {"cursors, a child and its lone leaf checked at once",
       [](CUtilsStreamChunk* top) {
         CUtilsChunkCursor children;
         return top->GetLoadedChildren(&children) ? ChildrenWithLeaf(&children) : std::string();
       }},
      {"cursors, a lone leaf read at once",
       [](CUtilsStreamChunk* top) {
         CUtilsChunkCursor children;
         std::string seen;
         if (top->GetLoadedChildren(&children))
           for (CUtilsChunkCursor c; children.NextChild(&c);) seen += ByCursorLeaf(&c);
         return seen;
       }},
      {"the first child only, by a cursor",
       [](CUtilsStreamChunk* top) {
         CUtilsChunkCursor children, first;
         return top->GetLoadedChildren(&children) && children.NextChild(&first) ? std::to_string(first.GetId())
                                                                               : std::string();
       }},
      {"the children from 22 passed over by their headers",
       [](CUtilsStreamChunk* top) {
         std::string seen;
         CUtilsStreamChunkWalk children(top);
         while (CUtilsStreamChunk* c = children.Next(22, 30)) seen += std::to_string(c->GetId()) + " ";
         return seen;
       }},
  };
  for (size_t offset = 0; offset < good.size(); ++offset) {
    for (u8 value : {0x00, 0x13, 0xFF}) {
      Bytes file = good;
      file[offset] = value;
      for (u32 at = 0; at < good.size(); at += UtilsChunkHeaderSize(good.data() + at)) {
        const u32 size = UtilsChunkHeaderSize(good.data() + at);
        for (const Walk& w : walks) {
          SCOPED_TRACE(::testing::Message() << "byte " << offset << " = " << int(value) << ", chunk at " << at
                                            << ", " << w.what);
          CUtilsStreamChunkTree inPlace(nullptr, nullptr);
          const bool taken = inPlace.ReadInPlace(file.data() + at, size, at) == size;
          CUtilsStreamChunkTree tree(nullptr, nullptr);
          CUtilsStreamChunk* chunk = tree.ReadForWalk(file.data() + at, size, at);
          const std::string seen = chunk ? w.walk(chunk) : "";
          ASSERT_EQ(chunk && tree.FinishChecks(), taken);
          if (taken) EXPECT_EQ(seen, w.walk(inPlace.GetFirst()));
          if (!chunk || taken) continue;
          // Damaged: the next chunk is refused too, until the tree is cleared.
          EXPECT_EQ(tree.ReadForWalk(good.data(), UtilsChunkHeaderSize(good.data()), 0), nullptr);
          tree.Clear();
          EXPECT_NE(tree.ReadForWalk(good.data(), UtilsChunkHeaderSize(good.data()), 0), nullptr);
        }
      }
    }
  }
}

TEST(UtilsStreamChunk, SkipZerosStopsAtALimitAByteOrTheEnd) {
  struct Case {
    const char* what;
    std::string data;
    u32 skipped, max;
    int next;  // the byte read after, -1 at the end of the data
  } cases[] = {
      {"no zero", std::string("\x01\0", 2), 0, 100, 1},
      {"a few before a byte", std::string("\0\0\0\x02", 4), 3, 100, 2},
      {"words of zeros before a byte", std::string(19, '\0') + "\x05", 19, 100, 5},
      {"a byte in the first word", std::string(5, '\0') + "\x07" + std::string(10, '\0'), 5, 100, 7},
      {"zeros to the end", std::string(21, '\0'), 21, 100, -1},
      {"at most max", std::string(21, '\0') + "\x03", 10, 10, 0},
      {"max 0", std::string(4, '\0'), 0, 0, 0},
      {"no data", "", 0, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = BuildChunkFile({Node(10, c.data)});
    CUtilsStreamChunkTree tree(nullptr, nullptr);
    ASSERT_EQ(tree.ReadInPlace(file.data(), static_cast<u32>(file.size())), file.size());
    CUtilsStreamChunk* chunk = tree.GetFirst();
    EXPECT_EQ(chunk->SkipZeros(c.max), c.skipped);
    u8 next = 0;
    EXPECT_EQ(chunk->Read(&next, 1, 1), c.next >= 0);
    if (c.next >= 0) EXPECT_EQ(next, c.next);
  }
}

TEST(UtilsStreamChunk, NestingTooDeepIsRefused) {
  ChunkNode node = Node(1, "");
  for (u32 depth = 0; depth < UTILS_CHUNK_MAX_DEPTH + 5; ++depth) node = ChunkNode{1, {}, {node}};
  Bytes file = BuildChunkFile({node});
  CUtilsStreamStatic in(UTILS_STREAM_READ, file.data(), static_cast<u32>(file.size()), nullptr);
  CUtilsStreamChunkTree tree(&in, nullptr);
  EXPECT_EQ(tree.ReadFirst(), nullptr);
}

TEST(UtilsStreamChunk, Comparer) {
  Bytes reference = BuildChunkFile({Node(15000, "12345678")});
  u8* owned = static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(reference.size())));
  std::memcpy(owned, reference.data(), reference.size());
  CUtilsStreamCompare comparer(static_cast<u32>(reference.size()), owned);

  EXPECT_FALSE(comparer.SkipChunkHeader());  // 15000 is outside the initial range
  EXPECT_EQ(comparer.GetPosition(), 0u);
  comparer.SetValidIdRange(10000, 200000);

  CUtilsStreamStatic out(kGrowable, nullptr, 0, nullptr);
  CUtilsStreamChunkTree tree(&out, &comparer);
  CUtilsStreamChunk* chunk = tree.CreateChunk(15000, nullptr);  // skips the reference's header
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(comparer.GetPosition(), 20u);
  ASSERT_TRUE(chunk->Write("1234", 1, 4));  // every write is compared and moves on
  EXPECT_EQ(comparer.GetPosition(), 24u);

  EXPECT_TRUE(comparer.Compare(2, reinterpret_cast<const u8*>("56")));
  EXPECT_FALSE(comparer.Compare(1, reinterpret_cast<const u8*>("x")));
  EXPECT_EQ(comparer.GetPosition(), 27u);
  EXPECT_FALSE(comparer.Compare(2, reinterpret_cast<const u8*>("8?")));  // passes the end
  EXPECT_EQ(comparer.GetPosition(), 27u);
  EXPECT_FALSE(comparer.SkipChunkHeader());  // fewer than 20 bytes left
}

}  // namespace
