// CObjectsBase: the element file "%s_object_%d.raw" and the item records it fills.
//
// The file is written by the level editor: header (version, view flags, memory size, name,
// element id range), one record per item, then the per-item values, the rectangle table, the
// object's named positions, the per-chapter script flags and the sound names. The reader takes
// the whole file into new arrays first and replaces the object's only when every count, length
// and index has been checked, so a refused file changes nothing.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "Objects/ObjectsBase.h"
#include "Objects/ObjectsBase_Streams.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "World/SharedInfosEx.h"

namespace {

// Smallest sizes of the file's rows, used to refuse counts the bytes left cannot hold before
// anything is allocated for them.
// An item without rows and with an empty name: six bytes, 22 words (with the name's length and
// the five row counts) and 14 floats.
constexpr u64 MIN_ELEMENT_BYTES = 6 + 22 * 4 + 14 * 4;
constexpr u64 POSITION_ROW_BYTES = 16;
constexpr u64 VALUE_ROW_BYTES = 8;
constexpr u64 ANIMATION_ROW_BYTES = 21;
constexpr u64 SUB_RECT_BYTES = 16;
constexpr u64 RECT_ROW_BYTES = 24;
constexpr u64 STRING_BYTES = 4;

// Groups of fields of fixed size, each checked out of the file at once. An item: the head
// (flag, draw index, hidden, texture flag, enabled, kind, parent, colour, effect kind), the
// effect when its kind is not 0, the references (id, text alignment, text box, collision,
// hit rectangle, highlight, obstruction, drag area, word), then after the rows the tail
// (design rectangle, width, height, radius, base, anchor, pivot, word, texture mode enable).
constexpr u32 ITEM_HEAD_BYTES = 1 + 4 + 1 + 1 + 1 + 4 + 4 + 4 + 4;
constexpr u32 ITEM_EFFECT_BYTES = 4 + 1 + 1 + 4;
constexpr u32 ITEM_REFERENCE_BYTES = 9 * 4;
constexpr u32 ITEM_TAIL_BYTES = (4 + 1 + 1 + 1 + 3 + 3 + 2) * 4 + 4 + 1;
// The fixed part of a row before its name.
constexpr u32 POSITION_FIELD_BYTES = 3 * 4;
constexpr u32 VALUE_FIELD_BYTES = 4;
constexpr u32 ANIMATION_FIELD_BYTES = 4 + 1 + 4 + 4 + 4;

// The fields of a group of fixed size whose bytes the reader has checked out whole (Take):
// read without a check each.
class FieldBytes {
 public:
  explicit FieldBytes(const u8* bytes) : m_pAt(bytes) {}
  u8 U8() { return *m_pAt++; }
  u32 U32() {
    const u32 value = UtilsReadU32(m_pAt);
    m_pAt += 4;
    return value;
  }
  i32 I32() { return static_cast<i32>(U32()); }
  f32 F32() {
    const u32 word = U32();
    f32 value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
  }
  void F32s(f32* out, u32 count) {
    for (u32 i = 0; i < count; ++i) out[i] = F32();
  }

 private:
  const u8* m_pAt;
};

// The reason of a refusal for bytes the file lacks (the world's error text names it).
constexpr char kTruncated[] = "truncated";

// Parses the file's fields in order from its bytes in memory: every read is checked against
// the bytes left. The first failure sticks: later reads do nothing and the result tells what
// went wrong (ERR_FAILED short, ERR_INVALID_DATA bad content, ERR_OUT_OF_MEMORY), the reason
// what of the file was refused.
class ElementFileReader {
 public:
  ElementFileReader(const u8* data, u32 size) : m_pData(data), m_nSize(size) {}

  bool Ok() const { return m_nResult == 0; }
  i32 Result() const { return m_nResult; }
  const char* Reason() const { return m_szReason; }
  // reason: what of the file is refused, a text that outlives the reader (none for a lack of
  // memory).
  void Fail(i32 result, const char* reason = nullptr) {
    if (m_nResult != 0 || result == 0) return;
    m_nResult = result;
    m_szReason = result == ERR_OUT_OF_MEMORY ? nullptr : reason;
  }
  u32 Left() const { return m_nSize - m_nAt; }

  // The next n bytes, or null (and a short file) when fewer are left.
  const u8* Take(u32 n) {
    if (!Ok()) return nullptr;
    if (n > Left()) {
      Fail(ERR_FAILED, kTruncated);
      return nullptr;
    }
    const u8* bytes = m_pData + m_nAt;
    m_nAt += n;
    return bytes;
  }
  u8 U8() {
    const u8* p = Take(1);
    return p ? *p : 0;
  }
  u32 U32() {
    const u8* p = Take(4);
    return p ? UtilsReadU32(p) : 0;
  }
  i32 I32() { return static_cast<i32>(U32()); }
  f32 F32() {
    const u8* p = Take(4);
    return p ? FieldBytes(p).F32() : 0.0f;
  }

