// C3DObjectRaw: the ".3dx" reader and writer and the three sources (memory, packer entry,
// file). Vertex records and indexes are read in runs and decoded field by field straight into
// the record's arrays, so large meshes do not cost one stream call per number: a memory
// stream's runs are decoded where its bytes lie, any other stream's go through a block buffer.
#include <cstring>
#include <memory>
#include <new>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Orvane3D/3DObjectModifier.h"
#include "Orvane3D/3DObjectRaw.h"
#include "Orvane3D/WavefrontReader.h"
#include "OrvaneUtils/ResPacker.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStream.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr u32 kBlockBytes = 64 * 1024;

// Bytes of one vertex record and of the fixed part of one entry record for the flags.
u32 VertexBytes(u32 flags) {
  return (flags & MESH_POSITIONS ? 12 : 0) + (flags & MESH_NORMALS ? 12 : 0) + (flags & MESH_DIFFUSE ? 4 : 0) +
         (flags & MESH_SPECULAR ? 4 : 0) + (flags & MESH_UV ? 8 : 0);
}

// The smallest entry record: the nine words, the fixed sections and an empty string for each
// name section.
u32 MinEntryBytes(u32 flags) {
  return 36 + (flags & MESH_ENTRY_PARAMS ? 12 : 0) + (flags & MESH_ENTRY_NAMES ? 4 : 0) +
         (flags & MESH_TEXTURE_NAMES ? 4 : 0) + (flags & MESH_TEXTURE_FLAGS ? 4 : 0) +
         (flags & MESH_TEXTURE_OPTIONS ? 4 : 0) + (flags & MESH_MATERIALS ? 68 : 0);
}

// The vertex sections: their arrays are all overwritten when the file holds them.
constexpr u32 kVertexSections = MESH_POSITIONS | MESH_NORMALS | MESH_DIFFUSE | MESH_SPECULAR | MESH_UV;

void Put(u8*& p, const f32* v, u32 count) {
  std::memcpy(p, v, 4 * count);
  p += 4 * count;
}

void Put(u8*& p, u32 v) {
  std::memcpy(p, &v, 4);
  p += 4;
}

// The memory stream whose bytes a reader may decode where they lie instead of copying them into
// a buffer first: a plain memory stream (not a class derived from it, whose reads may differ)
// that reads without swapping, over a block whose positions all fit Seek. Null for any other
// stream (files, packer entries), which is read through a buffer.
CUtilsStreamStatic* InPlace(CUtilsStream* stream) {
  if (typeid(*stream) != typeid(CUtilsStreamStatic)) return nullptr;
  auto* memory = static_cast<CUtilsStreamStatic*>(stream);
  const u8 flags = memory->GetFlags();
  if (!(flags & UTILS_STREAM_READ) || (flags & UTILS_STREAM_SWAP_READ)) return nullptr;
  return memory->GetBlock() && memory->GetSize() <= INT32_MAX ? memory : nullptr;
}

// Reads count items of itemSize bytes: in place from a memory stream (see InPlace; the stream
// moves past them), else into buffer, which must hold them. Their first byte; null when the
// stream holds fewer.
const u8* ReadRun(CUtilsStream* stream, CUtilsStreamStatic* memory, u8* buffer, u32 itemSize, u32 count) {
  if (!memory) return stream->Read(buffer, itemSize, count) ? buffer : nullptr;
  const u64 bytes = static_cast<u64>(itemSize) * count;
  if (bytes > memory->GetBytesLeft()) return nullptr;
  const u32 at = memory->Tell();
  // Within the block, whose size fits an i32.
  if (!memory->Seek(static_cast<i32>(at + bytes), 0)) return nullptr;
  return memory->GetBlock() + at;
}

// Where a run's vertex records go: the byte address of the run's first vertex in the array of
// each section the file holds; null for a section it does not.
struct VertexTargets {
  u8* positions;
  u8* normals;
  u8* diffuse;
  u8* specular;
  u8* uv;
};

