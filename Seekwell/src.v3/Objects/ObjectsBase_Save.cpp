// CObjectsBase: the object's state in the player's profile. The object writes its own record
// into the chunk the profile writer made for it, and one record per item into the item's
// element chunk.
//
// A profile comes from disk and may be stale or damaged, so every reader here reads the whole
// record and its children (into temporaries, or where they lie in the file's bytes for an
// item's fixed record), checks each value against the object's own tables (item count, rows,
// markers, modifier slots), and only then replaces the object's state. A refused record
// leaves the object as it was.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Managers/EffectManager.h"
#include "Managers/ManagerState.h"
#include "Objects/ObjectsBase.h"
#include "Objects/ExtraDimTextNumber.h"
#include "Objects/ExtraDimTextString.h"
#include "Orvane3D/3DObjectModifier.h"
#include "OrvaneUtils/UtilsLog.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// Bytes of one modifier's play state.
constexpr u32 MODIFIER_STATE_BYTES = 31;

// A record's fields are visited in one order by every direction (appended one by one, packed
// into a buffer, unpacked from one), so that the directions cannot drift apart.
//
// Appends the fields one by one, each at its own width.
struct ChunkWriter {
  CUtilsStreamChunk* chunk;
  template <class T>
  bool operator()(const T& field) {
    return chunk->Write(&field, sizeof(T), 1);
  }
  template <class T, u32 N>
  bool operator()(const T (&field)[N]) {
    return chunk->Write(field, sizeof(T), N);
  }
};

// Packs fields one after the other into a small buffer, so that a record made of many fields
// reaches its chunk in one write (a profile holds thousands of item records). The cursor lives
// with the caller: visitors are passed by value. Each field is copied at its own fixed width.
struct PackedWriter {
  u8*& at;
  const u8* end;
  template <class T>
  [[gnu::always_inline]] bool operator()(const T& field) {
    return Put<sizeof(T)>(&field);
  }
  template <class T, u32 N>
  [[gnu::always_inline]] bool operator()(const T (&field)[N]) {
    return Put<sizeof(T) * N>(field);
  }
  template <size_t Bytes>
  [[gnu::always_inline]] bool Put(const void* field) {
    if (static_cast<size_t>(end - at) < Bytes) return false;
    std::memcpy(at, field, Bytes);
    at += Bytes;
    return true;
  }
};

// Unpacks fields one after the other from a record taken whole: the mirror of PackedWriter.
// The caller has taken the record's full size, so every field is there.
struct PackedReader {
  const u8*& at;
  template <class T>
  [[gnu::always_inline]] bool operator()(T& field) {
    std::memcpy(&field, at, sizeof(T));
    at += sizeof(T);
    return true;
  }
  template <class T, u32 N>
  [[gnu::always_inline]] bool operator()(T (&field)[N]) {
    std::memcpy(field, at, sizeof(T) * N);
    at += sizeof(T) * N;
    return true;
  }
};

// Counts the bytes a visit reads or writes: the size of a packed record.
struct PackedSize {
  u32& bytes;
  template <class T>
  constexpr bool operator()(const T&) {
    bytes += sizeof(T);
    return true;
  }
};

// The object's record from the first marker to the second item count.
struct ObjectRecordHead {
  u32 marker;
  u32 mouseMode;
  u8 notInterface;
  f32 alpha;
  i32 pressed;
  i32 turned;
  u8 layered;
  f32 brightness;
  u32 moveHandle;
  f32 moveOffset[3];
  u32 constructPosition;
  u32 runState;
  i32 loadedChapter;
  u32 levelFlags;
  u32 elementCount;
};

template <class Record, class Io>
constexpr bool VisitHead(Record& r, Io io) {
  return io(r.marker) && io(r.mouseMode) && io(r.notInterface) && io(r.alpha) && io(r.pressed) && io(r.turned) &&
         io(r.layered) && io(r.brightness) && io(r.moveHandle) && io(r.moveOffset) && io(r.constructPosition) &&
         io(r.runState) && io(r.loadedChapter) && io(r.levelFlags) && io(r.elementCount);
}

// One item's record up to its group count (the group words and the grouped byte follow).
struct ElementRecord {
  f32 base[3], anchor[3], dragOffset[3];
  f32 turnAngle, savedFloat;
  u32 state;
  u8 frozen, noDraw, noCursor;
  i32 drawOverride;
  u32 clickSound;
  u8 clickLoads;
  u32 fadeSpec, fadeHandle;
  f32 alpha;
  u32 effectHandle;
  f32 alphaFactor;
  i32 dragImage, dragProxy;
  u32 dropRule, dropTargetRefs, moveHandle;
  f32 moveOffset[3];
  f32 gridStep;
  u32 rotationSpec, rotationHandle;
  f32 rotationOffset;
  u32 savedWord2, scaleHandle;
  f32 scaleOffset;
  u32 currentPosition, currentRotation, currentScale;
  u8 animation[3];
  u32 currentAnimation, layerMask;
  f32 brightness;
  i32 textId;
  u32 textColor;
  u8 hasTextColor;
  i32 numberValue;
  u32 groupCount;
};

template <class Record, class Io>
constexpr bool VisitElement(Record& r, Io io) {
  return io(r.base) && io(r.anchor) && io(r.dragOffset) && io(r.turnAngle) && io(r.savedFloat) && io(r.state) &&
         io(r.frozen) && io(r.noDraw) && io(r.noCursor) && io(r.drawOverride) && io(r.clickSound) &&
         io(r.clickLoads) && io(r.fadeSpec) && io(r.fadeHandle) && io(r.alpha) && io(r.effectHandle) &&
         io(r.alphaFactor) && io(r.dragImage) && io(r.dragProxy) && io(r.dropRule) && io(r.dropTargetRefs) &&
         io(r.moveHandle) && io(r.moveOffset) && io(r.gridStep) && io(r.rotationSpec) && io(r.rotationHandle) &&
         io(r.rotationOffset) && io(r.savedWord2) && io(r.scaleHandle) && io(r.scaleOffset) &&
         io(r.currentPosition) && io(r.currentRotation) && io(r.currentScale) && io(r.animation) &&
         io(r.currentAnimation) && io(r.layerMask) && io(r.brightness) && io(r.textId) && io(r.textColor) &&
         io(r.hasTextColor) && io(r.numberValue) && io(r.groupCount);
}

// Bytes of the records as saved, their fields back to back.
constexpr u32 OBJECT_HEAD_BYTES = [] {
  ObjectRecordHead r{};
  u32 bytes = 0;
  VisitHead(r, PackedSize{bytes});
  return bytes;
}();
constexpr u32 ELEMENT_RECORD_BYTES = [] {
  ElementRecord r{};
  u32 bytes = 0;
  VisitElement(r, PackedSize{bytes});
  return bytes;
}();
static_assert(OBJECT_HEAD_BYTES == 62 && ELEMENT_RECORD_BYTES == 184, "the records' sizes are those of the format");

// An item record is read where it lies, each field at its place in the saved bytes: the loader
// checks the fields there and the item takes them from there, with no unpacked copy between.
// The places follow from VisitElement, as the record's size does.
template <class M>
constexpr u32 ElementFieldAt(M ElementRecord::*member) {
  ElementRecord r{};
  u32 at = 0;
  u32 found = ELEMENT_RECORD_BYTES;
  VisitElement(r, [&](const auto& field) {
    if (static_cast<const void*>(&field) == static_cast<const void*>(&(r.*member))) found = at;
    at += sizeof(field);
    return true;
  });
  return found;
}
template <auto Member>
constexpr u32 kElementFieldAt = ElementFieldAt(Member);

template <class>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
  using Type = T;
};
template <class C, class T, size_t N>
struct MemberOf<T (C::*)[N]> {
  using Type = T;
};

// Field Member of the record at bytes (element k of an array field).
template <auto Member>
[[gnu::always_inline]] inline auto Saved(const u8* bytes, u32 k = 0) {
  using T = typename MemberOf<decltype(Member)>::Type;
  constexpr u32 at = kElementFieldAt<Member>;
  static_assert(at < ELEMENT_RECORD_BYTES, "a field of the record");
  T value;
  std::memcpy(&value, bytes + at + k * sizeof(T), sizeof(T));
  return value;
}

// Array field Member of the record at bytes, whole, into out.
template <auto Member, class T, size_t N>
[[gnu::always_inline]] inline void SavedArray(const u8* bytes, T (&out)[N]) {
  static_assert(std::is_same_v<typename MemberOf<decltype(Member)>::Type, T> &&
                    sizeof(ElementRecord{}.*Member) == sizeof(out),
                "the field's type and length");
  std::memcpy(out, bytes + kElementFieldAt<Member>, sizeof(out));
}

// Copies Bytes bytes sixteen at a time, the last sixteen overlapping the ones before: a copy of
// a few dozen bytes is otherwise made a string move, whose start costs more than the copy.
template <size_t Bytes>
[[gnu::always_inline]] inline void CopyBlocks(u8* to, const u8* from) {
#if defined(__SSE2__)
  if constexpr (Bytes >= 16) {
    for (size_t at = 0;; at += 16) {
      if (at + 16 > Bytes) at = Bytes - 16;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
      if (at + 16 == Bytes) return;
    }
  }
#endif
  std::memcpy(to, from, Bytes);
}

