// CObjectsLevelWheels: life, keys, the wheel mesh, the deal and the level's requests. The play
// is in ObjectsLevelWheels_Play.cpp, the saved state in ObjectsLevelWheels_Save.cpp.
#include "MiniGames/ObjectsLevelWheels.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "MiniGames/ObjectsLevelSwitch.h"
#include "Orvane3D/3DEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "Orvane3D/Random.h"
#include "Orvane3D_ToolBox/AutoLoad.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/ResourceMode.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

constexpr u32 kWheelsCreationFlags = 0x28010;
constexpr u32 kWheelsRenderFlags = 0x20C29;
constexpr u32 kWheelsTextureFlags = 1;
constexpr u32 kTextureFormat = 0x52;

u8 TextureMode(CSharedInfos* s) {
  // The cast gives null for a world of another class, and the mode is then 0.
  const auto* world = dynamic_cast<const CManagedWorld*>(s->m_pWorld);
  return world ? ResourceModeTextures(world->m_nAppFlags) : 0;
}

// A number of a key: the number, 1 when it is not positive.
i32 CountAtLeastOne(const char* value) {
  const i32 n = CObjectsLevel::ParseInt(value);
  return n >= 1 ? n : 1;
}

}  // namespace

CObjectsLevelWheels::CObjectsLevelWheels(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId) {
  m_nType = 522;
}

// The mesh and the textures are given back by Release, not here.
CObjectsLevelWheels::~CObjectsLevelWheels() = default;

i32 CObjectsLevelWheels::Load() {
  if (CObjectsLevel::Load() < 0) return ERR_FAILED;
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return ERR_FAILED;
  // A mesh from an earlier Load is kept. It has no geometry yet: BuildWheelMesh fills it once the
  // keys are known.
  if (!m_pWheelMesh) m_pWheelMesh = engine->CreateObject(kWheelsCreationFlags, kWheelsRenderFlags);
  return m_pWheelMesh ? 0 : ERR_FAILED;
}

i32 CObjectsLevelWheels::Release() {
  if (m_pWheelMesh) {
    if (C3DEngine* engine = EngineOf(m_pSharedInfos)) engine->ReleaseObject(m_pWheelMesh);
    // Cleared even when the engine is gone, so that a second Release does not touch the mesh
    // again.
    m_pWheelMesh = nullptr;
  }
  ReleaseWheels();
  return CObjectsLevel::Release();
}

// Empties the per-wheel arrays together with the wheel count, since the other methods index them
// by that count. The added counters return to 0 so that the next keys fill from the first wheel.
// The game play element, the random count, the snap step and the drag mode stay.
void CObjectsLevelWheels::ReleaseWheels() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  for (C3DTexture* texture : m_textures) {
    if (texture && engine) engine->ReleaseTexture(texture, 1);
  }
  m_textures.clear();
  m_sizes.clear();
  m_steps.clear();
  m_margins.clear();
  m_links.clear();
  m_wheels.clear();
  m_nWheelCount = 0;
  m_nWheelCountByte = 0;
  m_nStepsAdded = m_nMarginsAdded = m_nSizesAdded = m_nLinksAdded = 0;
  m_bMeshBuilt = false;
}

bool CObjectsLevelWheels::MakeTextures() {
  C3DEngine* engine = EngineOf(m_pSharedInfos);
  if (!engine) return false;
  m_textures.resize(m_nWheelCount, nullptr);
  for (C3DTexture*& texture : m_textures) {
    // Fills the empty places only, so BuildWheelMesh can call this again without making new
    // textures. After a failure the textures already made stay in the list, where ReleaseWheels
    // finds them.
    if (!texture) texture = engine->CreateTexture(kWheelsTextureFlags, kTextureFormat);
    if (!texture) return false;
  }
  return true;
}

// ---- Keys ----

