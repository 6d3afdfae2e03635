// The device state: Direct3D 9's defaults, the setters and getters, and state blocks.
//
// While a state block is being recorded, a setter stores the call (and binds what it points
// at) instead of changing the state; Apply replays the calls through the same setters.
#include <algorithm>
#include <bit>
#include <cstring>

#include "D3D9Device.h"

namespace {

// Keeps the device state as plain values in m_state, which the setters write after checking their
// arguments and the getters copy out. Between BeginStateBlock and EndStateBlock the setters fill
// m_recording instead: single-DWORD states become D3D9StateWrite entries through RecordWrite,
// larger ones become closures that Keep stores under a key. EndStateBlock moves both lists into a
// D3D9StateBlock, whose Apply sends the writes first and then the closures. Bound textures are
// kept twice, as objects in m_textures and as data pointers in m_state, and the two must change
// together.
constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Float render states travel as DWORDs holding the float's bits, not a converted number: 1.0f is
// stored as 0x3F800000, where a cast would store 1.
DWORD FloatBits(float value) { return std::bit_cast<DWORD>(value); }

const char* StateNameOf(const std::string* name) { return name ? name->c_str() : "null"; }

}  // namespace

// Overwrites the whole state, so fields not set below keep what a value-initialised D3D9State
// holds. The texture pointers in it are replaced too, but the device's own m_textures is out of
// reach here and is the caller's to bring in line.
void D3D9DefaultState(D3D9State* state, UINT width, UINT height, bool autoDepth) {
  // The constant versions must outlive the reset. A back end compares them with the version it
  // last sent, so going from 7 to 8 makes it send the cleared constants, while a restarted count
  // could match an old upload and leave stale values in a program.
  uint64_t versions[2] = {state->constants[0].version, state->constants[1].version};
  *state = D3D9State{};
  for (int stage = 0; stage < 2; ++stage) state->constants[stage].version = versions[stage] + 1;

  DWORD* rs = state->renderStates;
  // Depth testing starts on only when the device was given an automatic depth buffer.
  rs[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  // One bit per channel, so 0xF writes red, green, blue and alpha.
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

  for (DWORD stage = 0; stage < D3D9_STAGE_COUNT; ++stage) {
    DWORD* ts = state->stageStates[stage];
    // Only stage 0 is active at first. A disabled colour operation ends the cascade, so the
    // arguments given to later stages have no effect until their operation is set.
    ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the texture coordinate set of its own number until told otherwise.
    ts[D3DTSS_TEXCOORDINDEX] = stage;
    ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    DWORD* ss = state->samplerStates[stage];
    ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
    state->textureTransforms[stage] = kIdentity;
  }

  state->world = state->view = state->projection = kIdentity;
  // Every light gets a valid type, so one that is enabled without a SetLight is a white
  // directional light shining along +z. The enable flags are not touched here.
  for (DWORD i = 0; i < D3D9_LIGHT_COUNT; ++i) {
    D3DLIGHT9& light = state->lights[i];
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
  }
  state->material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  // Viewport and scissor both start as the full back buffer, but they are stored differently: the
  // viewport as origin and size, the scissor as left, top, right and bottom edges.
  state->viewport = {0, 0, width, height, 0.0f, 1.0f};
  state->scissor = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  state->backBufferWidth = width;
  state->backBufferHeight = height;
}

// ---- Render, stage and sampler states ---------------------------------------------------

HRESULT D3D9Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (m_logging) Log("SetRenderState %u %u", state, value);
  // This check guards more than the array access below. ApplyStateWrites indexes the arrays with
  // recorded values and no check of its own, so nothing out of range may reach RecordWrite. The
  // same holds for the stage, sampler and light setters.
  if (state >= D3D9_RENDER_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (Recording()) {
    RecordWrite(D3D9StateWrite::RENDER, 0, state, value);
    return D3D_OK;
  }
  m_state.renderStates[state] = value;
  return D3D_OK;
}

// Replays the single-value states of a state block. Without logging it stores straight into
// m_state, which skips a call and a range check per entry; that relies on the setters having
// checked each entry when it was recorded. A new kind of write needs a case in both switches.
void D3D9Device::ApplyStateWrites(const std::vector<D3D9StateWrite>& writes) {
  // With the call log on, the writes go through the calls, which log them.
  if (m_logging) {
    for (const D3D9StateWrite& w : writes) {
      switch (w.kind) {
        case D3D9StateWrite::RENDER:
          SetRenderState(static_cast<D3DRENDERSTATETYPE>(w.index), w.value);
          break;
        case D3D9StateWrite::STAGE:
          SetTextureStageState(w.slot, static_cast<D3DTEXTURESTAGESTATETYPE>(w.index), w.value);
          break;
        case D3D9StateWrite::SAMPLER:
          SetSamplerState(w.slot, static_cast<D3DSAMPLERSTATETYPE>(w.index), w.value);
          break;
        case D3D9StateWrite::LIGHT:
          // For lights the slot is the light number, and the index is unused and recorded as 0.
          LightEnable(w.slot, static_cast<BOOL>(w.value));
          break;
      }
    }
    return;
  }
  for (const D3D9StateWrite& w : writes) {
    switch (w.kind) {
      case D3D9StateWrite::RENDER: m_state.renderStates[w.index] = w.value; break;
      case D3D9StateWrite::STAGE: m_state.stageStates[w.slot][w.index] = w.value; break;
      case D3D9StateWrite::SAMPLER: m_state.samplerStates[w.slot][w.index] = w.value; break;
      case D3D9StateWrite::LIGHT: m_state.lightEnabled[w.slot] = static_cast<BOOL>(w.value); break;
    }
  }
}

HRESULT D3D9Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  // The getters read m_state only, so during recording they answer the state in force, not the
  // value just recorded. A refused call leaves the output untouched.
  if (state >= D3D9_RENDER_STATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = m_state.renderStates[state];
  return D3D_OK;
}

HRESULT D3D9Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (m_logging) Log("SetTextureStageState %u %u %u", stage, type, value);
  if (stage >= D3D9_STAGE_COUNT || type >= D3D9_STAGE_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (Recording()) {
    // The stage goes in as the slot and the state type as the index, so the same type on two
    // stages makes two separate entries.
    RecordWrite(D3D9StateWrite::STAGE, stage, type, value);
    return D3D_OK;
  }
  m_state.stageStates[stage][type] = value;
  return D3D_OK;
}

HRESULT D3D9Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (stage >= D3D9_STAGE_COUNT || type >= D3D9_STAGE_STATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = m_state.stageStates[stage][type];
  return D3D_OK;
}

HRESULT D3D9Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  if (m_logging) Log("SetSamplerState %u %u %u", sampler, type, value);
  if (sampler >= D3D9_STAGE_COUNT || type >= D3D9_SAMPLER_STATE_COUNT) return D3DERR_INVALIDCALL;
  if (Recording()) {
    RecordWrite(D3D9StateWrite::SAMPLER, sampler, type, value);
    return D3D_OK;
  }
  m_state.samplerStates[sampler][type] = value;
  return D3D_OK;
}

