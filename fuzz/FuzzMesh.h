// What both mesh fuzz targets do with a raw mesh the reader accepted: write it and read it
// back (the second image must equal the first), measure it, load it into a headless object
// that is measured, picked and drawn, and play its modifiers on that object.
#pragma once

#include <cstdint>

#include "Orvane3D_NULL/3DEngineNULL.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectModifierValue.h"
#include "Orvane3D/3DObjectModifierVertex.h"
#include "Orvane3D/3DObjectRaw.h"
#include "Orvane3D/3DWorld.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStream.h"

namespace fuzz {

// A world with the math object and a loaded headless renderer, made fresh for every input.
struct Headless {
  CWorld world;
  C3DMath math;
  C3DEngineNULL* engine;
  CSharedInfos* s;
  Headless() {
    s = world.m_pSharedInfos;
    world.m_p3DMath = s->m_p3DMath = &math;
    s->m_nVirtualWidth = s->m_nRealWidth = 800;
    s->m_nVirtualHeight = s->m_nRealHeight = 600;
    s->m_dFrameFactor = 1.7;
    engine = new C3DEngineNULL(s);
    world.m_p3DEngine = engine;
    engine->Load(nullptr);
  }
  ~Headless() {
    engine->Release();
    delete engine;
    world.m_p3DEngine = nullptr;
    world.m_p3DMath = nullptr;
  }
};

// The ".3dx" image of a raw mesh in memory; size 0 when it cannot be written.
struct Image {
  CUtilsStreamStatic stream{UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr};
  bool written = false;
  Image(C3DObjectRaw& raw, u32 flags) {
    stream.Open();
    written = raw.WriteStream(&stream, flags) >= 0;
  }
  ~Image() { stream.Close(); }
  bool Equals(const Image& other) {
    return stream.GetSize() == other.stream.GetSize() &&
           __builtin_memcmp(stream.GetBlock(), other.stream.GetBlock(), stream.GetSize()) == 0;
  }
};

inline void Play(C3DObjectModifier* m, u32 kind, C3DObject* target, u32 entry) {
  m->m_pTarget = target;
  m->m_nTargetEntry = entry;
  f32 out[3];
  for (int frame = 0; frame < 4; ++frame) {
    switch (kind) {
      case MODIFIER_SCALE:
        static_cast<C3DObjectModifierScale*>(m)->Apply();
        break;
      case MODIFIER_POSITION:
        static_cast<C3DObjectModifierPosition*>(m)->Apply(out);
        break;
      case MODIFIER_ROTATION:
        static_cast<C3DObjectModifierRotation*>(m)->Apply(out);
        break;
      case MODIFIER_DIRECT_ALPHA:
        static_cast<C3DObjectModifierDirectAlpha*>(m)->Apply();
        break;
      case MODIFIER_DIRECT_COLOR:
        static_cast<C3DObjectModifierDirectColor*>(m)->Apply();
        break;
      case MODIFIER_VERTEX_POSITION:
        static_cast<C3DObjectModifierVertexPosition*>(m)->Apply();
        break;
      case MODIFIER_VERTEX_TEXTURE:
        static_cast<C3DObjectModifierVertexTexture*>(m)->Apply();
        break;
    }
    if (frame == 1) m->SetTime(0.0f);
    if (frame == 2) m->SetRange(1, 3, 0.5f, true);
  }
  CUtilsStreamStatic state(UTILS_STREAM_READ | UTILS_STREAM_WRITE | UTILS_STREAM_OWNED, nullptr, 0, nullptr);
  state.Open();
  if (m->SaveState(&state, 0) < 0 || !state.Rewind() || m->LoadState(&state) < 0) __builtin_trap();
  state.Close();
}

inline void Exercise(Headless& h, C3DObjectRaw& raw, u32 flags) {
  Image first(raw, flags);
  if (first.written) {
    C3DObjectRaw again(h.s);
    if (again.MakeFromAddress(first.stream.GetBlock(), first.stream.GetSize(), u"again.3dx") < 0) __builtin_trap();
    Image second(again, flags);
    if (!second.written || !first.Equals(second)) __builtin_trap();
    again.Release();
  }
  vec3 lo, hi;
  raw.GetBounds(&lo, &hi);
  for (u32 e = 0; e < raw.GetEntryCount() && e < 64; ++e) raw.GetEntryBounds(e, &lo, &hi);

  C3DObject* object = h.engine->CreateObject(OBJECT_LIT, RENDER_TEXTURE_STAGE0 | RENDER_TEXTURE_NAME_ONLY);
  if (!object) return;
  if (object->LoadFromRaw(&raw, nullptr, nullptr, u"textures/") >= 0) {
    object->GetBounds(&lo, &hi, 1);
    const vec3 from = {0.25f, 0.25f, -10.0f}, to = {0.25f, 0.25f, 10.0f};
    u32 triangle[3] = {0, 1, 2};
    object->IntersectRay(&from, &to, triangle);
    object->Render();
    const C3DObjectRawData* d = raw.m_pData;
    for (u32 e = 0; d && d->ppModifiers && e < d->nEntryCount && e < 16; ++e) {
      for (u32 k = 0; k < MESH_MODIFIER_SLOTS; ++k) {
        if (C3DObjectModifier* m = d->ppModifiers[e * MESH_MODIFIER_SLOTS + k]) Play(m, k, object, e);
      }
    }
  }
  h.engine->ReleaseObject(object);  // released and deleted by the engine
}

}  // namespace fuzz