i32 CObjectsLevelWheels::SetNextValue(std::vector<u16>* values, u32* added, const char* value) {
  const i32 n = CountAtLeastOne(value);
  // Each call serves the next wheel: with 3 wheels the fourth value is refused, and so is any
  // value before "wheel_nb_count". A refused value does not use up its place.
  if (*added >= m_nWheelCount || n > 0xFFFF) return ERR_FAILED;
  (*values)[(*added)++] = static_cast<u16>(n);
  return SCRIPT_DONE;
}

// "wheel_nb_count" has to come before the other per-wheel keys: it sizes their arrays and drops
// what they held. UtilsStrEqualA answers 0 for equal names. An unknown or missing key counts as
// done.
i32 CObjectsLevelWheels::LoadEventsFromParam(const char* key, const char* value) {
  if (!key) return SCRIPT_DONE;
  if (UtilsStrEqualA(key, "wheel_game_play") == 0) {
    const i32 item = FindItemByName(value);
    if (item < 0) return ERR_FAILED;
    m_nGamePlayElement = item;
  } else if (UtilsStrEqualA(key, "wheel_random_count") == 0) {
    m_nRandomCount = static_cast<u8>(CountAtLeastOne(value));
  } else if (UtilsStrEqualA(key, "wheel_nb_count") == 0) {
    // A count that does not fit the saved byte would leave the arrays and the byte disagreeing.
    const i32 count = CountAtLeastOne(value);
    if (count > static_cast<i32>(WHEELS_MAX)) return ERR_FAILED;
    ReleaseWheels();
    try {
      // 0 marks a value not given yet, as SetNextValue stores at least 1. Playable relies on this
      // for the steps.
      m_sizes.assign(count, 0);
      m_steps.assign(count, 0);
      m_margins.assign(count, 0);
      // One row of count bytes per wheel, laid end to end.
      m_links.assign(static_cast<size_t>(count) * count, 0);
      m_wheels.assign(count, WheelRecord{});
    } catch (const std::bad_alloc&) {
      // The arrays may have different lengths at this point; emptying them brings them back in
      // line with a wheel count of 0.
      ReleaseWheels();
      return ReportOutOfMemory(m_pSharedInfos);
    }
    // Set before MakeTextures, which takes the number of textures from it.
    m_nWheelCount = static_cast<u32>(count);
    m_nWheelCountByte = static_cast<u8>(count);
    if (!MakeTextures()) {
      ReleaseWheels();
      return ReportOutOfMemory(m_pSharedInfos);
    }
  } else if (UtilsStrEqualA(key, "wheel_angle") == 0) {
    return SetNextValue(&m_steps, &m_nStepsAdded, value);
  } else if (UtilsStrEqualA(key, "wheel_finish_marge") == 0) {
    return SetNextValue(&m_margins, &m_nMarginsAdded, value);
  } else if (UtilsStrEqualA(key, "wheel_pourcent") == 0) {
    return SetNextValue(&m_sizes, &m_nSizesAdded, value);
  } else if (UtilsStrEqualA(key, "wheel_text_name") == 0) {
    for (u32 k = 1; k <= m_nWheelCount; ++k) {
      // Numbered from 1 with two digits: the value "disc" gives wheel index 2 the name
      // levels/disc_03.png.
      std::string name = UtilsFormatA("levels/%s_%02d.png", value ? value : "", k);
      // The picture is loaded by a name of at most AUTOLOAD_NAME_MAX characters.
      if (name.size() >= AUTOLOAD_NAME_MAX) return ERR_FAILED;
      m_wheels[k - 1].m_sTextureName = std::move(name);
    }
  } else if (UtilsStrEqualA(key, "wheel_snap_drag") == 0) {
    m_nSnapStep = static_cast<u8>(CountAtLeastOne(value));
  } else if (UtilsStrEqualA(key, "wheel_dragged") == 0) {
    m_bDragMode = ParseInt(value) == 1 ? 1 : 0;
  } else if (UtilsStrEqualA(key, "wheel_attached") == 0) {
    if (m_nLinksAdded >= m_nWheelCount) return ERR_FAILED;
    // Read into a row of its own: a refused list leaves the table as it was.
    std::vector<u8> row(m_nWheelCount, 0);
    if (CObjectsLevelSwitch::ParseIndexList(row.data(), m_nWheelCount, value) < 0) return ERR_FAILED;
    // With 4 wheels the third list starts at byte 2 x 4 = 8.
    std::memcpy(&m_links[static_cast<size_t>(m_nLinksAdded) * m_nWheelCount], row.data(), m_nWheelCount);
    ++m_nLinksAdded;
  }
  return SCRIPT_DONE;
}