// Decodes record v of a run and answers the next one. A three-float field is moved as kWide
// bytes: with 16, one store moves it, its fourth float landing on the next vertex's first one
// until that vertex is written (the bytes read past it are the record's next field or the next
// record); the run's last record is moved with 12.
template <u32 kWide>
const u8* DecodeRecord(const u8* p, const VertexTargets& t, u32 v) {
  if (t.positions) {
    std::memcpy(t.positions + 12 * static_cast<size_t>(v), p, kWide);
    p += 12;
  }
  if (t.normals) {
    std::memcpy(t.normals + 12 * static_cast<size_t>(v), p, kWide);
    p += 12;
  }
  if (t.diffuse) {
    std::memcpy(t.diffuse + 4 * static_cast<size_t>(v), p, 4);
    p += 4;
  }
  if (t.specular) {
    std::memcpy(t.specular + 4 * static_cast<size_t>(v), p, 4);
    p += 4;
  }
  if (t.uv) {
    std::memcpy(t.uv + 8 * static_cast<size_t>(v), p, 8);
    p += 8;
  }
  return p;
}

#if defined(__SSE2__)
// The full layout (the five sections, 10 words a record) is decoded four records at a time into
// whole 16-byte rows of each array: 10 stores for the four instead of 20. A word's place in
// the four records is counted in words from their start.
constexpr u32 kFullWords = 10;

__m128 LoadWords(const u8* p, u32 word) { return _mm_loadu_ps(reinterpret_cast<const float*>(p + 4 * word)); }

// The three-word field at word `first` of each of the four records, as three rows at out:
// (f0 f1 f2 | f10) (f11 f12 | f20 f21) (f22 | f30 f31 f32), each word fN being word first + N.
void DecodeFourTriples(const u8* p, u32 first, u8* out) {
  float* rows = reinterpret_cast<float*>(out);
  const __m128 pair = _mm_shuffle_ps(LoadWords(p, first + 2), LoadWords(p, first + 10), _MM_SHUFFLE(0, 0, 0, 0));
  _mm_storeu_ps(rows, _mm_shuffle_ps(LoadWords(p, first), pair, _MM_SHUFFLE(2, 0, 1, 0)));
  _mm_storeu_ps(rows + 4, _mm_shuffle_ps(LoadWords(p, first + 11), LoadWords(p, first + 18), _MM_SHUFFLE(3, 2, 1, 0)));
  _mm_storeu_ps(rows + 8, _mm_move_ss(LoadWords(p, first + 29), LoadWords(p, first + 22)));
}

// Decodes four records of the full layout into vertex v on. Reads only the four records.
void DecodeFullFour(const u8* p, const VertexTargets& t, size_t v) {
  DecodeFourTriples(p, 0, t.positions + 12 * v);
  DecodeFourTriples(p, 3, t.normals + 12 * v);
  const auto load = [p](u32 word) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * word)); };
  const auto store = [](u8* to, __m128i row) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to), row); };
  // Each record's last four words: diffuse, specular, u, v.
  const __m128i r0 = load(6), r1 = load(16), r2 = load(26), r3 = load(36);
  const __m128i low = _mm_unpacklo_epi32(r0, r1);   // d0 d1 s0 s1
  const __m128i high = _mm_unpacklo_epi32(r2, r3);  // d2 d3 s2 s3
  store(t.diffuse + 4 * v, _mm_unpacklo_epi64(low, high));
  store(t.specular + 4 * v, _mm_unpackhi_epi64(low, high));
  store(t.uv + 8 * v, _mm_unpackhi_epi64(r0, r1));
  store(t.uv + 8 * v + 16, _mm_unpackhi_epi64(r2, r3));
}
#endif

template <class T>
u8* RunTarget(T* array, u32 first, bool present) {
  return present ? reinterpret_cast<u8*>(array + first) : nullptr;
}

