// C3DObjectRaw: the raw mesh, the arrays of a mesh exactly as ".3dx" files hold them, outside
// any renderer. It reads ".3dx" files from a file, a block of memory or the packer's current
// entry, hands ".obj" files to the Wavefront reader, and writes ".3dx" files. Objects are filled
// from it (C3DObject::LoadFromRaw) and copy themselves into it (C3DObject::SaveToRaw); builders
// make one with Create or AddEntries / AddVertex / BuildSequentialIndices.
//
// Raw meshes are short-lived: made with new on the world data, filled, used, released and
// deleted by the same caller. The destructor frees nothing: call Release first.
//
// ".3dx" layout (little-endian; sections only when their flag is set):
//   header   u32 entries E, u32 vertices V, u32 indexes I, u32 format (32 or 64), u32 flags
//   E entries: 9 u32 words; [params] 3 u32; [entry name] string; [texture name] string;
//              [texture flags] u32; [texture options] u32; [material] 17 f32
//   V vertices: [position] 3 f32; [normal] 3 f32; [diffuse] u32; [specular] u32; [uv] 2 f32
//   I != 0:  u32 index type T, then I u16 (T = 1) or I u32 (any other T)
//   [modifiers] u32 block marker (7: a table follows; else the file ends), then per entry a
//              u32 entry marker (7: seven slot records follow), each slot a u32 present marker
//              (7: a modifier stream follows, starting with its key count)
//   strings: format 32: u32 n and n bytes; format 64: the stream string record, 1-byte chars
//   (u32 length with the zero, u8 1, the bytes and the zero). Length 0 is no string in both.
// The writer always writes format 64.
//
// Invariant: every array holds exactly its count of records (null when the count is 0), so
// readers of the record never need to know how it was built. Every file read is checked before
// it changes anything: counts against the bytes the source holds, entry ranges against the
// index list, index values against the vertices, modifier tables against their keys. A refused
// file leaves the raw mesh as it was.
#pragma once

#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectIndex.h"
#include "OrvaneUtils/RootObject.h"
#include "OrvaneUtils/Types.h"

struct CSharedInfos;
struct ResPacker;
class CUtilsStream;
class C3DObjectModifier;

// Section flags of a ".3dx" file: which optional sections it holds. Other bits are written as
// given and ignored when reading.
constexpr u32 MESH_POSITIONS = 0x10000;
constexpr u32 MESH_NORMALS = 0x20000;
constexpr u32 MESH_DIFFUSE = 0x40000;
constexpr u32 MESH_SPECULAR = 0x80000;
constexpr u32 MESH_UV = 0x100000;
constexpr u32 MESH_MATERIALS = 0x400000;
constexpr u32 MESH_ENTRY_PARAMS = 0x800000;
constexpr u32 MESH_ENTRY_NAMES = 0x1000000;
constexpr u32 MESH_MODIFIERS = 0x2000000;
constexpr u32 MESH_TEXTURE_NAMES = 0x4000000;
constexpr u32 MESH_TEXTURE_FLAGS = 0x8000000;
constexpr u32 MESH_TEXTURE_OPTIONS = 0x10000000;

// Header format words: they differ only in how strings are stored.
constexpr u32 MESH_FORMAT_32 = 32;
constexpr u32 MESH_FORMAT_64 = 64;

// The marker of a present modifier block, entry row or slot.
constexpr u32 MESH_MODIFIER_MARKER = 7;
// Modifier slots per entry, one per modifier kind.
constexpr u32 MESH_MODIFIER_SLOTS = 7;

// Longest entry or texture name accepted from a file, in bytes without the terminator.
constexpr u32 MESH_NAME_MAX = 4095;
// Most vertices accepted from a file without any vertex section: with records, the file's size
// bounds the vertex count; without, nothing else would bound the arrays made for them.
constexpr u32 MESH_BARE_VERTEX_MAX = 1u << 20;