// ---- Mesh and deal ----

bool CObjectsLevelWheels::Playable() const {
  if (m_nGamePlayElement < 0 || static_cast<u32>(m_nGamePlayElement) >= m_nElementCount || !m_pElements) return false;
  // A wheel still at 0 got no "wheel_angle" value.
  for (u16 steps : m_steps) {
    if (steps == 0) return false;
  }
  return true;
}

i32 CObjectsLevelWheels::BuildWheelMesh() {
  // Cleared first, so each failure below leaves the mesh marked as not built.
  m_bMeshBuilt = false;
  if (!m_pWheelMesh || m_nWheelCount == 0 || !Playable() || !MakeTextures()) return ERR_FAILED;
  const f32* rect = GetElement(static_cast<u32>(m_nGamePlayElement))->m_rcDesign;
  const f32 width = rect[2] - rect[0], height = rect[3] - rect[1];
  const u32 count = m_nWheelCount;
  // One entry per wheel, because each wheel has its own texture, with four vertices and four
  // indices each.
  if (m_pWheelMesh->InitConstruct(count, 4 * count, 4 * count) < 0) return ERR_FAILED;
  m_pWheelMesh->LockIndices();
  for (u32 i = 0; i < count; ++i) {
    const f32 size = static_cast<f32>(m_sizes[i]);
    // The size is a percentage of the game play element's rectangle. A width of 200 at size 50
    // gives hw = 200 x 0.5 x 50 x 0.01 = 50, a quad 100 wide centred on the origin.
    const f32 hw = width * 0.5f * size * 0.01f, hh = height * 0.5f * size * 0.01f;
    m_pWheelMesh->SetVertex(4 * i + 0, -hw, -hh, 0.0f, 0xFFFFFFFF, 0.0f, 0.0f);
    m_pWheelMesh->SetVertex(4 * i + 1, hw, -hh, 0.0f, 0xFFFFFFFF, 1.0f, 0.0f);
    m_pWheelMesh->SetVertex(4 * i + 2, -hw, hh, 0.0f, 0xFFFFFFFF, 0.0f, 1.0f);
    m_pWheelMesh->SetVertex(4 * i + 3, hw, hh, 0.0f, 0xFFFFFFFF, 1.0f, 1.0f);
    // Wheel i owns the vertices and indices from 4 x i on: wheel 2 has 8 to 11. The strip makes
    // two triangles of them.
    m_pWheelMesh->SetEntry(i, 4 * i, 4, 4 * i, 4, 2, PRIMITIVE_TRIANGLE_STRIP, 1, -1);
    m_pWheelMesh->SetIndexSequence(4 * i, 4);
  }
  const u8 mode = TextureMode(m_pSharedInfos);
  for (u32 i = 0; i < count; ++i) {
    const std::string& name = m_wheels[i].m_sTextureName;
    wchar wide[AUTOLOAD_NAME_MAX];
    // The wide copy below has AUTOLOAD_NAME_MAX places, and the end mark needs one of them.
    if (name.empty() || name.size() >= AUTOLOAD_NAME_MAX) {
      // Once the indices are locked, each way out passes through Update, the failing ones too.
      m_pWheelMesh->Update(1);
      return ERR_FAILED;
    }
    UtilsStrCopyAtoW(name.c_str(), wide, AUTOLOAD_NAME_MAX);
    if (AutoLoadTexture(mode, m_textures[i], wide, m_pSharedInfos) < 0) {
      m_pWheelMesh->Update(1);
      return ERR_FAILED;
    }
    m_pWheelMesh->SetEntryTexture(m_textures[i], i, 0);
  }
  m_pWheelMesh->Update(1);
  m_bMeshBuilt = true;
  return 0;
}

