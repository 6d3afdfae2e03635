/*
 * Plays one template element over clicked items, once for each queued record. LoadEventsFromParam
 * picks the template, AddClickEffect copies its modifier states into a record, and DrawElements
 * replays the records of one object, removing those that DrawEffect reports as finished. The
 * records share the template's single element and modifiers, so DrawEffect lends its record's
 * states to the modifiers and takes them back before it returns. The marks let DrawElements skip
 * objects that never had an effect; they must be sized by ResetMarks before a click is queued, or
 * its effect is not drawn.
 */
#include "Interfaces/ObjectsInterfaceEffects.h"

#include "Kest/ScriptStatus.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D/3DMath.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"

namespace {
constexpr u32 kNoObject = 0xFFFFFFFFu;
}  // namespace

// The cast also gives null when the index names an object of another class, so callers need only
// one test.
CObjectsInterfaceEffects* WorldClickEffects(CSharedInfos* sharedInfos) {
  CObjectsManager* objects = WorldObjectsManager(sharedInfos);
  return objects ? dynamic_cast<CObjectsInterfaceEffects*>(objects->GetObject(objects->m_nEffectsInterface)) : nullptr;
}

CObjectsInterfaceEffects::CObjectsInterfaceEffects(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsInterface(sharedInfos, objectIndex, constructId) {
  m_nType = 262;
}

i32 CObjectsInterfaceEffects::Load() {
  m_effects.clear();
  return CObjectsInterface::Load() < 0 ? ERR_FAILED : 0;
}

i32 CObjectsInterfaceEffects::Release() {
  m_effects.clear();
  m_marks.clear();
  return CObjectsInterface::Release();
}

// Without an objects manager the list of marks becomes empty, and DrawElements then turns down
// every index.
void CObjectsInterfaceEffects::ResetMarks() {
  const CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  m_marks.assign(objects ? objects->m_nObjectCount : 0, 0);
}

i32 CObjectsInterfaceEffects::CheckParameters() {
  ResetMarks();
  return 0;
}

i32 CObjectsInterfaceEffects::LoadEventsFromParam(const char* key, const char* value) {
  if (!key || UtilsStrEqualA(key, "register_click_effect") != 0) return SCRIPT_DONE;
  // An unknown name fails here, before anything is changed, so the earlier template and its
  // running effects stay.
  const i32 element = FindItemByName(value ? value : "");
  if (element < 0) return ERR_FAILED;
  // The marks are made anew with the list: a template registered after the object started
  // (CheckParameters runs only until then) must still have its effects drawn.
  m_effects.clear();
  ResetMarks();
  m_nTemplateObject = m_nIndex;
  m_nTemplateElement = static_cast<u32>(element);
  return SCRIPT_DONE;
}

i32 CObjectsInterfaceEffects::OnClick(f32 x, f32 y, u8 flag) {
  (void)x, (void)y, (void)flag;
  return ERR_FAILED;
}

i32 CObjectsInterfaceEffects::UpdateElementMatrix(u32 item, f32 alpha, bool force) {
  (void)item, (void)alpha, (void)force;
  return ERR_FAILED;
}

// Checks the element against the modifier, element and mesh entry counts, since each of these is
// indexed by it during a draw. Single slots of the result can still be null, so callers test each
// one.
C3DObjectModifier* const* CObjectsInterfaceEffects::TemplateModifiers() {
  if (!m_pModifiers || m_nTemplateElement >= m_nModifierCount || !m_pMesh || !m_pElements ||
      m_nTemplateElement >= m_nElementCount || m_nTemplateElement >= m_pMesh->m_nEntryCount)
    return nullptr;
  return m_pModifiers[m_nTemplateElement].m_apKinds;
}

i32 CObjectsInterfaceEffects::AddClickEffect(u32 clickedObject, u32 clickedItem) {
  C3DObjectModifier* const* modifiers = TemplateModifiers();
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  CObjectsBase* clicked = objects ? objects->GetObject(clickedObject) : nullptr;
  if (!modifiers || !clicked || clickedItem >= clicked->m_nElementCount) return ERR_FAILED;
  ClickEffectRecord effect{};
  effect.m_nObject = clickedObject;
  effect.m_nElement = clickedItem;
  for (u32 kind = 0; kind < MODIFIER_KIND_COUNT; ++kind) {
    if (!modifiers[kind]) continue;
    // Copies the state by value. Outside DrawEffect the pointer is back on the modifier's own
    // state, so a new effect does not pick up the progress of another one.
    effect.m_states[kind] = *modifiers[kind]->m_pState;
    effect.m_bHasState[kind] = 1;
  }
  m_effects.push_back(effect);
  if (clickedObject < m_marks.size()) m_marks[clickedObject] = 1;
  return 0;
}

void CObjectsInterfaceEffects::ClearClickEffects() { m_effects.clear(); }

void CObjectsInterfaceEffects::DrawElements(u32 objectIndex) {
  if (objectIndex == kNoObject || objectIndex >= m_marks.size() || !m_marks[objectIndex]) return;
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  CObjectsBase* clicked = objects ? objects->GetObject(objectIndex) : nullptr;
  if (!clicked || !TemplateModifiers()) return;
  // The index advances only when nothing is erased, because erasing moves the next record into the
  // same place: with records 0, 1, 2 and record 1 finished, the old record 2 is looked at next at
  // index 1.
  for (size_t i = 0; i < m_effects.size();) {
    if (m_effects[i].m_nObject != objectIndex || !DrawEffect(m_effects[i], clicked)) {
      ++i;
      continue;
    }
    m_effects.erase(m_effects.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Relies on DrawElements having found the template's modifiers non-null.
bool CObjectsInterfaceEffects::DrawEffect(ClickEffectRecord& effect, CObjectsBase* clicked) {
  // The clicked object lost the item (its items were read again): the effect ends.
  if (!clicked->m_pElements || effect.m_nElement >= clicked->m_nElementCount) return true;
  C3DObjectModifier* const* modifiers = TemplateModifiers();
  const u32 item = m_nTemplateElement;
  // The template animates on this effect's own state for the length of the draw.
  for (u32 kind = 0; kind < MODIFIER_KIND_COUNT; ++kind) {
    if (modifiers[kind] && effect.m_bHasState[kind]) modifiers[kind]->m_pState = &effect.m_states[kind];
  }
  // The template stands at the origin and is carried onto the clicked item by that item's
  // matrices. Its matrix is built once a frame, so the effect plays at the modifiers' own pace.
  const vec3 origin{0.0f, 0.0f, 0.0f};
  SetElementWorldPosition(item, &origin);
  ElementInfo* e = GetElement(item);
  // Named by its base class because this class's own override only returns ERR_FAILED. The matrix
  // is forced, as several effects may use the same element within one frame.
  CObjectsBase::UpdateElementMatrix(item, e->m_fAlpha, true);
  const ElementInfo* target = clicked->GetElement(effect.m_nElement);
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  math->Multiply(e->m_mLocal, e->m_mLocal, target->m_mLocal);
  math->Multiply(e->m_mFinal, e->m_mLocal, clicked->GetElementViewMatrix(effect.m_nElement));
  CObjectsBase::DrawElement(item);
  const bool finished = e->m_bAnimationDone != 0;
  // The modifiers must let go of the record's states before returning: the caller may erase the
  // record, and a later push_back may move it, which would leave them pointing at freed memory.
  for (u32 kind = 0; kind < MODIFIER_KIND_COUNT; ++kind) {
    if (modifiers[kind]) modifiers[kind]->ResetStatePointer();
  }
  return finished;
}

// The two words follow the base state in the order in which LoadState reads them.
i32 CObjectsInterfaceEffects::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsInterface::SaveStateEx(tree, chunk) < 0 || !chunk) return ERR_FAILED;
  return chunk->Write(&m_nTemplateObject, 4, 1) && chunk->Write(&m_nTemplateElement, 4, 1) ? 0 : ERR_FAILED;
}

i32 CObjectsInterfaceEffects::LoadState(CUtilsStreamChunk* chunk) {
  m_effects.clear();
  ResetMarks();
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  // Read into locals so that a failed load keeps the earlier reference, although the effects and
  // marks are already reset by then.
  u32 object = 0, element = 0;
  if (!chunk->Read(&object, 4, 1) || !chunk->Read(&element, 4, 1)) return ERR_FAILED;
  // The reference is either never registered (the zeroed one) or this object's own element;
  // the object's index is known only when the objects are there.
  const bool unset = object == 0 && element == 0;
  // For an object with index 3 and 5 elements, (3, 4) and the unset (0, 0) pass, while (3, 5)
  // fails, and so does (2, 1) once the objects manager exists.
  const bool own = element < m_nElementCount && (!WorldObjectsManager(m_pSharedInfos) || object == m_nIndex);
  if (!unset && !own) return ERR_FAILED;
  m_nTemplateObject = object;
  m_nTemplateElement = element;
  return 0;
}