  // A count of rows of at least rowBytes each: refused when the bytes left cannot hold them.
  u32 Count(u64 rowBytes) {
    const u32 count = U32();
    if (Ok() && static_cast<u64>(count) * rowBytes > Left()) Fail(ERR_FAILED, "a count larger than the file");
    return Ok() ? count : 0;
  }

  // u32 length and that many bytes of narrow text, left in the file. false when it is longer
  // than the file's strings may be or than the bytes left.
  bool Text(const u8** text, u32* length) {
    *length = U32();
    if (!Ok()) return false;
    if (*length > ELEMENT_FILE_MAX_STRING) {
      Fail(ERR_INVALID_DATA, "a text over 4096 bytes");
      return false;
    }
    *text = Take(*length);
    return *text != nullptr;
  }

  // The next text as a new terminated string. Length 0 gives null when emptyText is false,
  // else an empty string.
  char* String(bool emptyText) {
    const u8* bytes = nullptr;
    u32 length = 0;
    if (!Text(&bytes, &length) || (length == 0 && !emptyText)) return nullptr;
    char* text = static_cast<char*>(UTILS_ALLOC(length + 1));
    if (!text) {
      Fail(ERR_OUT_OF_MEMORY);
      return nullptr;
    }
    std::memcpy(text, bytes, length);
    text[length] = 0;
    return text;
  }

  template <class T>
  T* Rows(u32 count) {
    if (!Ok() || count == 0) return nullptr;
    T* rows = static_cast<T*>(UTILS_CALLOC(count, sizeof(T)));
    if (!rows) Fail(ERR_OUT_OF_MEMORY);
    return rows;
  }

 private:
  const u8* m_pData;
  u32 m_nSize;
  u32 m_nAt = 0;
  i32 m_nResult = 0;
  const char* m_szReason = nullptr;
};

// The names and row arrays of an object's items, carved in file order from one scratch area
// sized for the whole file (RowScratchBytes), then copied at their exact size into the block
// that the items keep (MoveRowsToBlock).
class ItemRowBlock {
 public:
  ItemRowBlock(u8* base, u64 capacity) : m_pBase(base), m_nCapacity(capacity) {}
  u8* Base() const { return m_pBase; }
  u64 Used() const { return m_nUsed; }

  // count rows; null for none, and when the area is full (which the file's bytes rule out: the
  // read then fails).
  template <class T>
  T* Rows(ElementFileReader& in, u32 count) {
    if (count == 0 || !in.Ok()) return nullptr;
    const u64 at = (m_nUsed + alignof(T) - 1) / alignof(T) * alignof(T);
    if (!Fits(in, at, static_cast<u64>(count) * sizeof(T))) return nullptr;
    m_nUsed = at + static_cast<u64>(count) * sizeof(T);
    return reinterpret_cast<T*>(m_pBase + at);
  }

  // The reader's next text, terminated, as ElementFileReader::String gives it.
  char* String(ElementFileReader& in, bool emptyText) {
    const u8* text = nullptr;
    u32 length = 0;
    if (!in.Text(&text, &length) || (length == 0 && !emptyText)) return nullptr;
    if (!Fits(in, m_nUsed, static_cast<u64>(length) + 1)) return nullptr;
    char* copy = reinterpret_cast<char*>(m_pBase + m_nUsed);
    m_nUsed += static_cast<u64>(length) + 1;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
  }

 private:
  bool Fits(ElementFileReader& in, u64 at, u64 bytes) {
    if (at + bytes <= m_nCapacity) return true;
    in.Fail(ERR_FAILED, kTruncated);
    return false;
  }