// Decodes n vertex records of the flags' sections into the arrays from vertex `first` on.
void DecodeVertices(const u8* p, u32 flags, C3DObjectRawData& d, u32 first, u32 n) {
  const VertexTargets t{RunTarget(d.pPositions, first, flags & MESH_POSITIONS),
                        RunTarget(d.pNormals, first, flags & MESH_NORMALS),
                        RunTarget(d.pDiffuse, first, flags & MESH_DIFFUSE),
                        RunTarget(d.pSpecular, first, flags & MESH_SPECULAR), RunTarget(d.pUV, first, flags & MESH_UV)};
  u32 v = 0;
#if defined(__SSE2__)
  if ((flags & kVertexSections) == kVertexSections) {
    for (; n - v >= 4; v += 4, p += 4 * 4 * kFullWords) DecodeFullFour(p, t, v);
  }
#endif
  for (; v + 1 < n; ++v) p = DecodeRecord<16>(p, t, v);
  for (; v < n; ++v) p = DecodeRecord<12>(p, t, v);
}

// The largest index that names a vertex from the base of every entry with indexes (0 when
// there is none): a list whose indexes are all at most this passes Validate's index checks
// without a look at each entry's range.
u32 IndexLimit(const C3DObjectRawData& d) {
  u32 base = 0;
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    const C3DObjectIndexEntry& r = d.pEntries[e];
    if (r.nIndexCount && r.nBaseVertex > base) base = r.nBaseVertex;
  }
  return base < d.nVertexCount ? d.nVertexCount - 1 - base : 0;
}

// Indexes are copied in runs of kIndexRun: the fixed count, the separate buffers and a check
// that carries nothing from one index to the next let the compiler copy and check several at a
// time.
constexpr u32 kIndexRun = 256;

// Copies kIndexRun indexes stored as Item (u16 ones widened) into out; whether one is above
// limit.
template <class Item>
[[gnu::always_inline]] inline bool CopyIndexRunOf(const u8* __restrict p, u32* __restrict out, u32 limit) {
  u32 over = 0;
  for (u32 i = 0; i < kIndexRun; ++i) {
    Item item;
    std::memcpy(&item, p + i * sizeof(Item), sizeof(Item));
    out[i] = item;
    over |= item > limit;
  }
  return over != 0;
}

// On x86-64 the run of each index size is made twice: for processors with AVX2, whose wider
// rows take half the steps, and for any other; the program picks one when it starts.
#if defined(__x86_64__)
#define INDEX_RUN_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define INDEX_RUN_CLONES
#endif
INDEX_RUN_CLONES bool WidenIndexRun(const u8* __restrict p, u32* __restrict out, u32 limit) {
  return CopyIndexRunOf<u16>(p, out, limit);
}

INDEX_RUN_CLONES bool CopyIndexRun(const u8* __restrict p, u32* __restrict out, u32 limit) {
  return CopyIndexRunOf<u32>(p, out, limit);
}

// Copies n indexes stored as Item into out; whether one is above limit.
template <class Item>
bool CopyIndices(const u8* p, u32* out, u32 n, u32 limit) {
  bool over = false;
  u32 i = 0;
  for (; n - i >= kIndexRun; i += kIndexRun) {
    const u8* run = p + static_cast<size_t>(i) * sizeof(Item);
    over |= sizeof(Item) == 2 ? WidenIndexRun(run, out + i, limit) : CopyIndexRun(run, out + i, limit);
  }
  for (; i < n; ++i) {
    Item item;
    std::memcpy(&item, p + static_cast<size_t>(i) * sizeof(Item), sizeof(Item));
    out[i] = item;
    over |= item > limit;
  }
  return over;
}

// Reads one name in the string form of the format into an empty slot. false for a short read
// or a name longer than MESH_NAME_MAX (whatever was allocated stays in the slot).
bool ReadName(CUtilsStream* stream, u32 format, char** slot) {
  if (format == MESH_FORMAT_64) return stream->ReadStringA(slot, false) && UtilsStrLenA(*slot) <= MESH_NAME_MAX;
  u32 length = 0;
  if (!stream->Read(&length, 4, 1)) return false;
  if (length == 0) return true;
  if (length > MESH_NAME_MAX || length > stream->GetBytesLeft()) return false;
  char* name = static_cast<char*>(UTILS_ALLOC(length + 1));
  if (!name) return false;
  *slot = name;
  name[length] = 0;
  return stream->Read(name, 1, length);
}