f32 CObjectsLevelWheels::DealSnap(f32 angle, u32 s) {
  const f32 q = angle / static_cast<f32>(s);
  const f32 n = std::trunc(q);
  // Compares the part of a step past the last multiple, in tenths, with s / 2 in whole numbers.
  // For s = 4 and angle 5, q is 1.25 and 2.5 > 2, so the result is 8; angle 4 has no remainder and
  // stays 4.
  return (q - n) * 10.0f > static_cast<f32>(s / 2) ? (n + 1.0f) * static_cast<f32>(s) : n * static_cast<f32>(s);
}

i32 CObjectsLevelWheels::ResetWheels() {
  // Also keeps out a step count of 0, for which steps - 1 below would wrap round to the largest
  // u32.
  if (!Playable()) return ERR_FAILED;
  m_bFinished = 0;
  const f32 width = [this] {
    const f32* rect = GetElement(static_cast<u32>(m_nGamePlayElement))->m_rcDesign;
    return rect[2] - rect[0];
  }();
  for (u32 i = 0; i < m_nWheelCount; ++i) {
    WheelRecord& w = m_wheels[i];
    const u32 steps = m_steps[i];
    w.m_bSelected = 0;
    // A whole number of steps, 0 .. steps - 2.
    f32 angle = static_cast<f32>(UtilsRandomBelow(m_pSharedInfos, steps - 1));
    // Rounding up can pass the end of the turn: with 7 steps and a snap of 4, a dealt 5 becomes 8,
    // hence the wrap after the snap.
    if (m_bDragMode) angle = WrapAngle(DealSnap(angle, SnapStep()), steps);
    w.m_fAngle = angle;
    // Half the wheel's drawn width, the same value as hw in BuildWheelMesh: 200 x 50 x 0.005 = 50.
    // The height plays no part.
    w.m_fRadius = width * static_cast<f32>(m_sizes[i]) * 0.005f;
    w.m_nReserved0 = 0;
    // A turn under way at the reset must not carry on from the new angle.
    w.m_bTurningForward = w.m_bTurningBackward = w.m_bCheckWhenDone = 0;
  }
  return 0;
}

// ---- Requests ----

i32 CObjectsLevelWheels::CheckParameters() {
  // Nothing to play, or what drawing and clicking would divide by: the level does not start.
  if (m_nWheelCount == 0 || !Playable()) return ERR_FAILED;
  // Tested before the mesh is touched, so a level without "wheel_text_name" fails before any
  // picture is loaded.
  for (const WheelRecord& w : m_wheels) {
    if (w.m_sTextureName.empty()) return ERR_FAILED;
  }
  // The mesh is built here and not in Load, because it needs the sizes, the names and the game
  // play element from the keys.
  return BuildWheelMesh() < 0 ? ERR_FAILED : 0;
}

i32 CObjectsLevelWheels::OnSkip() {
  // When the base refuses the skip, the level stays unfinished and nobody is notified.
  if (CObjectsLevel::OnSkip() < 0) return ERR_FAILED;
  m_bFinished = 1;
  NotifyFinished();
  return 0;
}

i32 CObjectsLevelWheels::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  if (UtilsStrEqualA(event, "reset") != 0) return ERR_FAILED;
  // A new deal, which also clears the finished flag. It fails while the level is not playable.
  return ResetWheels() < 0 ? ERR_FAILED : 0;
}

i32 CObjectsLevelWheels::OnExtraRender(const char* key, const char* value) {
  // The base has the first say; a key it does not take is tried as the skip event, which gets the
  // finished flag by address.
  if (CObjectsLevel::OnExtraRender(key, value) == SCRIPT_DONE) return SCRIPT_DONE;
  return FinishOnSkipEvent(key, value, &m_bFinished);
}