HRESULT D3D9Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  if (sampler >= D3D9_STAGE_COUNT || type >= D3D9_SAMPLER_STATE_COUNT || !value) return D3DERR_INVALIDCALL;
  *value = m_state.samplerStates[sampler][type];
  return D3D_OK;
}

// ---- Textures ---------------------------------------------------------------------------

HRESULT D3D9Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* base) {
  // Every base texture of this layer is a D3D9Texture.
  auto* texture = static_cast<D3D9Texture*>(base);
  // The log comes before the range check, so refused calls show up in it as well.
  if (m_logging) Log("SetTexture %u %s", stage, StateNameOf(texture ? &texture->Name() : nullptr));
  if (stage >= D3D9_STAGE_COUNT) return D3DERR_INVALIDCALL;
  if (Recording()) {
    // The stage is part of the key, so a block keeps one texture call per stage, the last one. The
    // texture is also passed separately because the closure holds a bare pointer, which does not
    // by itself keep the object alive until Apply.
    Record(KEY_TEXTURE | stage, [=](IDirect3DDevice9& device) { device.SetTexture(stage, texture); }, texture);
    return D3D_OK;
  }
  // Setting the same texture again must not count as another binding. Setting A, A and then null
  // on a stage makes one Bind and one Unbind, so the count stays balanced.
  if (m_textures[stage] == texture) return D3D_OK;
  if (texture) texture->Bind();
  if (m_textures[stage]) m_textures[stage]->Unbind();
  m_textures[stage] = texture;
  m_state.textures[stage] = texture ? &texture->Data() : nullptr;
  return D3D_OK;
}