bool HasExtension(const wchar* path, const wchar* extension) {
  return path && UtilsStrEqualNoCaseW(UtilsGetFileExtensionW(path), extension) == 0;
}

}  // namespace

// ---- Reading -------------------------------------------------------------------------------

i32 C3DObjectRaw::ReadStream(CUtilsStream* stream) {
  if (!stream) return ERR_FAILED;
  // Everything is read into a mesh of its own, which is released on every path; this mesh
  // takes its data only once the whole file was read.
  C3DObjectRaw read(m_pSharedInfos);
  struct Releaser {
    C3DObjectRaw& raw;
    ~Releaser() { raw.Release(); }
  } releaser{read};
  const i32 result = read.ReadParts(stream);
  if (result < 0) return result;
  Release();
  m_pData = read.m_pData;
  read.m_pData = nullptr;
  return ERR_OK;
}

i32 C3DObjectRaw::ReadParts(CUtilsStream* stream) {
  u32 header[5];
  for (u32& word : header) {
    if (!stream->Read(&word, 4, 1)) return ERR_FAILED;
  }
  const u32 entries = header[0], vertices = header[1], indexes = header[2], format = header[3], flags = header[4];
  if (format != MESH_FORMAT_32 && format != MESH_FORMAT_64) return ERR_FAILED;
  // Counts the source cannot hold are refused before anything is allocated for them.
  const u64 least = static_cast<u64>(entries) * MinEntryBytes(flags) + static_cast<u64>(vertices) * VertexBytes(flags) +
                    (indexes ? 4 + 2 * static_cast<u64>(indexes) : 0) + (flags & MESH_MODIFIERS ? 4 : 0);
  if (least > stream->GetBytesLeft() || (VertexBytes(flags) == 0 && vertices > MESH_BARE_VERTEX_MAX)) {
    return ERR_FAILED;
  }
  // The arrays the file fills whole are not zeroed first.
  if (MakeRecord(entries, vertices, indexes, (flags & kVertexSections) | kUnsetIndexes) < 0) return ERR_FAILED;

  u32 indexBound = UINT32_MAX;
  i32 result = ReadEntries(stream, format, flags);
  if (result >= 0) result = ReadVertices(stream, flags);
  if (result >= 0) result = ReadIndices(stream, &indexBound);
  if (result >= 0 && (flags & MESH_MODIFIERS)) result = ReadModifiers(stream);
  if (result < 0) return result;
  return ValidateUpTo(indexBound) ? ERR_OK : ERR_FAILED;
}

i32 C3DObjectRaw::ReadEntries(CUtilsStream* stream, u32 format, u32 flags) {
  C3DObjectRawData& d = *m_pData;
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    u32 w[9];
    if (!stream->Read(w, 4, 9)) return ERR_FAILED;
    d.pEntries[e] = {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8]};
    if ((flags & MESH_ENTRY_PARAMS) && !stream->Read(&d.pEntryParams[3 * e], 4, 3)) return ERR_FAILED;
    if ((flags & MESH_ENTRY_NAMES) && !ReadName(stream, format, &d.ppEntryNames[e])) return ERR_FAILED;
    if ((flags & MESH_TEXTURE_NAMES) && !ReadName(stream, format, &d.ppTextureNames[e])) return ERR_FAILED;
    if ((flags & MESH_TEXTURE_FLAGS) && !stream->Read(&d.pTextureFlags[e], 4, 1)) return ERR_FAILED;
    if ((flags & MESH_TEXTURE_OPTIONS) && !stream->Read(&d.pTextureOptions[e], 4, 1)) return ERR_FAILED;
    if (flags & MESH_MATERIALS) {
      ObjectMaterial& m = d.pMaterials[e];
      if (!stream->Read(m.afDiffuse, 4, 4) || !stream->Read(m.afAmbient, 4, 4) || !stream->Read(m.afSpecular, 4, 4) ||
          !stream->Read(m.afEmissive, 4, 4) || !stream->Read(&m.fPower, 4, 1)) {
        return ERR_FAILED;
      }
    }
  }
  return ERR_OK;
}

