/*
 * Collects the available back ends in one null-terminated list per module type, then settles on
 * one of each. RegisterBackEnd must run for each candidate before ValidPlatform, which copies the
 * chosen entries into the slots of CSharedInfos and, on success, frees the lists. When no renderer
 * is selected the lists are kept, so another id can be tried.
 */
#include "OrvaneUtils/RegisterModules.h"

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

u32 CountEntries(ModuleEntry* const* list) {
  u32 count = 0;
  if (list) {
    while (list[count]) ++count;
  }
  return count;
}

// Copies the first registered entry with the wanted id into the selected slot; no match
// leaves the slot as it was.
void SelectModule(ModuleEntry* const* list, u16 id, ModuleEntry* selected) {
  if (!list) return;
  for (u32 i = 0; list[i]; ++i) {
    const ModuleDescriptor* descriptor = list[i]->pDescriptor;
    // Ids are compared in their low 16 bits. An entry without a descriptor, as RegisterModule
    // first returns it, is skipped.
    if (descriptor && static_cast<u16>(descriptor->nId) == id) {
      *selected = *list[i];
      return;
    }
  }
}

}  // namespace

ModuleEntry* RegisterModule(u32 moduleType, CSharedInfos* sharedInfos) {
  if (!sharedInfos || moduleType >= MODULE_TYPE_COUNT) return nullptr;
  ModuleEntry** list = sharedInfos->m_plistModules[moduleType];
  const u32 count = CountEntries(list);
  // Two more than the count: with 3 entries, 5 pointers hold those, the new one and the closing
  // null.
  auto** grown = static_cast<ModuleEntry**>(UTILS_REALLOC(list, (count + 2) * sizeof(ModuleEntry*)));
  if (!grown) return nullptr;
  // Terminated before the entry is allocated, so a failure leaves a valid, longer list.
  grown[count] = nullptr;
  grown[count + 1] = nullptr;
  sharedInfos->m_plistModules[moduleType] = grown;
  auto* entry = static_cast<ModuleEntry*>(UTILS_CALLOC(1, sizeof(ModuleEntry)));
  if (!entry) return nullptr;
  grown[count] = entry;
  return entry;
}

i32 ValidPlatform(u16 rendererId, u16 audioId, u16 inputId, u16 networkId, CSharedInfos* sharedInfos) {
  if (!sharedInfos) return ERR_FAILED;
  SelectModule(sharedInfos->m_plistModules[MODULE_AUDIO], audioId, &sharedInfos->m_moduleAudio);
  SelectModule(sharedInfos->m_plistModules[MODULE_INPUT], inputId, &sharedInfos->m_moduleInput);
  SelectModule(sharedInfos->m_plistModules[MODULE_NETWORK], networkId, &sharedInfos->m_moduleNetwork);
  SelectModule(sharedInfos->m_plistModules[MODULE_3D], rendererId, &sharedInfos->m_module3D);
  if (!sharedInfos->m_module3D.pDescriptor) return ERR_FAILED;
  // The slots hold copies of the entries, so they outlive the lists freed here.
  UnregisterModules(sharedInfos);
  return ERR_OK;
}

void UnregisterModules(CSharedInfos* sharedInfos) {
  if (!sharedInfos) return;
  for (ModuleEntry**& list : sharedInfos->m_plistModules) {
    if (!list) continue;
    for (u32 i = 0; list[i]; ++i) UTILS_FREE(list[i]);
    UTILS_FREE(list);
    // The loop variable is a reference to the member, so this clears it and a second call finds
    // nothing to free.
    list = nullptr;
  }
}

// Ends in delete, so a create function registered through RegisterBackEnd must build its module
// with new.
void DestroyModule(CModuleObject* module) { delete module; }

i32 RegisterBackEnd(u32 moduleType, CSharedInfos* sharedInfos, const ModuleDescriptor* descriptor,
                    CreateModuleFunction create) {
  ModuleEntry* entry = RegisterModule(moduleType, sharedInfos);
  if (!entry) return ERR_FAILED;
  // Only the pointer is kept, so the descriptor must outlive the slot it may be copied into, as a
  // constant table does.
  entry->pDescriptor = descriptor;
  entry->pfnCreate = create;
  entry->pfnDestroy = DestroyModule;
  return 0;
}