  u8* m_pBase;
  u64 m_nCapacity;
  u64 m_nUsed = 0;
};

// Every row takes at most twice its smallest size in the file, and a name no more than its
// bytes there: the rows of the items left in the file fit in twice its bytes, with the padding
// before each item's five arrays.
static_assert(sizeof(ConstructPosition) <= 2 * POSITION_ROW_BYTES && sizeof(NamedValue) <= 2 * VALUE_ROW_BYTES &&
              sizeof(NamedAnimation) <= 2 * ANIMATION_ROW_BYTES && sizeof(SubRect) <= 2 * SUB_RECT_BYTES);
constexpr u64 ITEM_ROW_PADDING = 5 * (alignof(std::max_align_t) - 1);
// The scratch area kept on the stack: the rows of an object of a few dozen items.
constexpr u32 LOCAL_ROW_BYTES = 8192;
u64 RowScratchBytes(u32 bytesLeft, u32 count) { return 2 * u64{bytesLeft} + ITEM_ROW_PADDING * count; }

void SetIdentity(f32* m) {
  for (u32 i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// An item reference of the file: -1 or an item index.
bool ItemRefValid(i32 ref, u32 count) { return ref == -1 || (ref >= 0 && static_cast<u32>(ref) < count); }

// A row of the rectangle table: -1 or a row index.
bool RowRefValid(i32 ref, u32 count) { return ref == -1 || (ref >= 0 && static_cast<u32>(ref) < count); }

// Everything the file holds, before it replaces the object's data.
struct ParsedObject {
  u8 alternateView = 0;
  u8 textureBias = 0;
  u32 memorySize = 0;
  char* name = nullptr;
  i32 minId = -1, maxId = -1;
  u32 count = 0;
  ElementInfo* elements = nullptr;
  u32* values = nullptr;
  HitRect* rects = nullptr;
  u32 rectCount = 0;
  ConstructPosition* positions = nullptr;
  u32 positionCount = 0;
  u8* chapters = nullptr;
  u32 chapterCount = 0;
  CFIFOList sounds;
};

void FreeRects(HitRect* rows, u32 count) {
  for (u32 i = 0; rows && i < count; ++i) UTILS_FREE(rows[i].m_szName);
  UTILS_FREE(rows);
}

void FreePositions(ConstructPosition* rows, u32 count) {
  for (u32 i = 0; rows && i < count; ++i) UTILS_FREE(rows[i].m_szName);
  UTILS_FREE(rows);
}

void FreeSounds(CFIFOList* list) {
  for (void* name = list->GetFirst(); name; name = list->GetNext()) UTILS_FREE(name);
  list->RemoveAll();
}

}  // namespace

// ---- Streams of object files ----

i32 OpenObjectStream(CSharedInfos* shared, const wchar* name, CUtilsStream** out) {
  *out = nullptr;
  CUtilsStream* stream = nullptr;
  switch (ObjectResourceMode(shared)) {
    case RESOURCE_MEMORY: {
      MemoryResource resource{};
      if (!shared->m_pfnFindStatic || shared->m_pfnFindStatic(name, &resource) < 0 || !resource.pAddress) {
        return ERR_FAILED;
      }
      stream = new (std::nothrow) CUtilsStreamStatic(UTILS_STREAM_READ,
                                                     static_cast<u8*>(const_cast<void*>(resource.pAddress)),
                                                     resource.nSize, nullptr);
      break;
    }
    case RESOURCE_PACKER:
      if (!shared->m_pfnOpenPacked || shared->m_pfnOpenPacked(name, &shared->m_packer) < 0) return ERR_FAILED;
      stream = new (std::nothrow) CUtilsStreamPacker(UTILS_STREAM_READ, &shared->m_packer);
      break;
    case RESOURCE_FILE: {
      wchar path[UTILS_PATH_MAX];
      const u32 written = static_cast<u32>(UtilsSprintf(path, u"%s%s", shared->m_szDataPath, name));
      // A path cut by the buffer would name another file.
      if (written + 1 >= UTILS_PATH_MAX) return ERR_FAILED;
      stream = new (std::nothrow) CUtilsStreamFile(UTILS_STREAM_READ, path);
      break;
    }
    default:
      break;
  }
  if (!stream) {
    shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  *out = stream;
  return 0;
}

i32 ObjectFileBytes::Read(CSharedInfos* shared, const wchar* name) {
  m_pBlock.reset();
  m_pData = nullptr;
  m_nSize = 0;
  CUtilsStream* stream = nullptr;
  i32 result = OpenObjectStream(shared, name, &stream);
  if (result < 0) return result;
  if (stream->Open() < 0) {
    delete stream;
    return ERR_FAILED;
  }
  // Every source knows its size; one that cannot tell it, or one that a single read cannot
  // take, is not read.
  const u64 bytes = stream->GetBytesLeft();
  u8* data = m_aInline;
  if (bytes > 0xFFFFFFFFu) {
    result = ERR_FAILED;
  } else if (bytes > INLINE_BYTES) {
    m_pBlock.reset(static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(bytes))));
    data = m_pBlock.get();
    if (!data) {
      shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      result = ERR_OUT_OF_MEMORY;
    }
  }
  if (result == 0 && bytes && !stream->Read(data, 1, static_cast<u32>(bytes))) result = ERR_FAILED;
  stream->Close();
  delete stream;
  if (result < 0) {
    m_pBlock.reset();
    return result;
  }
  m_pData = data;
  m_nSize = static_cast<u32>(bytes);
  return 0;
}

u8 ObjectResourceMode(CSharedInfos* shared) {
  auto* world = static_cast<CManagedWorld*>(shared->m_pWorld);
  return world ? static_cast<u8>((world->m_nAppFlags >> 4) & 0xF) : 0;
}

bool CObjectsBase::FormatObjectFileName(wchar* out, u32 outSize, const char* suffix, u32 fileIndex) {
  CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  const u32 written =
      static_cast<u32>(UtilsSprintf(out, outSize, u"%s_object_%d%S", ex ? ex->m_szRawFolder : u"", fileIndex, suffix));
  // A name cut by the buffer would name another file.
  return written + 1 < outSize;
}

// ---- Item records ----

void CObjectsBase::InitElement(u32 item) { InitElementRecord(GetElement(item)); }

void CObjectsBase::InitElementRecord(ElementInfo* element) {
  element->m_nState = 0;
  element->m_bFrozen = element->m_bNoDraw = element->m_bNoCursor = 0;
  element->m_nDrawOverride = -1;
  element->m_nClickSound = 0;
  element->m_bClickLoads = 0;
  element->m_nFadeSpec = 0;
  element->m_nFadeHandle = 0;
  element->m_fAlpha = 1.0f;
  element->m_nEffectHandle = 0;
  element->m_fAlphaFactor = 1.0f;
  element->m_nDragImage = -1;
  element->m_nDragProxy = -1;
  element->m_nDropRule = 0;
  element->m_nDropTargetRefs = 0;
  element->m_nMoveHandle = 0;
  element->m_vMoveOffset[0] = element->m_vMoveOffset[1] = element->m_vMoveOffset[2] = 0.0f;
  element->m_fGridStep = 0.0f;
  element->m_nRotationSpec = 0;
  element->m_nRotationHandle = 0;
  element->m_fRotationOffset = 0.0f;
  element->m_nSavedWord2 = 0;
  element->m_nScaleHandle = 0;
  element->m_fScaleOffset = 0.0f;
  element->m_nCurrentPosition = element->m_nCurrentRotation = element->m_nCurrentScale = 0;
  element->m_bAnimation[0] = element->m_bAnimation[1] = element->m_bAnimation[2] = 0;
  element->m_nCurrentAnimation = 0;
  element->m_vDragOffset[0] = element->m_vDragOffset[1] = element->m_vDragOffset[2] = 0.0f;
  element->m_fTurnAngle = 0.0f;
  element->m_fSavedFloat = 1.0f;
  element->m_nLayerMask = 0xFFFFFFFFu;
  element->m_fBrightness = 1.0f;
  for (u32 i = 0; i < 3; ++i) element->m_vFitDesign[i] = element->m_vFitScreen[i] = 0.0f;
  element->m_nTextId = -1;
  element->m_nNumberValue = -1;
  element->m_nTextColor = 0xFFFFFFFFu;
  element->m_bTextColor = 0;
  element->m_pGroup = nullptr;
  element->m_nGroupCount = 0;
  element->m_bGrouped = 0;
  element->m_nDrawnAlpha = 255;
  element->m_fEffectAlpha = 1.0f;
  element->m_nDrawnColor = 0xFFFFFFFFu;
  SetIdentity(element->m_mLocal);
  SetIdentity(element->m_mFinal);
  element->m_nDrawState = 0;
  element->m_bAnimationDone = 0;
}

void CObjectsBase::FreeElementRawData(ElementInfo* element) {
  UTILS_FREE(element->m_pEffectRecord);
  element->m_pEffectRecord = nullptr;
  UTILS_FREE(element->m_pRowBlock);
  element->m_pRowBlock = nullptr;
  if (element->m_bRowsInBlock) {
    element->m_bRowsInBlock = 0;
    element->m_szName = nullptr;
    element->m_pPositions = nullptr;
    element->m_pRotations = nullptr;
    element->m_pScales = nullptr;
    element->m_pAnimations = nullptr;
    element->m_pSubRects = nullptr;
  }
  UTILS_FREE(element->m_szName);
  element->m_szName = nullptr;
  for (u32 i = 0; element->m_pPositions && i < element->m_nPositionCount; ++i) UTILS_FREE(element->m_pPositions[i].m_szName);
  UTILS_FREE(element->m_pPositions);
  element->m_pPositions = nullptr;
  for (u32 i = 0; element->m_pRotations && i < element->m_nRotationCount; ++i) UTILS_FREE(element->m_pRotations[i].m_szName);
  UTILS_FREE(element->m_pRotations);
  element->m_pRotations = nullptr;
  for (u32 i = 0; element->m_pScales && i < element->m_nScaleCount; ++i) UTILS_FREE(element->m_pScales[i].m_szName);
  UTILS_FREE(element->m_pScales);
  element->m_pScales = nullptr;
  for (u32 i = 0; element->m_pAnimations && i < element->m_nAnimationCount; ++i) UTILS_FREE(element->m_pAnimations[i].m_szName);
  UTILS_FREE(element->m_pAnimations);
  element->m_pAnimations = nullptr;
  UTILS_FREE(element->m_pSubRects);
  element->m_pSubRects = nullptr;
  UTILS_FREE(element->m_pGroup);
  element->m_pGroup = nullptr;
  element->m_nGroupCount = 0;
  ReleaseElementOverlays(element);
}

void CObjectsBase::FreeElements(ElementInfo* array, u32 count) {
  if (!array) return;
  for (u32 i = 0; i < count; ++i) FreeElementRawData(GetElementOf(array, i));
  UTILS_FREE(array);
}

// ---- The reader ----

namespace {

// A count and that many named rotations or scales.
NamedValue* ReadNamedValues(ElementFileReader& in, ItemRowBlock& block, u32* count) {
  *count = in.Count(VALUE_ROW_BYTES);
  NamedValue* rows = block.Rows<NamedValue>(in, *count);
  for (u32 i = 0; in.Ok() && i < *count; ++i) {
    const u8* bytes = in.Take(VALUE_FIELD_BYTES);
    if (!bytes) break;
    rows[i].m_fValue = FieldBytes(bytes).F32();
    rows[i].m_szName = block.String(in, false);
  }
  return rows;
}

// A set of names (not owned), so that a list of many names is checked in linear time: open
// addressing over a table of twice the names' count, on the stack for a few.
class NameSet {
 public:
  // 0, or ERR_OUT_OF_MEMORY. The count is bounded by a file's bytes, far below 2^31.
  i32 Reserve(u32 count) {
    while (m_size < 2 * count) m_size *= 2;
    if (m_size > kLocalSlots) {
      m_heap.reset(static_cast<const char**>(UTILS_CALLOC(m_size, sizeof(const char*))));
      if (!m_heap) return ERR_OUT_OF_MEMORY;
      m_slots = m_heap.get();
    }
    return 0;
  }
  // False when the name is in the set already. At most the reserved count may be added.
  bool Insert(const char* name) {
    u32 hash = 2166136261u;
    for (const char* c = name; *c; ++c) hash = (hash ^ static_cast<u8>(*c)) * 16777619u;
    u32 slot = hash & (m_size - 1);
    for (; m_slots[slot]; slot = (slot + 1) & (m_size - 1)) {
      if (std::strcmp(m_slots[slot], name) == 0) return false;
    }
    m_slots[slot] = name;
    return true;
  }