HRESULT D3D9Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  if (stage >= D3D9_STAGE_COUNT || !texture) return D3DERR_INVALIDCALL;
  *texture = m_textures[stage];
  // The caller receives a reference of its own and has to release it, as COM requires. An empty
  // stage answers null with D3D_OK.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

// ---- Transforms, lights, material -------------------------------------------------------

HRESULT D3D9Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  if (m_logging && matrix) {
    const float* m = &matrix->m[0][0];
    Log("SetTransform %u %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g", type, m[0], m[1], m[2], m[3], m[4], m[5],
        m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
  }
  // The target is looked up before the recording branch, so an unknown transform type is refused
  // while recording too and never enters a block.
  D3DMATRIX* target = nullptr;
  if (type == D3DTS_WORLD) {
    target = &m_state.world;
  } else if (type == D3DTS_VIEW) {
    target = &m_state.view;
  } else if (type == D3DTS_PROJECTION) {
    target = &m_state.projection;
  } else if (type >= D3DTS_TEXTURE0 && type < D3DTS_TEXTURE0 + D3D9_STAGE_COUNT) {
    // The texture transforms have consecutive type values, so D3DTS_TEXTURE2 (18) less
    // D3DTS_TEXTURE0 (16) gives stage 2.
    target = &m_state.textureTransforms[type - D3DTS_TEXTURE0];
  }
  if (!target || !matrix) return D3DERR_INVALIDCALL;
  if (Recording()) {
    // The caller's matrix may be gone by the time the block is applied. The closure therefore
    // captures this copy by value, and &copy inside it points at the closure's own member. Light,
    // material, viewport and scissor are recorded the same way.
    D3DMATRIX copy = *matrix;
    Record(KEY_TRANSFORM | static_cast<uint32_t>(type), [=](IDirect3DDevice9& device) { device.SetTransform(type, &copy); });
    return D3D_OK;
  }
  *target = *matrix;
  return D3D_OK;
}

HRESULT D3D9Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  if (type == D3DTS_WORLD) {
    *matrix = m_state.world;
  } else if (type == D3DTS_VIEW) {
    *matrix = m_state.view;
  } else if (type == D3DTS_PROJECTION) {
    *matrix = m_state.projection;
  } else if (type >= D3DTS_TEXTURE0 && type < D3DTS_TEXTURE0 + D3D9_STAGE_COUNT) {
    *matrix = m_state.textureTransforms[type - D3DTS_TEXTURE0];
  } else {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT D3D9Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (m_logging && light) {
    Log("SetLight %u %u diffuse %g %g %g %g specular %g %g %g %g ambient %g %g %g %g position %g %g %g "
        "direction %g %g %g range %g attenuation %g %g %g",
        index, light->Type, light->Diffuse.r, light->Diffuse.g, light->Diffuse.b, light->Diffuse.a,
        light->Specular.r, light->Specular.g, light->Specular.b, light->Specular.a, light->Ambient.r,
        light->Ambient.g, light->Ambient.b, light->Ambient.a, light->Position.x, light->Position.y,
        light->Position.z, light->Direction.x, light->Direction.y, light->Direction.z, light->Range,
        light->Attenuation0, light->Attenuation1, light->Attenuation2);
  }
  // Valid types run from D3DLIGHT_POINT (1) to D3DLIGHT_DIRECTIONAL (3), so a zero-filled
  // D3DLIGHT9 is refused.
  if (index >= D3D9_LIGHT_COUNT || !light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) {
    return D3DERR_INVALIDCALL;
  }
  if (Recording()) {
    D3DLIGHT9 copy = *light;
    Record(KEY_LIGHT | index, [=](IDirect3DDevice9& device) { device.SetLight(index, &copy); });
    return D3D_OK;
  }
  // Only the description changes; whether the light is on is kept apart in lightEnabled, so a
  // light can be described before or after it is enabled.
  m_state.lights[index] = *light;
  return D3D_OK;
}

HRESULT D3D9Device::GetLight(DWORD index, D3DLIGHT9* light) {
  if (index >= D3D9_LIGHT_COUNT || !light) return D3DERR_INVALIDCALL;
  *light = m_state.lights[index];
  return D3D_OK;
}