struct C3DObjectRawData {
  u32 nIndexCount;
  u32 nVertexCount;
  u32 nEntryCount;
  // 1: the indexes came from (or go to) a 16-bit list; 2 or any other value: 32-bit; 0 after
  // Create.
  u32 nIndexType;
  u32* pIndices;                  // nIndexCount, relative to the entry's base vertex
  vec3* pPositions;               // nVertexCount
  u32* pDiffuse;                  // nVertexCount, 0xAARRGGBB
  u32* pSpecular;                 // nVertexCount, 0xAARRGGBB
  vec2* pUV;                      // nVertexCount
  vec3* pNormals;                 // nVertexCount
  C3DObjectIndexEntry* pEntries;  // nEntryCount
  ObjectMaterial* pMaterials;     // nEntryCount
  u32* pEntryParams;              // nEntryCount x 3 words kept for the application
  char** ppEntryNames;            // nEntryCount, owned (UtilsAlloc), null = none
  char** ppTextureNames;          // nEntryCount, stage-0 texture file names, owned, null = none
  u32* pTextureFlags;             // nEntryCount, creation flags for loading that texture
  u32* pTextureOptions;           // nEntryCount, options for loading that texture
  // Null, or nEntryCount x MESH_MODIFIER_SLOTS: slot k of entry e at e x 7 + k holds the
  // entry's modifier of kind k (owned) or null.
  C3DObjectModifier** ppModifiers;
};

class C3DObjectRaw : public CRootObject {
 public:
  // No record until Create or a read.
  explicit C3DObjectRaw(CSharedInfos* sharedInfos) : m_pSharedInfos(sharedInfos) {}
  // Frees nothing: Release runs first.
  ~C3DObjectRaw() override = default;

  // Makes a zeroed record for the counts (an existing record is released first): the index
  // array, the five vertex arrays, and per entry the records (link word -1), parameters, names,
  // texture names, flags, options and default materials; no modifier table.
  // 0; ERR_OUT_OF_MEMORY (also in m_nLastError) when an allocation fails (what was made stays
  // until Release).
  virtual i32 Create(u32 entries, u32 vertices, u32 indexes);
  // Frees every array, name and modifier (Release, then delete) and the record. Always 0,
  // also without a record.
  virtual i32 Release();
  // Reads a ".3dx" image from memory; name only supplies the extension (".3dx", any case).
  // 0; ERR_FAILED for another extension, a null block, a short or inconsistent image.
  virtual i32 MakeFromAddress(const u8* data, u32 size, const wchar* name);
  // Reads the packer's current entry, whose name must have the extension ".3dx". As above.
  virtual i32 LoadFromPacker(ResPacker* packer);
  // Reads a ".3dx" file, or a ".obj" file through the Wavefront reader (its codes). ".3ds" and
  // any other extension: ERR_FAILED. ERR_OUT_OF_MEMORY when the stream cannot be made.
  virtual i32 LoadFromFile(const wchar* path);
  // Writes a ".3dx" file with the sections of the flags (the flags word is stored as given).
  // 0; ERR_FAILED for another extension, a file that cannot be created, a failed write or no
  // record; ERR_OUT_OF_MEMORY when the stream cannot be made.
  virtual i32 SaveToFile(const wchar* path, u32 sectionFlags);
  // Appends a copy of entry `entry` of source: one new entry with the source entry's kind,
  // cull mode, parameters and name, one vertex per index position of the source entry (the
  // source's vertex arrays read at those positions), and its texture. ERR_FAILED when the entry
  // or its range is not in the source (nothing changes), or a step fails.
  virtual i32 Append(u32 entry, C3DObjectRaw* source);
  // Appends n entries of a primitive kind and cull mode: link -1, parameters {p0, p1, p2}, each
  // its own copy of name (none when null or empty), no texture, default material, empty
  // modifier slots when a table exists. Makes an empty record first when there is none.
  // 0 (also for n = 0); ERR_OUT_OF_MEMORY (also in m_nLastError), the entry count unchanged.
  virtual i32 AddEntries(u32 n, u32 primitiveKind, u32 cullMode, u32 p0, u32 p1, u32 p2, const char* name);
  // Appends one vertex to an entry: the entry's vertex count and index count and the record's
  // vertex and index counts grow by one (the new index is 0 until BuildSequentialIndices).
  // 0; ERR_FAILED for an entry out of range; ERR_OUT_OF_MEMORY (also in m_nLastError).
  virtual i32 AddVertex(u32 entry, f32 x, f32 y, f32 z, u32 diffuse, f32 u, f32 v, f32 nx, f32 ny, f32 nz,
                        u32 specular);
  // Replaces an entry's texture name by a copy of name (null: none) and sets its flags and
  // options. 0; ERR_FAILED for an entry out of range; ERR_OUT_OF_MEMORY (also in m_nLastError).
  virtual i32 SetEntryTexture(u32 entry, const char* name, u32 flags, u32 options);
  // Lays the entries out one after the other (source entry = own number, link -1, start index
  // and base vertex running sums, primitive count from the kind and index count) and sets the
  // indexes of every entry to 0, 1, 2, ... 0; ERR_OUT_OF_MEMORY (also in m_nLastError).
  virtual i32 BuildSequentialIndices();
  // Component-wise box of every position. min starts at FLT_MAX and max at FLT_MIN (the
  // smallest positive normal float): with no vertex they stay there.
  virtual void GetBounds(vec3* min, vec3* max);
  // The same over the positions that the entry's source entry indexes (index + base vertex);
  // positions outside the arrays are skipped.
  virtual void GetEntryBounds(u32 entry, vec3* min, vec3* max);

