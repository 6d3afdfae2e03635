// Fuzz target: any bytes as object-modifier play states (31 bytes each, as saved games hold
// them) read into a modifier of each kind, which then plays on a headless object after every
// state it accepts. The first byte picks the kind.
#include <cstdint>

#include "FuzzMesh.h"
#include "Orvane3D/3DObjectModifier.h"
#include "OrvaneUtils/ResultCodes.h"
#include "SeekData/MeshWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const u32 kind = data[0] % MODIFIER_KIND_COUNT;
  fuzz::Headless h;
  C3DObject* target = h.engine->CreateObject(OBJECT_LIT, 0);
  if (!target || target->InitConstruct(1, 3, 3) < 0) __builtin_trap();
  target->LockIndices();
  target->SetVertex(0, 0, 0, 0, 0xFFFFFFFF, 0, 0);
  target->SetVertex(1, 1, 0, 0, 0xFFFFFFFF, 1, 0);
  target->SetVertex(2, 0, 1, 0, 0xFFFFFFFF, 0, 1);
  target->SetIndexSequence(0, 3);
  target->SetEntry(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 0, -1);
  target->Update(1);

  // A known good modifier of the kind: two keys, two positions.
  Bytes sample = BuildModifierStream(MakeSampleModifier(kind));
  CUtilsStreamStatic in(UTILS_STREAM_READ, sample.data(), static_cast<u32>(sample.size()), nullptr);
  C3DObjectModifier* modifier = C3DObjectModifier::CreateFromKind(kind, h.s);
  u32 keys = 0;
  if (!modifier || in.Open() < 0 || !in.Read(&keys, 4, 1) || modifier->Load(&in, keys) < 0) __builtin_trap();

  CUtilsStreamStatic states(UTILS_STREAM_READ, const_cast<u8*>(data + 1), static_cast<u32>(size - 1), nullptr);
  states.Open();
  while (modifier->LoadState(&states) == ERR_OK) fuzz::Play(modifier, kind, target, 0);

  modifier->Release();
  delete modifier;
  h.engine->ReleaseObject(target);
  return 0;
}