 private:
  static constexpr u32 kLocalSlots = 64;
  const char* m_local[kLocalSlots] = {};
  UtilsBuffer<const char*> m_heap;
  const char** m_slots = m_local;
  u32 m_size = kLocalSlots;
};

// 0 when no two items share a name other than "", else ERR_INVALID_DATA; ERR_OUT_OF_MEMORY.
i32 CheckItemNamesUnique(CObjectsBase* object, ElementInfo* elements, u32 count) {
  NameSet names;
  if (names.Reserve(count) < 0) return ERR_OUT_OF_MEMORY;
  for (u32 i = 0; i < count; ++i) {
    const char* name = object->GetElementOf(elements, i)->m_szName;
    if (name[0] && !names.Insert(name)) return ERR_INVALID_DATA;
  }
  return 0;
}

// The item's name and rows, in file order, into the block. The rows exist while the reader is
// fine: a loop over them stops at its first failure.
void ReadItemRows(ElementFileReader& in, ItemRowBlock& block, ElementInfo* e) {
  e->m_bRowsInBlock = 1;
  e->m_szName = block.String(in, true);
  e->m_nPositionCount = in.Count(POSITION_ROW_BYTES);
  e->m_pPositions = block.Rows<ConstructPosition>(in, e->m_nPositionCount);
  for (u32 i = 0; in.Ok() && i < e->m_nPositionCount; ++i) {
    const u8* bytes = in.Take(POSITION_FIELD_BYTES);
    if (!bytes) break;
    FieldBytes fields(bytes);
    ConstructPosition& row = e->m_pPositions[i];
    row.x = fields.F32();
    row.y = fields.F32();
    row.z = fields.F32();
    row.m_szName = block.String(in, false);
  }
  e->m_pRotations = ReadNamedValues(in, block, &e->m_nRotationCount);
  e->m_pScales = ReadNamedValues(in, block, &e->m_nScaleCount);
  e->m_nAnimationCount = in.Count(ANIMATION_ROW_BYTES);
  e->m_pAnimations = block.Rows<NamedAnimation>(in, e->m_nAnimationCount);
  for (u32 i = 0; in.Ok() && i < e->m_nAnimationCount; ++i) {
    const u8* bytes = in.Take(ANIMATION_FIELD_BYTES);
    if (!bytes) break;
    FieldBytes fields(bytes);
    NamedAnimation& row = e->m_pAnimations[i];
    row.m_nStartMode = fields.U32();
    row.m_nFlag = fields.U8();
    row.m_fDuration = fields.F32();
    row.m_nFirstKey = fields.U32();
    row.m_nLastKey = fields.U32();
    row.m_szName = block.String(in, false);
  }
  e->m_bTextureAnimMode = in.U8();
  e->m_nSubRectCount = in.Count(SUB_RECT_BYTES);
  e->m_pSubRects = block.Rows<SubRect>(in, e->m_nSubRectCount);
  for (u32 i = 0; in.Ok() && i < e->m_nSubRectCount; ++i) {
    const u8* bytes = in.Take(sizeof(SubRect::m_anValues));
    if (!bytes) break;
    FieldBytes fields(bytes);
    for (u32& value : e->m_pSubRects[i].m_anValues) value = fields.U32();
  }
}

// A pointer into the scratch area, moved to the same place in the block.
template <class T>
void Rebase(T** pointer, const u8* from, u8* to) {
  if (*pointer) *pointer = reinterpret_cast<T*>(to + (reinterpret_cast<const u8*>(*pointer) - from));
}

// The item's name and rows, and the names of its rows, moved from the scratch area to the block.
void RebaseItemRows(ElementInfo* e, const u8* from, u8* to) {
  Rebase(&e->m_szName, from, to);
  Rebase(&e->m_pPositions, from, to);
  Rebase(&e->m_pRotations, from, to);
  Rebase(&e->m_pScales, from, to);
  Rebase(&e->m_pAnimations, from, to);
  Rebase(&e->m_pSubRects, from, to);
  for (u32 i = 0; i < e->m_nPositionCount; ++i) Rebase(&e->m_pPositions[i].m_szName, from, to);
  for (u32 i = 0; i < e->m_nRotationCount; ++i) Rebase(&e->m_pRotations[i].m_szName, from, to);
  for (u32 i = 0; i < e->m_nScaleCount; ++i) Rebase(&e->m_pScales[i].m_szName, from, to);
  for (u32 i = 0; i < e->m_nAnimationCount; ++i) Rebase(&e->m_pAnimations[i].m_szName, from, to);
}

// One item record, in file order, into a fresh record, its name and rows into the scratch area.
void ReadElementRecord(ElementFileReader& in, ItemRowBlock& rows, ElementInfo* e, u32 index, u32 count) {
  e->m_nEntry = index;
  const u8* bytes = in.Take(ITEM_HEAD_BYTES);
  if (!bytes) return;
  FieldBytes head(bytes);
  e->m_bElementFlag = head.U8();
  e->m_nDrawIndex = head.U32();
  e->m_bHidden = head.U8();
  e->m_bTextureFlag = head.U8();
  e->m_bEnabled = head.U8();
  e->m_nKind = head.U32();
  e->m_nParent = head.I32();
  e->m_nColor = head.U32();
  e->m_nEffectKind = head.U32();
  if (e->m_nEffectKind != 0) {
    if (!(bytes = in.Take(ITEM_EFFECT_BYTES))) return;
    e->m_pEffectRecord = in.Rows<EffectRecord>(1);
    if (!e->m_pEffectRecord) return;
    FieldBytes effect(bytes);
    e->m_pEffectRecord->m_fPeriod = effect.F32();
    e->m_pEffectRecord->m_nLowAlpha = effect.U8();
    e->m_pEffectRecord->m_nHighAlpha = effect.U8();
    e->m_pEffectRecord->m_fAngle = effect.F32();
  }
  if (!(bytes = in.Take(ITEM_REFERENCE_BYTES))) return;
  FieldBytes references(bytes);
  e->m_nId = references.I32();
  e->m_nTextAlign = references.U32();
  e->m_nTextBox = references.I32();
  e->m_nCollisionRef = references.I32();
  e->m_nHitRect = references.I32();
  e->m_nHighlightRef = references.I32();
  e->m_nObstructionRef = references.I32();
  e->m_nDragArea = references.I32();
  e->m_nFileWord = references.I32();
  // A reference to the item itself means its own entry.
  const i32 self = static_cast<i32>(index);
  if (e->m_nCollisionRef == self) e->m_nCollisionRef = -1;
  if (e->m_nHighlightRef == self) e->m_nHighlightRef = -1;
  if (e->m_nFileWord == self) e->m_nFileWord = -1;
  ReadItemRows(in, rows, e);
  if (!(bytes = in.Take(ITEM_TAIL_BYTES))) return;
  FieldBytes tail(bytes);
  tail.F32s(e->m_rcDesign, 4);
  e->m_fWidth = tail.F32();
  e->m_fHeight = tail.F32();
  e->m_fRadius = tail.F32();
  tail.F32s(e->m_vBase, 3);
  tail.F32s(e->m_vAnchor, 3);
  tail.F32s(e->m_vPivot, 2);
  e->m_nFileWord2 = tail.U32();
  e->m_bTextureAnimModeEnable = tail.U8();

  if (!in.Ok()) return;
  // Every index the object's code follows must land inside its table.
  const bool valid = e->m_nKind < ELEMENT_KIND_COUNT && e->m_nDrawIndex < count &&
                     ItemRefValid(e->m_nParent, count) && ItemRefValid(e->m_nCollisionRef, count) &&
                     ItemRefValid(e->m_nHighlightRef, count) && ItemRefValid(e->m_nObstructionRef, count);
  if (!valid) in.Fail(ERR_INVALID_DATA, "an item's kind or index outside its table");
}

// A record as AllocElements and InitElementRecord leave it, copied whole over each record read.
const ElementInfo& FreshElement() {
  static const ElementInfo fresh = [] {
    ElementInfo element{};
    CObjectsBase::InitElementRecord(&element);
    return element;
  }();
  return fresh;
}

// The items' names and rows, all read, copied from the scratch area into one block of their
// size that the first item holds. 0, or ERR_OUT_OF_MEMORY (the items keep the scratch area's).
i32 MoveRowsToBlock(CObjectsBase* object, ElementInfo* elements, u32 count, const ItemRowBlock& rows) {
  if (count == 0 || rows.Used() == 0) return 0;
  // The scratch area was made at a size below 2^32.
  auto* block = static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(rows.Used())));
  if (!block) return ERR_OUT_OF_MEMORY;
  std::memcpy(block, rows.Base(), rows.Used());
  for (u32 i = 0; i < count; ++i) RebaseItemRows(object->GetElementOf(elements, i), rows.Base(), block);
  object->GetElementOf(elements, 0)->m_pRowBlock = block;
  return 0;
}