HRESULT D3D9Device::LightEnable(DWORD index, BOOL enable) {
  if (m_logging) Log("LightEnable %u %d", index, enable ? 1 : 0);
  if (index >= D3D9_LIGHT_COUNT) return D3DERR_INVALIDCALL;
  if (Recording()) {
    // Any nonzero argument is reduced to TRUE before it is stored, here and below, so an enable of
    // 5 is read back by GetLightEnable as 1.
    RecordWrite(D3D9StateWrite::LIGHT, index, 0, enable ? TRUE : FALSE);
    return D3D_OK;
  }
  BOOL value = enable ? TRUE : FALSE;
  m_state.lightEnabled[index] = value;
  return D3D_OK;
}

HRESULT D3D9Device::GetLightEnable(DWORD index, BOOL* enable) {
  if (index >= D3D9_LIGHT_COUNT || !enable) return D3DERR_INVALIDCALL;
  *enable = m_state.lightEnabled[index];
  return D3D_OK;
}

HRESULT D3D9Device::SetMaterial(const D3DMATERIAL9* material) {
  if (m_logging && material) {
    const D3DMATERIAL9& m = *material;
    Log("SetMaterial diffuse %g %g %g %g ambient %g %g %g %g specular %g %g %g %g emissive %g %g %g %g power %g",
        m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a, m.Ambient.r, m.Ambient.g, m.Ambient.b, m.Ambient.a,
        m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a, m.Emissive.r, m.Emissive.g, m.Emissive.b,
        m.Emissive.a, m.Power);
  }
  if (!material) return D3DERR_INVALIDCALL;
  if (Recording()) {
    D3DMATERIAL9 copy = *material;
    Record(KEY_MATERIAL, [=](IDirect3DDevice9& device) { device.SetMaterial(&copy); });
    return D3D_OK;
  }
  m_state.material = *material;
  return D3D_OK;
}

HRESULT D3D9Device::GetMaterial(D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = m_state.material;
  return D3D_OK;
}

// ---- Viewport and scissor ---------------------------------------------------------------

HRESULT D3D9Device::SetViewport(const D3DVIEWPORT9* viewport) {
  if (m_logging && viewport) {
    Log("SetViewport %u %u %u %u %g %g", viewport->X, viewport->Y, viewport->Width, viewport->Height, viewport->MinZ,
        viewport->MaxZ);
  }
  // The null test has to come before the reference is formed from the pointer.
  if (!viewport) return D3DERR_INVALIDCALL;
  const D3DVIEWPORT9& v = *viewport;
  // A depth range outside 0..1 or a rectangle outside the back buffer is refused, and the
  // viewport in force stays.
  bool depthOk = v.MinZ >= 0.0f && v.MaxZ <= 1.0f && v.MinZ <= v.MaxZ;
  // The sums are made in 64 bits so that they cannot wrap. With X = 0xFFFFFFFF and Width = 2, a
  // 32-bit sum would be 1 and pass; here it is 4294967297 and is refused.
  bool rectOk = v.Width > 0 && v.Height > 0 && uint64_t{v.X} + v.Width <= m_parameters.BackBufferWidth &&
                uint64_t{v.Y} + v.Height <= m_parameters.BackBufferHeight;
  // A NaN depth is refused too, since its comparisons are false. The checks run before recording
  // and again when the block replays the call, then against the back buffer size of that moment.
  if (!depthOk || !rectOk) return D3DERR_INVALIDCALL;
  if (Recording()) {
    D3DVIEWPORT9 copy = v;
    Record(KEY_VIEWPORT, [=](IDirect3DDevice9& device) { device.SetViewport(&copy); });
    return D3D_OK;
  }
  m_state.viewport = v;
  return D3D_OK;
}

HRESULT D3D9Device::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = m_state.viewport;
  return D3D_OK;
}

HRESULT D3D9Device::SetScissorRect(const RECT* rect) {
  if (m_logging && rect) Log("SetScissorRect %d %d %d %d", rect->left, rect->top, rect->right, rect->bottom);
  // An empty rectangle (left equal to right, or top equal to bottom) is accepted; only inverted
  // ones are refused. Unlike the viewport, the rectangle is not compared with the back buffer.
  if (!rect || rect->left > rect->right || rect->top > rect->bottom) return D3DERR_INVALIDCALL;
  if (Recording()) {
    RECT copy = *rect;
    Record(KEY_SCISSOR, [=](IDirect3DDevice9& device) { device.SetScissorRect(&copy); });
    return D3D_OK;
  }
  m_state.scissor = *rect;
  return D3D_OK;
}