// Record fields First to Last, which follow one another in the record as they do in
// ElementInfo from offset To (that of First's field there) to ToLast (that of Last's), copied
// into the item as one block. The fields between are four bytes each in both, in the same
// order; the distances are checked to agree, so that a field moved in either layout stops the
// build rather than the copy.
template <auto First, auto Last, size_t To, size_t ToLast>
[[gnu::always_inline]] inline void SavedRun(const u8* bytes, ElementInfo* element) {
  constexpr u32 from = kElementFieldAt<First>;
  constexpr u32 end = kElementFieldAt<Last> + sizeof(typename MemberOf<decltype(Last)>::Type);
  static_assert(from < end && end <= ELEMENT_RECORD_BYTES && ToLast - To == kElementFieldAt<Last> - from &&
                    ToLast + sizeof(typename MemberOf<decltype(Last)>::Type) <= sizeof(ElementInfo),
                "the fields lie alike in the record and in the item");
  CopyBlocks<end - from>(reinterpret_cast<u8*>(element) + To, bytes + from);
}

// f32 fields of the record (every element of an array field) that lie within the sixteen bytes
// from the first one's, checked together (see SavedFinite).
template <auto... Members>
struct FiniteWindow {
  static_assert((std::is_same_v<typename MemberOf<decltype(Members)>::Type, f32> && ...), "f32 fields");
  static constexpr u32 kFirst = std::min({kElementFieldAt<Members>...});
  // Bit k: word k of the window is one of the fields'.
  static constexpr u32 kLanes = [] {
    u32 lanes = 0;
    auto add = [&](u32 at, u32 bytes) {
      for (u32 k = 0; k < bytes / 4; ++k) lanes |= 1u << ((at - kFirst) / 4 + k);
    };
    (add(kElementFieldAt<Members>, static_cast<u32>(sizeof(ElementRecord{}.*Members))), ...);
    return lanes;
  }();
  static_assert((((kElementFieldAt<Members> - kFirst) % 4 == 0) && ...) && kLanes < 16 &&
                    kFirst + 16 <= ELEMENT_RECORD_BYTES,
                "whole words of one vector inside the record");
};

// Whether the f32 fields of the windows (FiniteWindow) of the record at bytes are all finite.
// Each field's exponent bits are added a carry into bit 31, which they reach when all set; the
// sums are merged without a branch. A window is taken as one vector, the other words in it
// masked out.
template <class... Windows>
[[gnu::always_inline]] inline bool SavedFinite(const u8* bytes) {
  constexpr u32 kExponent = 0x7F800000u;
  constexpr u32 kCarry = 0x00800000u;
#if defined(__SSE2__)
  __m128i carries = _mm_setzero_si128();
  auto add = [&](auto window) {
    using W = decltype(window);
    constexpr auto lane = [](u32 k) { return static_cast<int>((W::kLanes >> k) & 1 ? kExponent : 0); };
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + W::kFirst));
    const __m128i exponents = _mm_and_si128(words, _mm_setr_epi32(lane(0), lane(1), lane(2), lane(3)));
    carries = _mm_or_si128(carries, _mm_add_epi32(exponents, _mm_set1_epi32(kCarry)));
  };
  (add(Windows{}), ...);
  return _mm_movemask_ps(_mm_castsi128_ps(carries)) == 0;
#else
  u32 carries = 0;
  auto add = [&](auto window) {
    using W = decltype(window);
    for (u32 k = 0; k < 4; ++k) {
      if (!((W::kLanes >> k) & 1)) continue;
      u32 bits;
      std::memcpy(&bits, bytes + W::kFirst + 4 * k, 4);
      carries |= (bits & kExponent) + kCarry;
    }
  };
  (add(Windows{}), ...);
  return (carries & 0x80000000u) == 0;
#endif
}

bool FiniteSaved(f32 v) { return std::isfinite(v); }
bool Finite3(const f32 (&v)[3]) { return FiniteSaved(v[0]) && FiniteSaved(v[1]) && FiniteSaved(v[2]); }
// -1 (none) or an index below count. Shifted up by one, none is 0 and the indexes 1 to count;
// every other value lies above, a negative one taken in 64 bits without sign: one compare.
bool IndexOrNone(i32 value, u32 count) { return static_cast<u64>(static_cast<i64>(value) + 1) <= count; }
// A row of a table: below its count, or 0, which every item has (the first row, or no rows).
bool RowOf(u32 row, u32 count) { return row < std::max(count, 1u); }
bool Flag(u8 value) { return value <= 1; }

void FreeMessages(CFIFOList* list) {
  for (void* item = list->GetFirst(); item; item = list->GetNext()) {
    auto* message = static_cast<ObjectMessage*>(item);
    UTILS_FREE(message->m_szText);
    UTILS_FREE(message);
  }
  list->RemoveAll();
}

void FreeSteps(CFIFOList* list) {
  for (void* item = list->GetFirst(); item; item = list->GetNext()) FreeTutoStep(static_cast<TutoStep*>(item));
  list->RemoveAll();
}

void DeleteCommandList(CCommandList*& list) {
  if (!list) return;
  list->Release();
  delete list;
  list = nullptr;
}

// The object's own children, one chunk of each kind: a second would be merged into the first,
// or replace it. ReadObjectState stops looking once it has met all three; the walks over the
// items, which pass over every child anyway, meet any later one and refuse it there.
class ObjectChildKinds {
 public:
  // Whether id is one of the three kinds and was met before; records it.
  bool Repeated(u32 id) {
    const u32 kind = id - OBJECT_MESSAGES_CHUNK;
    if (kind >= 3) return false;
    if (m_bSeen[kind]) return true;
    m_bSeen[kind] = true;
    ++m_nSeen;
    return false;
  }
  bool All() const { return m_nSeen == 3; }

 private:
  bool m_bSeen[3] = {};
  u32 m_nSeen = 0;
};

// Everything LoadState reads before the object changes.
struct LoadedObjectState {
  LoadedObjectState() = default;
  ~LoadedObjectState() {
    if (itemLists) {
      for (u32 i = 0; i < 2 * elementCount; ++i) DeleteCommandList(itemLists[i]);
      UTILS_FREE(itemLists);
    }
    for (CCommandList*& list : objectLists) DeleteCommandList(list);
    FreeMessages(&messages);
    FreeSteps(&steps);
    // Effects that go unused, or that a load replaced, are deleted without their Release: the
    // items keep the alphas the effects in use gave them.
    delete effects;
  }
  LoadedObjectState(const LoadedObjectState&) = delete;
  LoadedObjectState& operator=(const LoadedObjectState&) = delete;

  u32 elementCount = 0;  // entries of itemLists: the record's count
  ObjectRecordHead head{};
  CCommandList** itemLists = nullptr;  // clicked lists, then animation-end lists; null for none
  CCommandList* objectLists[4] = {};   // clicked, dragged, turned, loaded
  CFIFOList messages;
  CFIFOList steps;
  CEffectManager* effects = nullptr;
};

// One present byte and, when set, a command list. ERR_INVALID_DATA for another byte. Inlined:
// an object reads two per item, most of them absent.
[[gnu::always_inline]] inline i32 ReadOptionalList(CSharedInfos* shared, CUtilsStreamChunk* chunk, CCommandList** out) {
  u8 present = 0;
  if (!chunk->Read(&present, 1, 1)) return ERR_FAILED;
  if (present > 1) return ERR_INVALID_DATA;
  return present ? ReadCommandListState(shared, chunk, out) : 0;
}

i32 WriteOptionalList(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, CCommandList* list) {
  const u8 present = list ? 1 : 0;
  if (!chunk->Write(&present, 1, 1)) return ERR_FAILED;
  return list && list->SaveState(tree, chunk) < 0 ? ERR_FAILED : 0;
}

// The present bytes of count absent lists in a row, written together: most items have none.
bool WriteAbsentLists(CUtilsStreamChunk* chunk, u32 count) {
  static constexpr u8 kAbsent[256] = {};
  for (u32 written = 0; written < count;) {
    const u32 run = std::min<u32>(count - written, sizeof(kAbsent));
    if (!chunk->Write(kAbsent, 1, run)) return false;
    written += run;
  }
  return true;
}

i32 ReadMessages(CSharedInfos* shared, CUtilsStreamChunk* chunk, CFIFOList* out) {
  u32 count = 0;
  if (!chunk->Read(&count, 4, 1)) return ERR_FAILED;
  // A message takes at least a string record length and its two words.
  if (u64{count} * 12 > chunk->GetDataLength()) return ERR_FAILED;
  for (u32 i = 0; i < count; ++i) {
    char* text = nullptr;
    u32 words[2];
    if (!chunk->ReadStringA(&text, true) || !chunk->Read(words, 4, 2)) {
      UTILS_FREE(text);
      return ERR_FAILED;
    }
    auto* message = static_cast<ObjectMessage*>(UTILS_ALLOC(sizeof(ObjectMessage)));
    if (message) *message = ObjectMessage{text, words[0], words[1]};
    if (!message || out->AddTail(message, false) != 0) {
      UTILS_FREE(text);
      UTILS_FREE(message);
      return ReportOutOfMemory(shared);
    }
  }
  return 0;
}

