/*
 * Passes the skip and the reading and writing of saved state and profile elements to CObjectsBase
 * with the arguments unchanged, and narrows each result through MapResult: a negative code such as
 * -5 becomes ERR_FAILED, while 0 or 3 becomes 0.
 */
#include "Interfaces/ObjectsInterfaceButtons.h"

i32 CObjectsInterfaceButtons::OnSkip() { return MapResult(CObjectsBase::OnSkip()); }

i32 CObjectsInterfaceButtons::LoadState(CUtilsStreamChunk* chunk) { return MapResult(CObjectsBase::LoadState(chunk)); }

i32 CObjectsInterfaceButtons::LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) {
  return MapResult(CObjectsBase::LoadElementFromProfile(chunk, element));
}

i32 CObjectsInterfaceButtons::SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk,
                                                   ElementInfo* element) {
  return MapResult(CObjectsBase::SaveElementToProfile(tree, chunk, element));
}

i32 CObjectsInterfaceButtons::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  return MapResult(CObjectsBase::SaveStateEx(tree, chunk));
}
