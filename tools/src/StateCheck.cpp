#include "SeekData/StateCheck.h"

#include <memory>

#include "FadeManager.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsFormat.h"
#include "OrvaneUtils/UtilsStreamChunk.h"

namespace {

bool CheckFadeState(CUtilsStreamChunk* chunk, std::string* summary) {
  // No world: the fades' items are not looked up, only the state's own consistency.
  auto shared = std::make_unique<CSharedInfos>();
  CFadeManager fades(shared.get());
  if (fades.LoadState(chunk) != 0) {
    *summary = "damaged fade state (chunk 130000)";
    return false;
  }
  *summary += UtilsFormatA("; fade state: %u fades in %u slots, %u waiting scripts", fades.m_nActive, fades.m_nSlots,
                           fades.m_pCommands ? fades.m_pCommands->m_nHandles : 0u);
  return true;
}

}  // namespace

bool CheckManagerStates(CUtilsStreamChunkTree* tree, std::string* summary) {
  CUtilsStreamChunk* fades = tree->FindChunk(FADE_MANAGER_CHUNK);
  return !fades || CheckFadeState(fades, summary);
}