i32 ReadSteps(CSharedInfos* shared, CUtilsStreamChunk* chunk, CFIFOList* out) {
  u32 count = 0;
  if (!chunk->Read(&count, 4, 1)) return ERR_FAILED;
  // Eight words and two string record lengths at least.
  if (u64{count} * 40 > chunk->GetDataLength()) return ERR_FAILED;
  for (u32 i = 0; i < count; ++i) {
    auto* step = static_cast<TutoStep*>(UTILS_CALLOC(1, sizeof(TutoStep)));
    if (!step) return ReportOutOfMemory(shared);
    const bool valid = ReadTutoStep(chunk, step) && FiniteSaved(step->m_fDelay) && step->m_fDelay >= 0.0f;
    if (!valid || out->AddTail(step, false) != 0) {
      FreeTutoStep(step);
      return valid ? ReportOutOfMemory(shared) : ERR_FAILED;
    }
  }
  return 0;
}

// Reads the object's record (from the first to the second marker) and its children into
// loaded, checking everything the record holds by itself; the caller checks it against the
// object's files. ERR_FAILED (short or damaged), ERR_INVALID_DATA, ERR_OUT_OF_MEMORY.
i32 ReadObjectState(CSharedInfos* shared, CUtilsStreamChunk* chunk, LoadedObjectState* loaded) {
  ObjectRecordHead& head = loaded->head;
  const u8* cursor = chunk->ReadInPlace(OBJECT_HEAD_BYTES);
  if (!cursor) return ERR_FAILED;
  VisitHead(head, PackedReader{cursor});
  const u32 count = head.elementCount;
  const bool headValid =
      head.marker == OBJECT_STATE_MARKER && head.mouseMode <= 1 && Flag(head.notInterface) && Flag(head.layered) &&
      FiniteSaved(head.alpha) && FiniteSaved(head.brightness) && Finite3(head.moveOffset) && IndexOrNone(head.pressed, count) &&
      IndexOrNone(head.turned, count) && head.runState <= 2 && head.loadedChapter >= -1;
  if (!headValid) return ERR_INVALID_DATA;
  // Every item takes at least its two present bytes: a count beyond the bytes is damage.
  if (u64{count} * 2 > chunk->GetDataLength()) return ERR_FAILED;

  loaded->elementCount = count;
  for (u32 a = 0; a < 2; ++a) {
    if (a == 1) {
      u32 again = 0;
      if (!chunk->Read(&again, 4, 1)) return ERR_FAILED;
      if (again != count) return ERR_INVALID_DATA;
    }
    // Most items have no list: their present bytes are skipped together, and a byte other
    // than 0 is read as ReadOptionalList reads it. The arrays are made at the first one (empty):
    // a record without any lists leaves none, which the object makes again when an item waits.
    for (u32 i = chunk->SkipZeros(count); i < count; i += chunk->SkipZeros(count - i)) {
      if (!loaded->itemLists) {
        loaded->itemLists = static_cast<CCommandList**>(UTILS_CALLOC(2 * u64{count}, sizeof(CCommandList*)));
        if (!loaded->itemLists) return ReportOutOfMemory(shared);
      }
      const i32 result = ReadOptionalList(shared, chunk, &loaded->itemLists[a * count + i]);
      if (result < 0) return result;
      ++i;
    }
  }
  for (CCommandList*& list : loaded->objectLists) {
    const i32 result = ReadOptionalList(shared, chunk, &list);
    if (result < 0) return result;
  }
  u32 endMarker = 0;
  if (!chunk->Read(&endMarker, 4, 1)) return ERR_FAILED;
  if (endMarker != OBJECT_STATE_END_MARKER) return ERR_INVALID_DATA;

  // The children are read once each, where they lie: the item chunks among them are the
  // item loader's. A save writes the three before the items, so the walk ends once it has met
  // one of each rather than passing over every item's header; a second one further on is
  // refused by the walks over the items (see ObjectChildKinds).
  ObjectChildKinds kinds;
  CUtilsStreamChunkWalk children(chunk);
  for (CUtilsStreamChunk* child; !kinds.All() && (child = children.Next(OBJECT_MESSAGES_CHUNK, OBJECT_STEPS_CHUNK));) {
    const u32 id = child->GetId();
    if (kinds.Repeated(id)) return ERR_INVALID_DATA;
    i32 result = 0;
    if (id == OBJECT_MESSAGES_CHUNK) {
      result = ReadMessages(shared, child, &loaded->messages);
    } else if (id == OBJECT_STEPS_CHUNK) {
      result = ReadSteps(shared, child, &loaded->steps);
    } else {
      loaded->effects = new (std::nothrow) CEffectManager(shared);
      if (!loaded->effects) return ReportOutOfMemory(shared);
      result = loaded->effects->Load() < 0 ? ERR_FAILED : loaded->effects->LoadState(child);
    }
    if (result < 0) return result;
  }
  return 0;
}

// One item's record and the play states of its modifiers, as read.
struct LoadedElementState {
  const u8* record = nullptr;  // ELEMENT_RECORD_BYTES in the chunk's bytes, read through Saved
  UtilsBuffer<u32> group;
  u8 grouped = 0;
  bool modifiers = false;  // a modifier chunk with states
  bool has[ITEM_MODIFIER_KINDS] = {};
  u8 states[ITEM_MODIFIER_KINDS][MODIFIER_STATE_BYTES];
  // The overlays' view (ELEMENT_TEXTS_CHUNK).
  bool texts = false;
  u32 captionString = 0, captionLine = 0;
  u8 counting = 0;
  u32 target = 0, shown = 0;
  i32 delta = 0;
  f32 frames = 0.0f, remaining = 0.0f;
};

// The overlays' view: u32 caption string id, u32 caption line shown, u8 counting; while
// counting: u32 target, i32 delta, u32 shown, f32 frames, f32 remaining.
template <class Chunk>
i32 ReadElementTexts(Chunk* chunk, LoadedElementState* out) {
  if (!chunk->Read(&out->captionString, 4, 1) || !chunk->Read(&out->captionLine, 4, 1) ||
      !chunk->Read(&out->counting, 1, 1))
    return ERR_FAILED;
  if (!Flag(out->counting)) return ERR_INVALID_DATA;
  if (out->counting) {
    if (!chunk->Read(&out->target, 4, 1) || !chunk->Read(&out->delta, 4, 1) || !chunk->Read(&out->shown, 4, 1) ||
        !chunk->Read(&out->frames, 4, 1) || !chunk->Read(&out->remaining, 4, 1))
      return ERR_FAILED;
    // A count runs from its length down to 0.
    if (!(FiniteSaved(out->frames) && FiniteSaved(out->remaining) && out->remaining > 0.0f && out->remaining <= out->frames))
      return ERR_INVALID_DATA;
  }
  out->texts = true;
  return 0;
}

// The caption's line: the one it shows, or, while its lines wait to be laid out again (after a
// load, until the next draw), the one the layout will show.
u32 CaptionLine(const CExtraDimTextString* caption) {
  if (!caption) return 0;
  if (caption->m_nLineCount == 0) return caption->m_nCurrent;
  return caption->m_nCurrent < caption->m_nLineCount ? caption->m_nCurrent : 0;
}

// The overlays' view, when it differs from what a fresh layout shows: a caption past its first
// line, a number in the middle of its count. The caption's string goes with its line only: a
// load makes no caption for line 0.
i32 SaveElementTexts(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, const ElementInfo& e) {
  const CExtraDimTextString* caption = e.m_pText;
  const CExtraDimTextNumber* number = e.m_pNumber;
  const u32 line = CaptionLine(caption);
  const u8 counting = number && number->m_fRemaining > 0.0f ? 1 : 0;
  if (line == 0 && !counting) return 0;
  CUtilsStreamChunk* texts = tree->CreateChunk(ELEMENT_TEXTS_CHUNK, chunk);
  const u32 string = line ? caption->m_nStringId : EXTRA_NO_STRING;
  if (!texts || !texts->Write(&string, 4, 1) || !texts->Write(&line, 4, 1) || !texts->Write(&counting, 1, 1))
    return ERR_FAILED;
  if (!counting) return 0;
  return texts->Write(&number->m_nTarget, 4, 1) && texts->Write(&number->m_nDelta, 4, 1) &&
                 texts->Write(&number->m_nShown, 4, 1) && texts->Write(&number->m_fFrames, 4, 1) &&
                 texts->Write(&number->m_fRemaining, 4, 1)
             ? 0
             : ERR_FAILED;
}