  // Reads a ".3dx" image from an open stream (the step every source shares). On success the
  // previous contents are released and replaced; on failure nothing changes. 0; ERR_FAILED
  // for a short read, an unknown format, counts beyond the bytes the stream holds (or more
  // than MESH_BARE_VERTEX_MAX vertices without vertex sections), a name longer than
  // MESH_NAME_MAX, a modifier that cannot be read, or a record that Validate refuses;
  // ERR_OUT_OF_MEMORY.
  i32 ReadStream(CUtilsStream* stream);
  // Writes the record as a ".3dx" image (format 64) to an open stream. 0; ERR_FAILED for no
  // record, a failed write or a modifier that cannot be saved; ERR_OUT_OF_MEMORY.
  i32 WriteStream(CUtilsStream* stream, u32 sectionFlags);
  // Checks that the record can be drawn safely: every entry's source entry exists, its index
  // range lies in the index list, its primitive count fits that range, and every index plus
  // base vertex names a vertex. true when it can (also without a record: there is nothing).
  bool Validate() const;

  // The record's counts; 0 without a record.
  u32 GetEntryCount() const { return m_pData ? m_pData->nEntryCount : 0; }
  u32 GetVertexCount() const { return m_pData ? m_pData->nVertexCount : 0; }
  u32 GetIndexCount() const { return m_pData ? m_pData->nIndexCount : 0; }

  CSharedInfos* m_pSharedInfos;
  C3DObjectRawData* m_pData = nullptr;

 private:
  // For MakeRecord: the index list is left unset (bit 0, which no section flag uses).
  static constexpr u32 kUnsetIndexes = 1;

  void SetLastError(i32 code);
  // Create, except that the vertex arrays of the section flags in `unset` (and the index list
  // with kUnsetIndexes) are allocated without being zeroed: for a reader that fills every one
  // of their records before anything reads them.
  i32 MakeRecord(u32 entries, u32 vertices, u32 indexes, u32 unset);
  // Validate, told that no index of the list is above bound: an entry whose base vertex plus
  // bound names a vertex needs no look at its indexes (UINT32_MAX: nothing known).
  bool ValidateUpTo(u32 bound) const;
  i32 OpenAndRead(CUtilsStream* stream);
  i32 ReadParts(CUtilsStream* stream);
  i32 ReadEntries(CUtilsStream* stream, u32 format, u32 flags);
  i32 ReadVertices(CUtilsStream* stream, u32 flags);
  // Reads the index section into the list (the entries read before); *bound: a value that no
  // index of the list is above, for ValidateUpTo (UINT32_MAX when none is known).
  i32 ReadIndices(CUtilsStream* stream, u32* bound);
  i32 ReadModifiers(CUtilsStream* stream);
  i32 WriteEntries(CUtilsStream* stream, u32 flags);
  i32 WriteVertices(CUtilsStream* stream, u32 flags);
  i32 WriteIndices(CUtilsStream* stream);
  i32 WriteModifiers(CUtilsStream* stream);
  i32 GrowVertexArrays();
};

// Indexes a primitive count of a kind needs; the kinds with no rule need none.
u64 PrimitiveIndexCount(u32 primitiveKind, u32 primitiveCount);
