// The script manager's own host functions.
#include <cstring>

#include "World/GameServices.h"
#include "Kest/ScriptHost.h"
#include "Kest/ScriptStatus.h"
#include "Orvane3D/Random.h"
#include "Script/ScriptManager.h"

namespace {

// Decimal text as the C library's integer conversion reads it: blanks, a sign, digits
// (saturating at the 32-bit limits).
i32 DecimalValue(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v') ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  i64 value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  value = negative ? -value : value;
  return value > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<i32>(value);
}

}  // namespace

i32 CScriptManager::eTRACE(ScriptHostCall*) { return SCRIPT_DONE; }

i32 CScriptManager::eASSERT(ScriptHostCall*) { return SCRIPT_DONE; }

i32 CScriptManager::randomFloat(ScriptHostCall* call) {
  const f64 low = ScriptArgFloat(call, 0);
  const f64 high = ScriptArgFloat(call, 1);
  const f64 r = UtilsRandom(m_pSharedInfos);
  ScriptSetResultFloat(call, static_cast<f32>(low + r * (high - low) * (1.0 / 4294967296.0)));
  return SCRIPT_DONE;
}

i32 CScriptManager::randomLong(ScriptHostCall* call) {
  // The span is worked out in 64 bits and the bounds are taken in order, so the result always
  // lies between them (also for the full 32-bit range or bounds given the wrong way round).
  i64 low = static_cast<i32>(ScriptArgLong(call, 0));
  i64 high = static_cast<i32>(ScriptArgLong(call, 1));
  if (high < low) {
    const i64 swap = low;
    low = high;
    high = swap;
  }
  const u64 span = static_cast<u64>(high - low + 1);
  const u64 r = UtilsRandom(m_pSharedInfos);
  ScriptSetResultLong(call, static_cast<u32>(low + static_cast<i64>((r * span) >> 32)));
  return SCRIPT_DONE;
}

i32 CScriptManager::_command(ScriptHostCall* call) {
  const char* verb = ScriptArgString(call, 0);
  const char* object = ScriptArgString(call, 1);
  const char* chapterText = ScriptArgString(call, 2);
  if (!verb || std::strcmp(verb, "load") != 0 || !object || !chapterText) return ERR_FAILED;
  CGameServices* services = Services();
  const i32 index = services->FindObjectByName(object);
  if (index < 0) return ERR_FAILED;
  const i32 n = DecimalValue(chapterText);
  u32 chapter = n != 0 ? static_cast<u32>(n - 1) : 0;
  // Chapters are counted from 0: the last one is count - 1.
  const u32 chapters = services->GetChapterCount();
  const u32 last = chapters ? chapters - 1 : 0;
  if (chapter > last) chapter = last;
  services->RequestLevelChange(static_cast<u32>(index), chapter, 0);
  return SCRIPT_DONE;
}

i32 CScriptManager::sendObjectMessage(ScriptHostCall* call) {
  const char* object = ScriptArgString(call, 0);
  const char* message = ScriptArgString(call, 1);
  if (!object || !message) return ERR_FAILED;
  CGameServices* services = Services();
  const i32 index = services->FindObjectByName(object);
  if (index < 0) return ERR_FAILED;
  if (services->PostObjectMessage(static_cast<u32>(index), message, ScriptArgLong(call, 2), ScriptArgLong(call, 3)) < 0) {
    return ERR_FAILED;
  }
  return SCRIPT_DONE;
}