i32 C3DObjectRaw::ReadVertices(CUtilsStream* stream, u32 flags) {
  C3DObjectRawData& d = *m_pData;
  const u32 size = VertexBytes(flags);
  if (size == 0 || d.nVertexCount == 0) return ERR_OK;
  // A memory stream is read in one run, once it is known to hold every record.
  CUtilsStreamStatic* memory = InPlace(stream);
  if (memory && static_cast<u64>(d.nVertexCount) * size > memory->GetBytesLeft()) return ERR_FAILED;
  UtilsBuffer<u8> block(memory ? nullptr : static_cast<u8*>(UTILS_ALLOC(kBlockBytes)));
  if (!memory && !block) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  const u32 perRun = memory ? d.nVertexCount : kBlockBytes / size;
  for (u32 v = 0; v < d.nVertexCount;) {
    const u32 n = d.nVertexCount - v < perRun ? d.nVertexCount - v : perRun;
    const u8* p = ReadRun(stream, memory, block.get(), 4, n * size / 4);
    if (!p) return ERR_FAILED;
    DecodeVertices(p, flags, d, v, n);
    v += n;
  }
  return ERR_OK;
}

i32 C3DObjectRaw::ReadIndices(CUtilsStream* stream, u32* bound) {
  C3DObjectRawData& d = *m_pData;
  *bound = UINT32_MAX;
  if (d.nIndexCount == 0) return ERR_OK;
  if (!stream->Read(&d.nIndexType, 4, 1)) return ERR_FAILED;
  const u32 size = d.nIndexType == INDEX_TYPE_16 ? 2 : 4;
  CUtilsStreamStatic* memory = InPlace(stream);
  UtilsBuffer<u8> block(memory ? nullptr : static_cast<u8*>(UTILS_ALLOC(kBlockBytes)));
  if (!memory && !block) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  // The indexes are checked against the entries (read by now) as they are copied, so that
  // validating the record seldom needs to go over the list again.
  const u32 limit = IndexLimit(d);
  bool over = false;
  const u32 perRun = memory ? d.nIndexCount : kBlockBytes / size;
  for (u32 i = 0; i < d.nIndexCount;) {
    const u32 n = d.nIndexCount - i < perRun ? d.nIndexCount - i : perRun;
    const u8* p = ReadRun(stream, memory, block.get(), size, n);
    if (!p) return ERR_FAILED;
    over |= size == 2 ? CopyIndices<u16>(p, d.pIndices + i, n, limit) : CopyIndices<u32>(p, d.pIndices + i, n, limit);
    i += n;
  }
  if (!over) *bound = limit;
  return ERR_OK;
}

i32 C3DObjectRaw::ReadModifiers(CUtilsStream* stream) {
  C3DObjectRawData& d = *m_pData;
  u32 marker = 0;
  if (!stream->Read(&marker, 4, 1)) return ERR_FAILED;
  if (marker != MESH_MODIFIER_MARKER) return ERR_OK;
  // A table is kept even for a mesh without entries, so that it is written back as read.
  const u32 rows = d.nEntryCount ? d.nEntryCount : 1;
  d.ppModifiers = static_cast<C3DObjectModifier**>(UTILS_CALLOC(rows, MESH_MODIFIER_SLOTS * sizeof(void*)));
  if (!d.ppModifiers) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    if (!stream->Read(&marker, 4, 1)) return ERR_FAILED;
    if (marker != MESH_MODIFIER_MARKER) continue;
    for (u32 k = 0; k < MESH_MODIFIER_SLOTS; ++k) {
      u32 present = 0, keys = 0;
      if (!stream->Read(&present, 4, 1)) return ERR_FAILED;
      if (present != MESH_MODIFIER_MARKER) continue;
      if (!stream->Read(&keys, 4, 1)) return ERR_FAILED;
      C3DObjectModifier* modifier = C3DObjectModifier::CreateFromKind(k, m_pSharedInfos);
      if (!modifier) {
        SetLastError(ERR_OUT_OF_MEMORY);
        return ERR_OUT_OF_MEMORY;
      }
      d.ppModifiers[e * MESH_MODIFIER_SLOTS + k] = modifier;
      if (modifier->Load(stream, keys) < 0) return ERR_FAILED;
    }
  }
  return ERR_OK;
}