// The overlays drop their lines (the next draw lays them out again); a saved view is kept for
// that layout: the caption's line, the number's count.
i32 RestoreElementTexts(CSharedInfos* shared, ElementInfo* e, const LoadedElementState& loaded) {
  if (e->m_pText) e->m_pText->Release();
  if (e->m_pNumber) e->m_pNumber->Release();
  if (!loaded.texts) return 0;
  if (loaded.captionLine) {
    if (!e->m_pText && !(e->m_pText = new (std::nothrow) CExtraDimTextString(shared))) {
      shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    e->m_pText->m_nStringId = loaded.captionString;
    e->m_pText->m_bCommons = 0;
    e->m_pText->m_nCurrent = loaded.captionLine;
  }
  if (loaded.counting) {
    if (!e->m_pNumber && !(e->m_pNumber = new (std::nothrow) CExtraDimTextNumber(shared))) {
      shared->m_nLastError = static_cast<u32>(ERR_OUT_OF_MEMORY);
      return ERR_OUT_OF_MEMORY;
    }
    CExtraDimTextNumber* number = e->m_pNumber;
    number->m_nTarget = loaded.target;
    number->m_nDelta = loaded.delta;
    number->m_nShown = loaded.shown;
    number->m_fFrames = loaded.frames;
    number->m_fRemaining = loaded.remaining;
    number->m_bDirty = 1;
  }
  return 0;
}

// The modifiers' chunk of an item: u8 present; when present, u32 slots (the modifier kinds),
// then per slot u8 has and, when set, the modifier's play state. The codes of ReadObjectState.
template <class Chunk>
i32 ReadElementModifiers(Chunk* modifiers, LoadedElementState* out) {
  u8 present = 0;
  if (!modifiers->Read(&present, 1, 1)) return ERR_FAILED;
  if (!Flag(present)) return ERR_INVALID_DATA;
  if (!present) return 0;
  u32 slots = 0;
  if (!modifiers->Read(&slots, 4, 1)) return ERR_FAILED;
  if (slots != ITEM_MODIFIER_KINDS) return ERR_FAILED;
  for (u32 k = 0; k < ITEM_MODIFIER_KINDS; ++k) {
    u8 slot = 0;
    if (!modifiers->Read(&slot, 1, 1)) return ERR_FAILED;
    if (!Flag(slot)) return ERR_INVALID_DATA;
    out->has[k] = slot != 0;
    if (out->has[k] && !modifiers->Read(out->states[k], 1, MODIFIER_STATE_BYTES)) return ERR_FAILED;
  }
  out->modifiers = true;
  return 0;
}

// Bytes of a chunk's data read as a chunk reads them.
struct SavedBytes {
  const u8* at;
  const u8* end;
  [[gnu::always_inline]] bool Read(void* buffer, u32 itemSize, u32 count) {
    return UtilsChunkRead(at, end, buffer, itemSize, count);
  }
};

// The children of an item's chunk, in order, each given to visit until it answers false: the
// chunk's own children, or those seen where they lie through a cursor.
template <class Visit>
[[gnu::always_inline]] inline void VisitChildren(CUtilsStreamChunk* chunk, Visit visit) {
  CUtilsStreamChunkWalk children(chunk);
  while (CUtilsStreamChunk* child = children.Next()) {
    if (!visit(child)) return;
  }
}
template <class Visit>
[[gnu::always_inline]] inline void VisitChildren(CUtilsChunkCursor* chunk, Visit visit) {
  for (CUtilsChunkCursor child; chunk->NextChild(&child);) {
    if (!visit(&child)) return;
  }
}

// Whether the item record at r holds by itself what an item of an object of count items can
// take: finite numbers, flags 0 or 1, items of the object or none, a text or none, a group
// of at most every item.
[[gnu::always_inline]] inline bool SavedRecordValid(const u8* r, u32 count) {
  using R = ElementRecord;
  // Flags are 0 or 1 each exactly when all of them together are.
  const u8 flags =
      Saved<&R::frozen>(r) | Saved<&R::noDraw>(r) | Saved<&R::noCursor>(r) | Saved<&R::clickLoads>(r) |
      Saved<&R::hasTextColor>(r);
  return SavedFinite<FiniteWindow<&R::base>, FiniteWindow<&R::anchor>, FiniteWindow<&R::dragOffset>,
                     FiniteWindow<&R::moveOffset, &R::gridStep>, FiniteWindow<&R::alpha, &R::alphaFactor>,
                     FiniteWindow<&R::rotationOffset, &R::scaleOffset>, FiniteWindow<&R::brightness>>(r) &&
         Flag(flags) && IndexOrNone(Saved<&R::drawOverride>(r), count) && IndexOrNone(Saved<&R::dragImage>(r), count) &&
         IndexOrNone(Saved<&R::dragProxy>(r), count) && Saved<&R::textId>(r) >= -1 &&
         Saved<&R::groupCount>(r) <= count;
}

// Whether the rows and the effect that the item record at r names are the item's own (the
// object's effects: effects).
[[gnu::always_inline]] inline bool SavedRowsValid(const u8* r, const ElementInfo& e, const CEffectManager* effects) {
  using R = ElementRecord;
  const u32 effectHandle = Saved<&R::effectHandle>(r);
  return RowOf(Saved<&R::currentPosition>(r), e.m_nPositionCount) &&
         RowOf(Saved<&R::currentRotation>(r), e.m_nRotationCount) &&
         RowOf(Saved<&R::currentScale>(r), e.m_nScaleCount) &&
         RowOf(Saved<&R::currentAnimation>(r), e.m_pAnimations ? e.m_nAnimationCount : 0) &&
         (effectHandle == 0 || (effects && effects->IsLiveHandle(effectHandle)));
}

// The item takes the fields of the record at r that a load restores, but for its group and
// overlays.
[[gnu::always_inline]] inline void StoreSavedRecord(const u8* r, ElementInfo& e) {
  using R = ElementRecord;
  // The base and anchor offsets; from the fade flags to the effect handle; from the alpha factor
  // (past the effect's alpha, which is not saved) to the current scale row, move offset
  // included; the layer mask and brightness: each run is copied whole.
  SavedRun<&R::base, &R::anchor, offsetof(ElementInfo, m_vBase), offsetof(ElementInfo, m_vAnchor)>(r, &e);
  SavedRun<&R::fadeSpec, &R::effectHandle, offsetof(ElementInfo, m_nFadeSpec),
           offsetof(ElementInfo, m_nEffectHandle)>(r, &e);
  SavedRun<&R::alphaFactor, &R::currentScale, offsetof(ElementInfo, m_fAlphaFactor),
           offsetof(ElementInfo, m_nCurrentScale)>(r, &e);
  SavedRun<&R::layerMask, &R::brightness, offsetof(ElementInfo, m_nLayerMask), offsetof(ElementInfo, m_fBrightness)>(
      r, &e);
  SavedArray<&R::animation>(r, e.m_bAnimation);
  // Only an item that scrolls in a loop takes its saved drag offset; the turn angle and the
  // word after it stay as they are.
  if (e.m_nFadeSpec & (ITEM_FADE_X_ONLY | ITEM_FADE_Y_ONLY)) SavedArray<&R::dragOffset>(r, e.m_vDragOffset);
  e.m_nState = Saved<&R::state>(r);
  e.m_bFrozen = Saved<&R::frozen>(r);
  e.m_bNoDraw = Saved<&R::noDraw>(r);
  e.m_bNoCursor = Saved<&R::noCursor>(r);
  e.m_nDrawOverride = Saved<&R::drawOverride>(r);
  e.m_nClickSound = Saved<&R::clickSound>(r);
  e.m_bClickLoads = Saved<&R::clickLoads>(r);
  e.m_nCurrentAnimation = Saved<&R::currentAnimation>(r);
  e.m_nTextId = Saved<&R::textId>(r);
  e.m_nTextColor = Saved<&R::textColor>(r);
  e.m_bTextColor = Saved<&R::hasTextColor>(r);
  e.m_nNumberValue = Saved<&R::numberValue>(r);
}

// Reads an item's record (after its name) and its children (Chunk: the element chunk, or a
// cursor over it where it lies), checking what they hold by themselves against an object of
// elementCount items; the caller checks the item's rows and modifiers. A cursor's walk may have
// met its lone modifiers' chunk already (CUtilsChunkCursor::NextChildWithLeaf): modifiers is
// then its byte. The codes of ReadObjectState. Inlined into the item loader: a profile holds
// thousands of items.
template <class Chunk>
[[gnu::always_inline]] inline i32 ReadElementState(CSharedInfos* shared, Chunk* chunk, u32 elementCount,
                                                   LoadedElementState* out, const u8* modifiers = nullptr) {
  using R = ElementRecord;
  // The record has a fixed size: taken whole where it lies, and checked there.
  const u8* r = chunk->ReadInPlace(ELEMENT_RECORD_BYTES);
  if (!r) return ERR_FAILED;
  out->record = r;
  const u32 count = elementCount;
  const u32 groupCount = Saved<&R::groupCount>(r);
  if (!SavedRecordValid(r, count)) return ERR_INVALID_DATA;
  if (groupCount) {
    out->group.reset(static_cast<u32*>(UTILS_ALLOC(groupCount * sizeof(u32))));
    if (!out->group) return ReportOutOfMemory(shared);
    if (!chunk->Read(out->group.get(), 4, groupCount)) return ERR_FAILED;
    for (u32 i = 0; i < groupCount; ++i) {
      if (out->group.get()[i] >= count) return ERR_INVALID_DATA;
    }
  }
  if (!chunk->Read(&out->grouped, 1, 1)) return ERR_FAILED;
  if (!Flag(out->grouped)) return ERR_INVALID_DATA;

  // Most items hold their modifiers' chunk alone, one byte long: read from its bytes at once.
  if constexpr (std::is_same_v<Chunk, CUtilsChunkCursor>) {
    if (!modifiers) modifiers = chunk->OnlyLeafChild(ELEMENT_MODIFIERS_CHUNK, 1);
    if (modifiers) {
      SavedBytes only{modifiers, modifiers + 1};
      return ReadElementModifiers(&only, out);
    }
  }
  // The children are read once each, where they lie. Should the modifiers' chunk and the
  // view both be refused, the view's refusal is the one answered.
  i32 modifiersRead = 0;
  i32 texts = 0;
  bool first = true;
  VisitChildren(chunk, [&](auto* child) {
    const u32 id = child->GetId();
    // An element chunk whose first child is not a modifier chunk restores no modifier.
    if (first && id == ELEMENT_MODIFIERS_CHUNK) modifiersRead = ReadElementModifiers(child, out);
    first = false;
    if (id != ELEMENT_TEXTS_CHUNK) return true;
    texts = out->texts ? ERR_INVALID_DATA : ReadElementTexts(child, out);  // one view per item
    return texts >= 0;
  });
  return texts < 0 ? texts : modifiersRead;
}

}  // namespace