// The tables after the items: one value per item, the rectangles, the construction's positions,
// the chapters' script flags and the sounds. Failures stay in the reader.
void ReadItemTables(ElementFileReader& in, ParsedObject& parsed) {
  // The value table has one word per item: another count would have the per-item loops run
  // past the records.
  const u32 valueCount = in.Count(4);
  if (in.Ok() && valueCount != parsed.count) in.Fail(ERR_INVALID_DATA, "a value count other than the item count");
  parsed.values = in.Rows<u32>(valueCount);
  for (u32 i = 0; in.Ok() && i < valueCount; ++i) parsed.values[i] = in.U32();

  parsed.rectCount = in.Count(RECT_ROW_BYTES);
  parsed.rects = in.Rows<HitRect>(parsed.rectCount);
  for (u32 i = 0; in.Ok() && i < parsed.rectCount; ++i) {
    HitRect& row = parsed.rects[i];
    row.m_szName = in.String(false);
    row.m_nWord = in.U32();
    row.m_fLeft = in.F32();
    row.m_fTop = in.F32();
    row.m_fRight = in.F32();
    row.m_fBottom = in.F32();
  }

  parsed.positionCount = in.Count(POSITION_ROW_BYTES);
  parsed.positions = in.Rows<ConstructPosition>(parsed.positionCount);
  for (u32 i = 0; in.Ok() && i < parsed.positionCount; ++i) {
    ConstructPosition& row = parsed.positions[i];
    row.m_szName = in.String(false);
    row.x = in.F32();
    row.y = in.F32();
    row.z = in.F32();
  }

  parsed.chapterCount = in.Count(1);
  parsed.chapters = in.Rows<u8>(parsed.chapterCount);
  if (parsed.chapters) std::memcpy(parsed.chapters, in.Take(parsed.chapterCount), parsed.chapterCount);

  // Every name is kept as read; MoveUniqueStrings drops the empty and repeated ones.
  const u32 soundCount = in.Count(STRING_BYTES);
  for (u32 i = 0; in.Ok() && i < soundCount; ++i) {
    char* sound = in.String(false);  // null for ""
    if (!in.Ok() || !sound) continue;
    if (parsed.sounds.AddTail(sound, false) < 0) {
      UTILS_FREE(sound);
      in.Fail(ERR_OUT_OF_MEMORY);
    }
  }
}