// ---- Writing -------------------------------------------------------------------------------

i32 C3DObjectRaw::WriteStream(CUtilsStream* stream, u32 sectionFlags) {
  if (!stream || !m_pData) return ERR_FAILED;
  const C3DObjectRawData& d = *m_pData;
  const u32 header[5] = {d.nEntryCount, d.nVertexCount, d.nIndexCount, MESH_FORMAT_64, sectionFlags};
  if (!stream->Write(header, 4, 5)) return ERR_FAILED;
  i32 result = WriteEntries(stream, sectionFlags);
  if (result >= 0) result = WriteVertices(stream, sectionFlags);
  if (result >= 0) result = WriteIndices(stream);
  if (result >= 0 && (sectionFlags & MESH_MODIFIERS)) result = WriteModifiers(stream);
  return result;
}

i32 C3DObjectRaw::WriteEntries(CUtilsStream* stream, u32 flags) {
  const C3DObjectRawData& d = *m_pData;
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    const C3DObjectIndexEntry& r = d.pEntries[e];
    const u32 w[9] = {r.nSourceEntry, r.nLink,           r.nBaseVertex,    r.nVertexCount, r.nStartIndex,
                      r.nIndexCount,  r.nPrimitiveCount, r.nPrimitiveKind, r.nCullMode};
    bool ok = stream->Write(w, 4, 9);
    if (ok && (flags & MESH_ENTRY_PARAMS)) ok = stream->Write(&d.pEntryParams[3 * e], 4, 3);
    if (ok && (flags & MESH_ENTRY_NAMES)) ok = stream->WriteStringA(d.ppEntryNames[e], false);
    if (ok && (flags & MESH_TEXTURE_NAMES)) ok = stream->WriteStringA(d.ppTextureNames[e], false);
    if (ok && (flags & MESH_TEXTURE_FLAGS)) ok = stream->Write(&d.pTextureFlags[e], 4, 1);
    if (ok && (flags & MESH_TEXTURE_OPTIONS)) ok = stream->Write(&d.pTextureOptions[e], 4, 1);
    if (ok && (flags & MESH_MATERIALS)) {
      const ObjectMaterial& m = d.pMaterials[e];
      ok = stream->Write(m.afDiffuse, 4, 4) && stream->Write(m.afAmbient, 4, 4) && stream->Write(m.afSpecular, 4, 4) &&
           stream->Write(m.afEmissive, 4, 4) && stream->Write(&m.fPower, 4, 1);
    }
    if (!ok) return ERR_FAILED;
  }
  return ERR_OK;
}

i32 C3DObjectRaw::WriteVertices(CUtilsStream* stream, u32 flags) {
  const C3DObjectRawData& d = *m_pData;
  const u32 size = VertexBytes(flags);
  if (size == 0 || d.nVertexCount == 0) return ERR_OK;
  UtilsBuffer<u8> block(static_cast<u8*>(UTILS_ALLOC(kBlockBytes)));
  if (!block) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  const u32 perBlock = kBlockBytes / size;
  for (u32 v = 0; v < d.nVertexCount;) {
    const u32 n = d.nVertexCount - v < perBlock ? d.nVertexCount - v : perBlock;
    u8* p = block.get();
    for (const u32 end = v + n; v < end; ++v) {
      if (flags & MESH_POSITIONS) Put(p, &d.pPositions[v].x, 3);
      if (flags & MESH_NORMALS) Put(p, &d.pNormals[v].x, 3);
      if (flags & MESH_DIFFUSE) Put(p, d.pDiffuse[v]);
      if (flags & MESH_SPECULAR) Put(p, d.pSpecular[v]);
      if (flags & MESH_UV) Put(p, &d.pUV[v].x, 2);
    }
    if (!stream->Write(block.get(), 4, n * size / 4)) return ERR_FAILED;
  }
  return ERR_OK;
}