// ---- Object record ----

i32 CObjectsBase::SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!tree || !chunk) return ERR_FAILED;
  ObjectRecordHead head{OBJECT_STATE_MARKER,
                        m_nMouseMode,
                        m_bNotInterface,
                        m_fAlpha,
                        m_nPressedElement,
                        m_nTurnedElement,
                        m_bLayeredPass,
                        m_fBrightness,
                        m_nMoveHandle,
                        {m_vMoveOffset[0], m_vMoveOffset[1], m_vMoveOffset[2]},
                        m_nCurrentConstructPosition,
                        m_nRunState,
                        m_nLoadedChapter,
                        m_nLevelFlags,
                        m_nElementCount};
  ChunkWriter write{chunk};
  if (!VisitHead(head, write)) return ERR_FAILED;
  // The per-item arrays hold m_nWaiterArrayCount entries, which can lag behind the item count
  // until they are made again: items beyond them have no lists.
  CCommandList** const arrays[2] = {m_ppItemClickedWaiters, m_ppItemAnimationWaiters};
  for (u32 a = 0; a < 2; ++a) {
    if (a == 1 && !write(m_nElementCount)) return ERR_FAILED;
    u32 absent = 0;  // lists without a record since the last one written
    for (u32 i = 0; i < m_nElementCount; ++i) {
      CCommandList* list = arrays[a] && i < m_nWaiterArrayCount ? arrays[a][i] : nullptr;
      if (!list) {
        ++absent;
        continue;
      }
      if (!WriteAbsentLists(chunk, absent) || WriteOptionalList(tree, chunk, list) < 0) return ERR_FAILED;
      absent = 0;
    }
    if (!WriteAbsentLists(chunk, absent)) return ERR_FAILED;
  }
  for (CCommandList* list : {m_pClickedWaiters, m_pDraggedWaiters, m_pTurnedWaiters, m_pLoadedWaiters}) {
    if (WriteOptionalList(tree, chunk, list) < 0) return ERR_FAILED;
  }
  if (!write(OBJECT_STATE_END_MARKER)) return ERR_FAILED;
  // A class whose own fields could not be written leaves a record that no load would read
  // back: the save fails.
  if (SaveStateEx(tree, chunk) < 0) return ERR_FAILED;

  CUtilsStreamChunk* messages = tree->CreateChunk(OBJECT_MESSAGES_CHUNK, chunk);
  const u32 messageCount = m_listMessages.GetCount();
  if (!messages || !messages->Write(&messageCount, 4, 1)) return ERR_FAILED;
  for (void* item = m_listMessages.GetFirst(); item; item = m_listMessages.GetNext()) {
    const auto* message = static_cast<const ObjectMessage*>(item);
    if (!messages->WriteStringA(message->m_szText, true) || !messages->Write(&message->m_nWParam, 4, 1) ||
        !messages->Write(&message->m_nLParam, 4, 1)) {
      return ERR_FAILED;
    }
  }

  CUtilsStreamChunk* effects = tree->CreateChunk(OBJECT_EFFECTS_CHUNK, chunk);
  if (!effects) return ERR_FAILED;
  if (m_pEffects) {
    if (m_pEffects->SaveState(tree, effects) < 0) return ERR_FAILED;
  } else {
    // An object without its manager (never loaded) has no effects.
    const u32 empty[3] = {0, 0, 0};
    if (!effects->Write(empty, 4, 3)) return ERR_FAILED;
  }

  // Closed steps are on their way out: they are neither counted nor written, so that the
  // count always matches the records that follow.
  CUtilsStreamChunk* steps = tree->CreateChunk(OBJECT_STEPS_CHUNK, chunk);
  u32 open = 0;
  for (void* item = m_listTutoSteps.GetFirst(); item; item = m_listTutoSteps.GetNext()) {
    if (!static_cast<const TutoStep*>(item)->m_bClosed) ++open;
  }
  if (!steps || !steps->Write(&open, 4, 1)) return ERR_FAILED;
  for (void* item = m_listTutoSteps.GetFirst(); item; item = m_listTutoSteps.GetNext()) {
    const auto* step = static_cast<const TutoStep*>(item);
    if (step->m_bClosed) continue;
    if (!WriteTutoStep(steps, *step)) return ERR_FAILED;
  }
  return 0;
}

i32 CObjectsBase::LoadState(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  LoadedObjectState loaded;
  const i32 read = ReadObjectState(m_pSharedInfos, chunk, &loaded);
  if (read < 0) return read;
  const ObjectRecordHead& head = loaded.head;
  // A record of another item count belongs to other files: its per-item lists and indexes
  // would be taken for other items, or past the end of the arrays.
  if (head.elementCount != m_nElementCount || !RowOf(head.constructPosition, m_nConstructPositionCount)) {
    return ERR_INVALID_DATA;
  }
  // Effects animate items of their own object only.
  if (loaded.effects && !loaded.effects->Addresses(m_nIndex, m_nElementCount)) return ERR_INVALID_DATA;

  // Everything was read and checked: the object takes it over. Lists the record marks absent
  // stay absent; the queue and the steps are replaced, never merged.
  ClearWaiters();
  m_ppItemClickedWaiters = loaded.itemLists;
  m_ppItemAnimationWaiters = loaded.itemLists ? loaded.itemLists + m_nElementCount : nullptr;
  m_nWaiterArrayCount = m_nElementCount;
  loaded.itemLists = nullptr;
  m_pClickedWaiters = loaded.objectLists[0];
  m_pDraggedWaiters = loaded.objectLists[1];
  m_pTurnedWaiters = loaded.objectLists[2];
  m_pLoadedWaiters = loaded.objectLists[3];
  for (CCommandList*& list : loaded.objectLists) list = nullptr;
  ClearObjectMessages();
  m_listMessages.Swap(loaded.messages);
  ClearTutoSteps();
  m_listTutoSteps.Swap(loaded.steps);
  if (loaded.effects) {
    CEffectManager* previous = m_pEffects;
    m_pEffects = loaded.effects;
    loaded.effects = previous;
    m_pEffects->ApplyLoadedCycles();
  }

  m_nMouseMode = head.mouseMode;
  m_bNotInterface = head.notInterface;
  m_fAlpha = head.alpha;
  m_nPressedElement = head.pressed;
  m_nTurnedElement = head.turned;
  m_bLayeredPass = head.layered;
  m_fBrightness = head.brightness;
  m_nMoveHandle = head.moveHandle;
  for (u32 k = 0; k < 3; ++k) m_vMoveOffset[k] = head.moveOffset[k];
  m_nCurrentConstructPosition = head.constructPosition;
  m_nRunState = head.runState;
  m_nLoadedChapter = head.loadedChapter;
  m_nLevelFlags = head.levelFlags;
  return 0;
}

// ---- Element records ----