HRESULT D3D9Device::GetScissorRect(RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = m_state.scissor;
  return D3D_OK;
}

// ---- State blocks -----------------------------------------------------------------------

void D3D9Device::Keep(RecordedCall made) {
  // Keeps at most one call per key. A repeated call replaces the earlier one and goes to the end,
  // so the calls replay in the order in which each was last made.
  std::vector<RecordedCall>& calls = m_recording->calls;
  for (auto it = calls.begin(); it != calls.end(); ++it) {
    if (it->key != made.key) continue;
    // The replaced call's binding must be given back here, because erasing the entry drops the
    // only function that can do it.
    if (it->unbind) it->unbind();
    calls.erase(it);
    // Keys are unique in the list, so the search can stop; it also has to, since erase has
    // invalidated the iterator.
    break;
  }
  calls.push_back(std::move(made));
}

// Records a single-value state, identified by kind, slot and index. Setting D3DRS_ZENABLE to 1 and
// then to 0 leaves one entry with value 0. The entry keeps its first place, which does not matter
// because each entry sets a different field.
void D3D9Device::RecordWrite(D3D9StateWrite::Kind kind, DWORD slot, DWORD index, DWORD value) {
  const D3D9StateWrite write = {kind, static_cast<uint8_t>(slot), static_cast<uint16_t>(index), value};
  for (D3D9StateWrite& kept : m_recording->writes) {
    if (kept.kind == write.kind && kept.slot == write.slot && kept.index == write.index) {
      kept.value = value;
      return;
    }
  }
  m_recording->writes.push_back(write);
}

HRESULT D3D9Device::BeginStateBlock() {
  if (m_logging) Log("BeginStateBlock");
  // Recordings do not nest: a second begin is refused and the one under way carries on with what
  // it has.
  if (Recording()) return D3DERR_INVALIDCALL;
  m_recording = std::make_unique<RecordedCalls>();
  return D3D_OK;
}

HRESULT D3D9Device::EndStateBlock(IDirect3DStateBlock9** block) {
  // A failed end leaves *block unwritten, and with a null block any recording under way stays
  // open.
  if (!block || !Recording()) {
    if (m_logging) Log("EndStateBlock failed");
    return D3DERR_INVALIDCALL;
  }
  // Moving the pointer out empties m_recording, which ends the recording before the block is
  // built.
  std::unique_ptr<RecordedCalls> recorded = std::move(m_recording);
  std::vector<std::function<void(IDirect3DDevice9&)>> calls;
  std::vector<std::function<void()>> unbinds;
  for (RecordedCall& entry : recorded->calls) {
    calls.push_back(std::move(entry.call));
    // Only calls that bound something have an unbind function. Empty ones are left out because the
    // block's destructor calls each without testing it, and calling an empty std::function throws.
    if (entry.unbind) unbinds.push_back(std::move(entry.unbind));
  }
  auto* made = new D3D9StateBlock(this, std::move(calls), std::move(unbinds), std::move(recorded->writes));
  // The name is given in the constructor, so a successful end can only be logged once the block
  // exists.
  if (m_logging) Log("EndStateBlock %s", made->Name().c_str());
  *block = made;
  return D3D_OK;
}

D3D9StateBlock::D3D9StateBlock(D3D9Device* device, std::vector<std::function<void(IDirect3DDevice9&)>> calls,
                               std::vector<std::function<void()>> unbinds, std::vector<D3D9StateWrite> writes)
    : D3D9Child(device),
      m_calls(std::move(calls)),
      m_unbinds(std::move(unbinds)),
      m_writes(std::move(writes)),
      m_name(device->NextObjectName("SB")) {}

// Gives back what recording bound. The bindings last as long as the block, however often it was
// applied, since each Apply may need the objects again.
D3D9StateBlock::~D3D9StateBlock() {
  for (auto& unbind : m_unbinds) unbind();
}

HRESULT D3D9StateBlock::Apply() {
  if (m_device->Logging()) m_device->Log("ApplyStateBlock %s", m_name.c_str());
  // The writes go before the calls whatever order they were recorded in. That changes nothing
  // between them: the writes cover render, stage, sampler and light-enable states, while the calls
  // recorded in these setters cover textures, transforms, light descriptions, material, viewport
  // and scissor.
  m_device->ApplyStateWrites(m_writes);
  for (auto& call : m_calls) call(*m_device);
  return D3D_OK;
}