i32 C3DObjectRaw::WriteIndices(CUtilsStream* stream) {
  const C3DObjectRawData& d = *m_pData;
  if (d.nIndexCount == 0) return ERR_OK;
  if (!stream->Write(&d.nIndexType, 4, 1)) return ERR_FAILED;
  if (d.nIndexType != INDEX_TYPE_16) return stream->Write(d.pIndices, 4, d.nIndexCount) ? ERR_OK : ERR_FAILED;
  UtilsBuffer<u16> narrow(static_cast<u16*>(UTILS_CALLOC(d.nIndexCount, sizeof(u16))));
  if (!narrow) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  for (u32 i = 0; i < d.nIndexCount; ++i) narrow.get()[i] = static_cast<u16>(d.pIndices[i]);
  return stream->Write(narrow.get(), 2, d.nIndexCount) ? ERR_OK : ERR_FAILED;
}

i32 C3DObjectRaw::WriteModifiers(CUtilsStream* stream) {
  const C3DObjectRawData& d = *m_pData;
  const u32 marker = MESH_MODIFIER_MARKER, none = 0;
  if (!d.ppModifiers) return stream->Write(&none, 4, 1) ? ERR_OK : ERR_FAILED;
  if (!stream->Write(&marker, 4, 1)) return ERR_FAILED;
  for (u32 e = 0; e < d.nEntryCount; ++e) {
    if (!stream->Write(&marker, 4, 1)) return ERR_FAILED;
    for (u32 k = 0; k < MESH_MODIFIER_SLOTS; ++k) {
      C3DObjectModifier* modifier = d.ppModifiers[e * MESH_MODIFIER_SLOTS + k];
      if (!stream->Write(modifier ? &marker : &none, 4, 1)) return ERR_FAILED;
      if (modifier && modifier->Save(stream) < 0) return ERR_FAILED;
    }
  }
  return ERR_OK;
}

// ---- Sources -------------------------------------------------------------------------------

i32 C3DObjectRaw::OpenAndRead(CUtilsStream* stream) {
  if (!stream) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  const std::unique_ptr<CUtilsStream> owned(stream);
  const i32 result = stream->Open() >= 0 ? ReadStream(stream) : ERR_FAILED;
  stream->Close();
  return result;
}

i32 C3DObjectRaw::MakeFromAddress(const u8* data, u32 size, const wchar* name) {
  if (!HasExtension(name, u".3dx")) return ERR_FAILED;
  // Read only: the stream never writes through the block.
  return OpenAndRead(new (std::nothrow) CUtilsStreamStatic(UTILS_STREAM_READ, const_cast<u8*>(data), size, nullptr));
}

i32 C3DObjectRaw::LoadFromPacker(ResPacker* packer) {
  if (!packer || !HasExtension(packer->m_szEntryName, u".3dx")) return ERR_FAILED;
  return OpenAndRead(new (std::nothrow) CUtilsStreamPacker(UTILS_STREAM_READ, packer));
}

i32 C3DObjectRaw::LoadFromFile(const wchar* path) {
  if (HasExtension(path, u".obj")) return ReadWavefrontFile(this, path);
  // ".3ds" has no reader; nor has any other extension.
  if (!HasExtension(path, u".3dx")) return ERR_FAILED;
  return OpenAndRead(new (std::nothrow) CUtilsStreamFile(UTILS_STREAM_READ, path));
}

i32 C3DObjectRaw::SaveToFile(const wchar* path, u32 sectionFlags) {
  if (!HasExtension(path, u".3dx") || !m_pData) return ERR_FAILED;
  const std::unique_ptr<CUtilsStreamFile> stream(new (std::nothrow) CUtilsStreamFile(UTILS_STREAM_WRITE, path));
  if (!stream) {
    SetLastError(ERR_OUT_OF_MEMORY);
    return ERR_OUT_OF_MEMORY;
  }
  const i32 result = stream->Open() >= 0 ? WriteStream(stream.get(), sectionFlags) : ERR_FAILED;
  stream->Close();
  return result;
}