i32 CObjectsBase::SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, ElementInfo* element) {
  if (!tree || !chunk || !element) return ERR_FAILED;
  const ElementInfo& e = *element;
  ElementRecord r{};
  for (u32 k = 0; k < 3; ++k) {
    r.base[k] = e.m_vBase[k];
    r.anchor[k] = e.m_vAnchor[k];
    r.dragOffset[k] = e.m_vDragOffset[k];
    r.moveOffset[k] = e.m_vMoveOffset[k];
    r.animation[k] = e.m_bAnimation[k];
  }
  r.turnAngle = e.m_fTurnAngle;
  r.savedFloat = e.m_fSavedFloat;
  r.state = e.m_nState;
  r.frozen = e.m_bFrozen;
  r.noDraw = e.m_bNoDraw;
  r.noCursor = e.m_bNoCursor;
  r.drawOverride = e.m_nDrawOverride;
  r.clickSound = e.m_nClickSound;
  r.clickLoads = e.m_bClickLoads;
  r.fadeSpec = e.m_nFadeSpec;
  r.fadeHandle = e.m_nFadeHandle;
  r.alpha = e.m_fAlpha;
  r.effectHandle = e.m_nEffectHandle;
  r.alphaFactor = e.m_fAlphaFactor;
  r.dragImage = e.m_nDragImage;
  r.dragProxy = e.m_nDragProxy;
  r.dropRule = e.m_nDropRule;
  r.dropTargetRefs = e.m_nDropTargetRefs;
  r.moveHandle = e.m_nMoveHandle;
  r.gridStep = e.m_fGridStep;
  r.rotationSpec = e.m_nRotationSpec;
  r.rotationHandle = e.m_nRotationHandle;
  r.rotationOffset = e.m_fRotationOffset;
  r.savedWord2 = e.m_nSavedWord2;
  r.scaleHandle = e.m_nScaleHandle;
  r.scaleOffset = e.m_fScaleOffset;
  r.currentPosition = e.m_nCurrentPosition;
  r.currentRotation = e.m_nCurrentRotation;
  r.currentScale = e.m_nCurrentScale;
  r.currentAnimation = e.m_nCurrentAnimation;
  r.layerMask = e.m_nLayerMask;
  r.brightness = e.m_fBrightness;
  r.textId = e.m_nTextId;
  r.textColor = e.m_nTextColor;
  r.hasTextColor = e.m_bTextColor;
  r.numberValue = e.m_nNumberValue;
  r.groupCount = e.m_pGroup ? e.m_nGroupCount : 0;
  u8 packed[sizeof(ElementRecord)];
  u8* cursor = packed;
  if (!VisitElement(r, PackedWriter{cursor, packed + sizeof(packed)}) ||
      !chunk->Write(packed, 1, static_cast<u32>(cursor - packed)))
    return ERR_FAILED;
  if (r.groupCount && !chunk->Write(e.m_pGroup, 4, r.groupCount)) return ERR_FAILED;
  if (!chunk->Write(&e.m_bGrouped, 1, 1)) return ERR_FAILED;

  CUtilsStreamChunk* modifiers = tree->CreateChunk(ELEMENT_MODIFIERS_CHUNK, chunk);
  if (!modifiers) return ERR_FAILED;
  if (SaveElementTexts(tree, chunk, e) < 0) return ERR_FAILED;
  const bool present = m_bScriptActive && m_pModifiers && e.m_nEntry < m_nModifierCount;
  const u8 presentByte = present ? 1 : 0;
  if (!modifiers->Write(&presentByte, 1, 1)) return ERR_FAILED;
  if (!present) return 0;
  const u32 slots = ITEM_MODIFIER_KINDS;
  if (!modifiers->Write(&slots, 4, 1)) return ERR_FAILED;
  for (C3DObjectModifier* modifier : m_pModifiers[e.m_nEntry].m_apKinds) {
    const u8 has = modifier ? 1 : 0;
    if (!modifiers->Write(&has, 1, 1)) return ERR_FAILED;
    if (!modifier) continue;
    u8 state[MODIFIER_STATE_BYTES];
    CUtilsStreamStatic stream(UTILS_STREAM_WRITE, state, sizeof(state), nullptr);
    if (stream.Open() < 0 || modifier->SaveState(&stream, 0) < 0 || stream.Tell() != sizeof(state) ||
        !modifiers->Write(state, 1, sizeof(state))) {
      return ERR_FAILED;
    }
  }
  return 0;
}

// Inlined into the item loaders: a profile holds thousands of items.
template <class Chunk>
[[gnu::always_inline]] inline i32 CObjectsBase::LoadElementRecord(Chunk* chunk, ElementInfo* element,
                                                                 const u8* modifiers) {
  LoadedElementState loaded;
  const i32 read = ReadElementState(m_pSharedInfos, chunk, m_nElementCount, &loaded, modifiers);
  if (read < 0) return read;
  ElementInfo& e = *element;
  using R = ElementRecord;
  const u8* r = loaded.record;
  if (!SavedRowsValid(r, e, m_pEffects)) return ERR_INVALID_DATA;
  const bool restore = loaded.modifiers;
  if (restore) {
    if (!m_pModifiers || e.m_nEntry >= m_nModifierCount) {
      if (m_pSharedInfos) {
        UtilsLog(m_pSharedInfos->m_szLogPath, 0, u"# CObjectsBase::LoadElementFromProfile - have out of focus loaded objects\n");
      }
      return ERR_FAILED;
    }
    C3DObjectModifier* const* kinds = m_pModifiers[e.m_nEntry].m_apKinds;
    // A state for a slot the item does not have belongs to another model.
    for (u32 k = 0; k < ITEM_MODIFIER_KINDS; ++k) {
      if (loaded.has[k] && !kinds[k]) return ERR_INVALID_DATA;
    }
    // Each modifier checks its state against its own tables; should one refuse, those already
    // set get their previous state back.
    u8 previous[ITEM_MODIFIER_KINDS][MODIFIER_STATE_BYTES];
    u32 applied = 0;
    bool refused = false;
    for (; applied < ITEM_MODIFIER_KINDS && !refused; ++applied) {
      if (!loaded.has[applied]) continue;
      CUtilsStreamStatic before(UTILS_STREAM_WRITE, previous[applied], MODIFIER_STATE_BYTES, nullptr);
      CUtilsStreamStatic after(UTILS_STREAM_READ, loaded.states[applied], MODIFIER_STATE_BYTES, nullptr);
      refused = before.Open() < 0 || kinds[applied]->SaveState(&before, 0) < 0 || after.Open() < 0 ||
                kinds[applied]->LoadState(&after) < 0;
    }
    if (refused) {
      // The refused one (applied - 1) kept its state.
      for (u32 k = 0; k + 1 < applied; ++k) {
        if (!loaded.has[k]) continue;
        CUtilsStreamStatic back(UTILS_STREAM_READ, previous[k], MODIFIER_STATE_BYTES, nullptr);
        if (back.Open() == 0) kinds[k]->LoadState(&back);
      }
      return ERR_INVALID_DATA;
    }
  }

  StoreSavedRecord(r, e);
  if (e.m_pGroup) UTILS_FREE(e.m_pGroup);
  e.m_pGroup = loaded.group.release();
  e.m_nGroupCount = Saved<&R::groupCount>(r);
  e.m_bGrouped = loaded.grouped;
  // Most items have no overlay and no saved view.
  if ((e.m_pText || e.m_pNumber || loaded.texts) && RestoreElementTexts(m_pSharedInfos, &e, loaded) < 0)
    return ERR_OUT_OF_MEMORY;

  if (restore && e.m_pAnimations && e.m_nCurrentAnimation < e.m_nAnimationCount) {
    const NamedAnimation& row = e.m_pAnimations[e.m_nCurrentAnimation];
    const bool fromStart = e.m_bAnimation[0] != 0;
    SetElementAnimationRange(e.m_nEntry, row.m_nFirstKey, AnimationRangeEnd(row), row.m_fDuration, fromStart);
    StartElementAnimation(e.m_nEntry, fromStart ? 0 : row.m_nStartMode,
                          e.m_bTextureAnimMode && e.m_bTextureAnimModeEnable, e.m_bAnimation[1] != 0, 0);
    if (e.m_bAnimation[2]) RandomizeElementAnimation(e.m_nEntry);
  }
  return 0;
}

i32 CObjectsBase::LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) {
  if (!chunk || !element) return ERR_FAILED;
  const i32 result = LoadElementRecord(chunk, element);
  return result < 0 ? result : LoadElementStateEx(chunk, element);
}

// ---- All items ----

namespace {

// The item name that opens an element chunk: an inverted string record, read in place from
// the chunk's bytes rather than by the stream's ReadStringA, and refused where ReadStringA
// refuses it. Its name is compared with an item's as it lies, and only copied out (complemented
// back) for a search by name.
class SavedItemName {
  static constexpr size_t kLocalRecord = 64;

 public:
  SavedItemName() = default;
  SavedItemName(const SavedItemName&) = delete;
  SavedItemName& operator=(const SavedItemName&) = delete;

  // Reads the record at the chunk's position; false when it is short or damaged (a character
  // size other than 1, a length past the chunk's bytes).
  template <class Chunk>
  bool Read(Chunk* chunk) {
    u32 length = 0;
    if (!chunk->Read(&length, 4, 1)) return false;
    if (length == 0) return true;  // a null name
    // The character size and the characters are taken at once: the read fails exactly when
    // one of them would not be there.
    if (length > UTILS_STREAM_STRING_MAX) return false;
    const u8* record = chunk->ReadInPlace(length + 1);
    if (!record || record[0] != 1) return false;
    m_pStored = record + 1;
    m_nStored = length;
    m_nReadable = length + chunk->GetBytesLeft();
    return true;
  }
  bool IsNull() const { return !m_pStored; }
  // Whether the name is empty: the record of an unnamed item.
  bool IsEmpty() const { return m_pStored && (m_nStored == 1 || m_pStored[0] == 0xFF); }
  // Whether the name is the whole of name (null: no name). Every stored byte but the last is
  // complemented; the name ends at its first zero (a complemented 0xFF), and what follows it
  // is never looked at. Compared a byte at a time up to the end of either: nothing past the
  // end of name is read.
  bool Is(const char* name) const {
    if (!m_pStored || !name) return false;
    const u32 last = m_nStored - 1;
    for (u32 i = 0; i < last; ++i) {
      const char c = static_cast<char>(~m_pStored[i]);
      if (name[i] != c) return false;
      if (c == 0) return true;
    }
    return name[last] == 0;
  }
  // Whether the record is the one a save writes for the item of that key and name (the name's
  // bytes complemented, then a terminator), found by the key alone for a name of up to
  // SAVED_NAME_KEY_BYTES bytes: the item's name is then not read. false for any other record,
  // which Is may still take (a name that ends early).
  bool IsSavedAs(const SavedNameKey& key, const char* name) const {
    return m_pStored && StoredAs(m_pStored, m_nStored, m_nReadable, key, name);
  }
  // IsSavedAs for the characters of a record at stored, with its length word `length`, and
  // `readable` bytes of its chunk from stored on.
  static bool StoredAs(const u8* stored, u32 length, u32 readable, const SavedNameKey& key, const char* name) {
    if (length != key.m_nLength + 1) return false;
    const u32 head = key.m_nLength < SAVED_NAME_KEY_BYTES ? key.m_nLength : SAVED_NAME_KEY_BYTES;
#if defined(__SSE2__)
    static_assert(SAVED_NAME_KEY_BYTES == 16, "one vector");
    if (readable >= SAVED_NAME_KEY_BYTES) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored));
      const __m128i wanted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key.m_aHead));
      const u32 equal = static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
      const u32 mask = (1u << head) - 1;
      if ((equal & mask) != mask) return false;
    } else