// The strings of from appended to to, each unless it is empty or to already holds it; from is
// left empty, its other strings freed. 0, or ERR_OUT_OF_MEMORY (the strings not moved are freed).
i32 MoveUniqueStrings(CFIFOList* to, CFIFOList* from) {
  NameSet listed;
  i32 result = listed.Reserve(to->GetCount() + from->GetCount());
  for (void* text = to->GetFirst(); result == 0 && text; text = to->GetNext()) {
    listed.Insert(static_cast<const char*>(text));
  }
  for (void* text = from->GetFirst(); text; text = from->GetNext()) {
    const char* name = static_cast<const char*>(text);
    if (result == 0 && *name && listed.Insert(name)) {
      if (to->AddTail(text, false) >= 0) continue;
      result = ERR_OUT_OF_MEMORY;
    }
    UTILS_FREE(text);
  }
  from->RemoveAll();
  return result;
}

}  // namespace

i32 CObjectsBase::LoadElementInfosFromRaw(const wchar* path) {
  ObjectFileBytes file;
  i32 result = file.Read(m_pSharedInfos, path);
  if (result < 0) {
    // A lack of memory keeps its own code, without a text.
    if (result != ERR_OUT_OF_MEMORY) {
      m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_FILE_NOT_FOUND);
      UtilsSprintf(m_pSharedInfos->m_szLastError, u"Missing file: %s", path);
    }
    return result;
  }

  ElementFileReader in(file.Data(), file.Size());
  ParsedObject parsed;
  const u32 version = in.U32();
  if (in.Ok() && version != ELEMENT_FILE_VERSION) in.Fail(ERR_INVALID_DATA, "another version of the file");

  parsed.alternateView = in.U8();
  parsed.textureBias = in.U8();
  parsed.memorySize = in.U32();
  parsed.name = in.String(true);
  parsed.minId = in.I32();
  parsed.maxId = in.I32();
  parsed.count = in.Count(MIN_ELEMENT_BYTES);
  // The arrays are made for at least one record so that an object without items still has
  // them, as it would after a successful read.
  if (in.Ok()) {
    parsed.elements = AllocElements(parsed.count);
    if (!parsed.elements) in.Fail(ERR_OUT_OF_MEMORY);
  }
  // The items' names and rows go to a scratch area first, on the stack for a small file.
  alignas(std::max_align_t) u8 localRows[LOCAL_ROW_BYTES];
  UtilsBuffer<u8> heapRows;
  u8* scratch = localRows;
  const u64 scratchBytes = in.Ok() && parsed.count ? RowScratchBytes(in.Left(), parsed.count) : 0;
  if (scratchBytes > LOCAL_ROW_BYTES) {
    // Twice the file's bytes left, read whole into memory: far below 2^32 for any file read.
    if (scratchBytes <= 0xFFFFFFFFu) heapRows.reset(static_cast<u8*>(UTILS_ALLOC(static_cast<u32>(scratchBytes))));
    if (!heapRows) in.Fail(ERR_OUT_OF_MEMORY);
    scratch = heapRows.get();
  }
  ItemRowBlock rows(scratch, scratchBytes);
  u32 itemsRead = 0;
  for (u32 i = 0; in.Ok() && i < parsed.count; ++i) {
    ElementInfo* element = GetElementOf(parsed.elements, i);
    *element = FreshElement();
    ++itemsRead;
    ReadElementRecord(in, rows, element, i, parsed.count);
  }

  ReadItemTables(in, parsed);

  // Rows of the rectangle table named by the items, and names that profiles and scripts find
  // items by: unique within the object.
  for (u32 i = 0; in.Ok() && i < parsed.count; ++i) {
    const ElementInfo* e = GetElementOf(parsed.elements, i);
    if (!RowRefValid(e->m_nTextBox, parsed.rectCount) || !RowRefValid(e->m_nHitRect, parsed.rectCount) ||
        !RowRefValid(e->m_nDragArea, parsed.rectCount)) {
      in.Fail(ERR_INVALID_DATA, "an item's rectangle row outside its table");
    }
  }
  if (in.Ok()) in.Fail(CheckItemNamesUnique(this, parsed.elements, parsed.count), "two items of one name");
  if (in.Ok()) in.Fail(MoveRowsToBlock(this, parsed.elements, parsed.count, rows));

  result = in.Result();
  if (result < 0) {
    // The code tells a short file (ERR_FAILED) from bad content; the text names the file.
    m_pSharedInfos->m_nLastError = static_cast<u32>(result);
    if (in.Reason()) UtilsSprintf(m_pSharedInfos->m_szLastError, u"Damaged file: %s (%S)", path, in.Reason());
    UTILS_FREE(parsed.name);
    FreeElements(parsed.elements, itemsRead);
    UTILS_FREE(parsed.values);
    FreeRects(parsed.rects, parsed.rectCount);
    FreePositions(parsed.positions, parsed.positionCount);
    UTILS_FREE(parsed.chapters);
    FreeSounds(&parsed.sounds);
    return result;
  }

  // Everything was read: the file's data replaces the object's. Modifiers made for another
  // item count no longer fit the records.
  if (m_pModifiers && m_nModifierCount != parsed.count) {
    FreeElementModifiers(m_pModifiers, m_nModifierCount);
    m_pModifiers = nullptr;
    m_nModifierCount = 0;
  }
  FreeElements(m_pElements, m_nElementCount);
  m_bAlternateView = parsed.alternateView;
  m_nTextureBias = parsed.textureBias;
  m_nMemorySize = parsed.memorySize;
  UTILS_FREE(m_szName);
  m_szName = parsed.name;
  m_nMinElementId = parsed.minId;
  m_nMaxElementId = parsed.maxId;
  m_pElements = parsed.elements;
  m_nElementCount = parsed.count;
  // Without an index the lookups walk the items: slower, never wrong.
  BuildElementNameIndex();
  UTILS_FREE(m_pElementValues);
  m_pElementValues = parsed.values;
  FreeRects(m_pRects, m_nRectCount);
  m_pRects = parsed.rects;
  m_nRectCount = parsed.rectCount;
  FreePositions(m_pConstructPositions, m_nConstructPositionCount);
  m_pConstructPositions = parsed.positions;
  m_nConstructPositionCount = parsed.positionCount;
  if (m_nCurrentConstructPosition >= m_nConstructPositionCount) m_nCurrentConstructPosition = 0;
  if (parsed.chapterCount) {
    UTILS_FREE(m_pChapterScripts);
    m_pChapterScripts = parsed.chapters;
    m_nChapterScriptCount = parsed.chapterCount;
  }
  result = MoveUniqueStrings(&m_listSounds, &parsed.sounds);
  if (m_nPressedElement >= static_cast<i32>(m_nElementCount)) m_nPressedElement = -1;
  if (m_nTurnedElement >= static_cast<i32>(m_nElementCount)) m_nTurnedElement = -1;

  if (result == 0) result = AllocWaiterArrays();
  if (result == ERR_OUT_OF_MEMORY) m_pSharedInfos->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
  return result;
}

i32 CObjectsBase::ReloadElementInfos() {
  ClearObjectMessages();
  ClearWaiters();
  ClearTutoSteps();
  if (ReleaseModel(false) < 0 || ReleaseParam() < 0 || ReleaseObjectSounds() < 0) return ERR_FAILED;
  if (AllocWaiterArrays() < 0) return ERR_FAILED;
  wchar* path = m_pSharedInfos->m_szPathBuffer;
  if (!FormatObjectFileName(path, static_cast<u32>(std::size(m_pSharedInfos->m_szPathBuffer)), ".raw", m_nIndex) ||
      LoadElementInfosFromRaw(path) < 0) {
    UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CObjectsBase::ReloadElementInfos failed! invalid object \"%s\"\n", path);
    return ERR_FAILED;
  }
  return 0;
}