#endif
    {
      for (u32 i = 0; i < head; ++i) {
        if (stored[i] != key.m_aHead[i]) return false;
      }
    }
    for (u32 i = head; i < key.m_nLength; ++i) {
      if (static_cast<u8>(~stored[i]) != static_cast<u8>(name[i])) return false;
    }
    return true;
  }
  // Complements the name back into the record's own buffer; false when a long name cannot be
  // held. Then Text and Length.
  bool Decode() {
    if (!m_pStored) return true;
    char* text = m_aLocal;
    if (m_nStored > sizeof(m_aLocal)) {
      m_heap.reset(static_cast<char*>(UTILS_ALLOC(m_nStored)));
      if (!(text = m_heap.get())) return false;
    }
    u32 length = 0;
    for (const u32 last = m_nStored - 1; length != last; ++length) {
      const char c = static_cast<char>(~m_pStored[length]);
      if (!c) break;
      text[length] = c;
    }
    text[length] = 0;
    m_pText = text;
    m_nLength = length;
    return true;
  }
  // Writes name as the record Read reads (the stream's inverted string record, as WriteStringA
  // writes it) in one write; false when it cannot be written.
  static bool Write(CUtilsStreamChunk* chunk, const char* name) {
    const size_t length = name ? std::strlen(name) + 1 : 0;
    if (!name || length + 5 > kLocalRecord) return chunk->WriteStringA(name, true);
    u8 record[kLocalRecord];
    const u32 stored = static_cast<u32>(length);
    std::memcpy(record, &stored, 4);
    record[4] = 1;
    for (size_t i = 0; i + 1 < length; ++i) record[5 + i] = static_cast<u8>(~static_cast<u8>(name[i]));
    record[4 + length] = 0;
    return chunk->Write(record, 1, static_cast<u32>(length + 5));
  }
  // After Decode: the name, or null for a null record.
  const char* Text() const { return m_pText; }
  // Its bytes before the terminator.
  u32 Length() const { return m_nLength; }

 private:
  const u8* m_pStored = nullptr;  // the characters as stored, in the chunk's bytes
  u32 m_nStored = 0;              // with the terminator
  u32 m_nReadable = 0;            // the chunk's bytes from m_pStored on
  char m_aLocal[kLocalRecord];
  UtilsBuffer<char> m_heap;
  const char* m_pText = nullptr;
  u32 m_nLength = 0;
};

// A save lists the items in index order, and a large game holds many more of them than the
// caches do: while item `next` loads, the parts of its record that a load reads and writes are
// fetched a few items ahead (its name is matched by its key: see SavedNameKey). An item loaded
// out of order only loses the head start.
constexpr u32 kRecordsFetchedAhead = 6;
// The same for the saved bytes: the next item's chunk comes in while one loads (an item's
// chunk is about four cache lines).
constexpr u32 kSavedBytesFetchedAhead = 512;
constexpr u32 kCacheLineBytes = 64;
// The lines of an item's record that a load reads and writes: from its name to its last field
// a load writes, in a record that starts on a line (ELEMENT_RECORD_ALIGNMENT).
constexpr size_t kLoadedFirst = offsetof(ElementInfo, m_szName);
constexpr size_t kLoadedLines =
    offsetof(ElementInfo, m_bGrouped) / kCacheLineBytes - kLoadedFirst / kCacheLineBytes + 1;
static_assert(ELEMENT_RECORD_ALIGNMENT % kCacheLineBytes == 0, "records start on a line");
template <size_t... kLine>
[[gnu::always_inline]] inline void PrefetchLines(const char* first, std::index_sequence<kLine...>) {
  (__builtin_prefetch(first + kLine * kCacheLineBytes, 1), ...);
}
// Those lines of an item's record, and its name key.
[[gnu::always_inline]] inline void PrefetchElementForLoad(const ElementInfo& e, const SavedNameKey* key) {
  const char* const record = reinterpret_cast<const char*>(&e);
  PrefetchLines(record + kLoadedFirst / kCacheLineBytes * kCacheLineBytes, std::make_index_sequence<kLoadedLines>{});
  if (key) __builtin_prefetch(key);
}
[[gnu::always_inline]] inline void PrefetchElementsAhead(const ElementInfo* elements, const SavedNameKey* keys,
                                                         u32 count, u32 next) {
  if (next + kRecordsFetchedAhead < count)
    PrefetchElementForLoad(elements[next + kRecordsFetchedAhead], keys ? &keys[next + kRecordsFetchedAhead] : nullptr);
}

}  // namespace

i32 CObjectsBase::SaveElementsToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* objectChunk) {
  if (!tree || !objectChunk) return ERR_FAILED;
  for (u32 i = 0; i < m_nElementCount; ++i) {
    ElementInfo* element = GetElement(i);
    CUtilsStreamChunk* chunk = tree->CreateChunk(ELEMENT_STATE_CHUNK, objectChunk);
    if (!chunk || !SavedItemName::Write(chunk, element->m_szName) || SaveElementToProfile(tree, chunk, element) < 0) {
      return ERR_FAILED;
    }
  }
  return 0;
}

void CObjectsBase::PrefetchItemsForLoad() const {
  // The items after these are fetched as the load goes (PrefetchElementsAhead).
  if (typeid(*this) != typeid(CObjectsBase) || !m_pElements) return;
  const bool keyed = m_pElementNameKeys && m_nElementNameCount == m_nElementCount;
  for (u32 i = 0; i < m_nElementCount && i < kRecordsFetchedAhead; ++i)
    PrefetchElementForLoad(m_pElements[i], keyed ? &m_pElementNameKeys[i] : nullptr);
}

i32 CObjectsBase::LoadElementsFromProfile(CUtilsStreamChunk* objectChunk) {
  if (!objectChunk) return ERR_FAILED;
  // Item names are unique within an object (the element file reader sees to it), so a second
  // chunk for one item would load over the first: such a profile is refused.
  UtilsBuffer<u8> seen;
  if (m_nElementCount) {
    seen.reset(static_cast<u8*>(UTILS_CALLOC(m_nElementCount, 1)));
    if (!seen) return ReportOutOfMemory(m_pSharedInfos);
  }
  // A save lists the items in index order: the n-th element chunk is tried against item n
  // first, when names tell the items apart (as FindItemByName tries it).
  const bool alone = m_pElementNameIndex && m_nElementNameCount == m_nElementCount && m_bElementNamesDistinct;
  u32 listed = 0;
  // Several items may have no name: the k-th unnamed record is the k-th unnamed item's. The
  // next one is looked for from here.
  u32 unnamed = 0;
  // A plain object's items are its own records, loaded here without a call through the
  // class's table per item; a class of its own may load them its own way and gets each item
  // through LoadElementFromProfile.
  const bool plain = typeid(*this) == typeid(CObjectsBase);
  auto anyItemAt = [this, plain](u32 i) { return plain ? &m_pElements[i] : GetElement(i); };
  // One element chunk: 0, or the code that stops the load.
  auto load = [&](auto* chunk, const u8* modifiers) __attribute__((always_inline)) -> i32 {
    // Read where they lie, the element chunks are a plain object's.
    constexpr bool kInPlace = std::is_same_v<decltype(chunk), CUtilsChunkCursor*>;
    auto itemAt = [&](u32 i) { return kInPlace ? &m_pElements[i] : anyItemAt(i); };
    SavedItemName name;
    if (!name.Read(chunk)) return ERR_FAILED;
    const u32 likely = listed++;
    i32 item = -1;
    if (name.IsNull()) {
      return 0;
    } else if (name.IsEmpty()) {
      while (unnamed < m_nElementCount && !(itemAt(unnamed)->m_szName && !itemAt(unnamed)->m_szName[0])) ++unnamed;
      // More unnamed records than unnamed items: the extra ones are of items no longer in the game.
      if (unnamed == m_nElementCount) return 0;
      item = static_cast<i32>(unnamed++);
    } else if (alone && likely < m_nElementCount &&
               (name.IsSavedAs(m_pElementNameKeys[likely], itemAt(likely)->m_szName) ||
                name.Is(itemAt(likely)->m_szName))) {
      item = static_cast<i32>(likely);
    } else {
      if (!name.Decode()) return ERR_FAILED;
      item = FindItemByName(name.Text(), name.Length());
    }
    if (item < 0) return 0;
    if (seen.get()[item]) return ERR_INVALID_DATA;
    seen.get()[item] = 1;
    ElementInfo* element = itemAt(static_cast<u32>(item));
    // A plain object's LoadElementStateEx reads nothing.
    if constexpr (kInPlace) {
      return LoadElementRecord(chunk, element, modifiers);
    } else {
      (void)modifiers;  // only a cursor's walk meets it
      return plain ? LoadElementRecord(chunk, element) : LoadElementFromProfile(chunk, element);
    }
  };
  // The chunk of a plain object's item as a save writes it for the item listed next, when
  // names tell the items apart: its name by the item's key, no group, its lone modifiers'
  // chunk (modifiers: its byte) saying none, no overlay on either side; the data bytes of the
  // chunk are taken at once from where they lie, checked as load checks them, and the item
  // takes them. true when it did; false, with nothing done, for any other chunk or one the
  // item cannot take, which load then reads, takes or refuses. Out of line: it keeps its
  // values in registers, where the general load would not. What it reads of the object it
  // holds by value: one load each per item rather than two.
  auto asSaved = [&listed, count = m_nElementCount, elements = m_pElements, keys = m_pElementNameKeys,
                  seenAt = seen.get(), effects = static_cast<const CEffectManager*>(m_pEffects)](
                     const u8* data, u32 length, u8 modifiers) __attribute__((noinline)) -> bool {
    using R = ElementRecord;
    const u32 likely = listed;
    if (likely >= count || modifiers != 0 || length < 5) return false;
    u32 nameLength;
    std::memcpy(&nameLength, data, 4);
    ElementInfo& e = elements[likely];
    // An unnamed item's record (one character) is found by its order among the unnamed.
    if (nameLength <= 1 || nameLength > UTILS_STREAM_STRING_MAX || data[4] != 1 ||
        length != 5 + nameLength + ELEMENT_RECORD_BYTES + 1 ||
        !SavedItemName::StoredAs(data + 5, nameLength, length - 5, keys[likely], e.m_szName))
      return false;
    const u8* const r = data + 5 + nameLength;
    const u8 grouped = r[ELEMENT_RECORD_BYTES];
    if (seenAt[likely] || !SavedRecordValid(r, count) || Saved<&R::groupCount>(r) != 0 ||
        !Flag(grouped) || e.m_pText || e.m_pNumber || !SavedRowsValid(r, e, effects))
      return false;
    seenAt[likely] = 1;
    StoreSavedRecord(r, e);
    if (e.m_pGroup) UTILS_FREE(e.m_pGroup);
    e.m_pGroup = nullptr;
    e.m_nGroupCount = 0;
    e.m_bGrouped = grouped;
    return true;
  };
  // A plain object's element chunks, read from a file, are read where they lie.
  ObjectChildKinds kinds;
  CUtilsChunkCursor items;
  if (plain && objectChunk->GetLoadedChildren(&items)) {
    // Most items hold their modifiers' chunk alone, one byte long: its header is checked with
    // the item's.
    const u8* modifiers = nullptr;
    for (CUtilsChunkCursor chunk;
         items.NextChildWithLeaf(&chunk, ELEMENT_STATE_CHUNK, ELEMENT_MODIFIERS_CHUNK, 1, &modifiers);) {
      if (chunk.GetId() != ELEMENT_STATE_CHUNK) {
        if (kinds.Repeated(chunk.GetId())) return ERR_INVALID_DATA;
        continue;
      }
      PrefetchElementsAhead(m_pElements, alone ? m_pElementNameKeys : nullptr, m_nElementCount, listed);
      items.FetchChildrenAhead(kSavedBytesFetchedAhead);
      if (modifiers && alone && asSaved(chunk.GetUnread(), chunk.GetBytesLeft(), *modifiers)) {
        ++listed;
        continue;
      }
      if (const i32 result = load(&chunk, modifiers); result < 0) return result;
    }
    return 0;
  }
  CUtilsStreamChunkWalk children(objectChunk);
  while (CUtilsStreamChunk* chunk = children.Next(ELEMENT_STATE_CHUNK, OBJECT_STEPS_CHUNK)) {
    if (chunk->GetId() != ELEMENT_STATE_CHUNK) {
      if (kinds.Repeated(chunk->GetId())) return ERR_INVALID_DATA;
      continue;
    }
    if (const i32 result = load(chunk, nullptr); result < 0) return result;
  }
  return 0;
}

namespace {
// Reads past the item name that opens an item's chunk; false when it cannot be read.
bool SkipElementName(CUtilsStreamChunk* chunk) {
  SavedItemName name;
  return name.Read(chunk);
}
}  // namespace

i32 CObjectsBase::CheckSavedState(CSharedInfos* shared, CUtilsStreamChunk* objectChunk, SavedObjectSummary* summary) {
  if (!objectChunk || !summary) return ERR_FAILED;
  LoadedObjectState loaded;
  i32 result = ReadObjectState(shared, objectChunk, &loaded);
  if (result < 0) return result;
  *summary = SavedObjectSummary{};
  summary->m_nElementCount = loaded.elementCount;
  for (u32 i = 0; loaded.itemLists && i < 2 * loaded.elementCount; ++i)
    summary->m_nWaitingLists += loaded.itemLists[i] ? 1 : 0;
  for (CCommandList* list : loaded.objectLists) summary->m_nWaitingLists += list ? 1 : 0;
  summary->m_nMessages = loaded.messages.GetCount();
  summary->m_nSteps = loaded.steps.GetCount();
  summary->m_nEffects = loaded.effects ? loaded.effects->GetEffectCount() : 0;
  summary->m_nRunState = loaded.head.runState;
  summary->m_nConstructPosition = loaded.head.constructPosition;
  ObjectChildKinds kinds;
  CUtilsStreamChunkWalk children(objectChunk);
  while (CUtilsStreamChunk* chunk = children.Next(ELEMENT_STATE_CHUNK, OBJECT_STEPS_CHUNK)) {
    if (chunk->GetId() != ELEMENT_STATE_CHUNK) {
      if (kinds.Repeated(chunk->GetId())) return ERR_INVALID_DATA;
      continue;
    }
    if (!SkipElementName(chunk)) return ERR_FAILED;
    LoadedElementState element;
    result = ReadElementState(shared, chunk, loaded.elementCount, &element);
    if (result < 0) return result;
    ++summary->m_nElementChunks;
  }
  return 0;
}

i32 CObjectsBase::CheckSavedClassState(CUtilsStreamChunk* objectChunk, const SavedObjectSummary& saved) {
  if (!objectChunk || m_pElements) return ERR_FAILED;
  // Blank items, one per saved record: a count beyond the records cannot come from the game,
  // and would size the items from the file alone.
  const u32 count = saved.m_nElementCount;
  if (count > saved.m_nElementChunks) return ERR_INVALID_DATA;
  if (count) {
    m_pElements = AllocElements(count);
    if (!m_pElements) return ReportOutOfMemory(m_pSharedInfos);
    m_nElementCount = count;
    for (u32 i = 0; i < count; ++i) {
      InitElement(i);
      GetElement(i)->m_nEntry = i;
    }
  }
  // The rows themselves are not known without the files: only the saved one is taken to exist
  // (a saved row 0xFFFFFFFF leaves 0 rows, which LoadState refuses).
  m_nConstructPositionCount = saved.m_nConstructPosition + 1;
  const i32 result = LoadState(objectChunk);
  if (result < 0) return result;
  u32 k = 0;
  CUtilsStreamChunkWalk children(objectChunk);
  for (CUtilsStreamChunk* chunk; k < count && (chunk = children.Next(ELEMENT_STATE_CHUNK, ELEMENT_STATE_CHUNK));) {
    if (!SkipElementName(chunk)) return ERR_FAILED;
    LoadedElementState element;
    i32 own = ReadElementState(m_pSharedInfos, chunk, count, &element);
    if (own >= 0) own = LoadElementStateEx(chunk, GetElement(k));
    if (own < 0) return own;
    ++k;
  }
  return 0;
}

// ---- Tutorial steps ----

bool ReadTutoStep(CUtilsStreamChunk* chunk, TutoStep* step) {
  u32 words[5];
  if (!chunk->Read(words, 4, 5) || !chunk->Read(&step->m_nStepFlags, 4, 1) || !chunk->Read(&step->m_fDelay, 4, 1) ||
      !chunk->Read(&step->m_nItemFlags, 4, 1))
    return false;
  step->m_nPusher = words[0];
  step->m_nTargetObject = words[1];
  step->m_nTargetItem = static_cast<i32>(words[2]);
  step->m_nPosition = words[3];
  step->m_nTextId = words[4];
  return chunk->ReadStringA(&step->m_szTextName, true) && chunk->ReadStringA(&step->m_szCallback, true);
}

bool WriteTutoStep(CUtilsStreamChunk* chunk, const TutoStep& step) {
  const u32 words[6] = {step.m_nPusher, step.m_nTargetObject, static_cast<u32>(step.m_nTargetItem),
                        step.m_nPosition, step.m_nTextId, step.m_nStepFlags};
  return chunk->Write(words, 4, 6) && chunk->Write(&step.m_fDelay, 4, 1) && chunk->Write(&step.m_nItemFlags, 4, 1) &&
         chunk->WriteStringA(step.m_szTextName, true) && chunk->WriteStringA(step.m_szCallback, true);
}
