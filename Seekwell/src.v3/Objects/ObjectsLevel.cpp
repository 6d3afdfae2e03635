// CObjectsLevel: result mapping, the "abuse" request, the "finished" signal and the parameter
// parsers the puzzle levels share.
#include "Objects/ObjectsLevel.h"

#include <climits>

#include "Objects/Flashlight.h"
#include "Objects/ItemFunctionSupport.h"
#include "Kest/ScriptStatus.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

i32 Mapped(i32 result) { return result < 0 ? ERR_FAILED : 0; }

// The blanks the C library's formatted scan skips before a number.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number at *text (blanks, a sign, at least one digit), saturating at the 32-bit
// limits; *text moves past it. false (and *text unchanged) when no digit follows.
bool ReadNumber(const char** text, i32* out) {
  const char* p = *text;
  while (IsBlank(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  i64 value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value <= i64{INT_MAX} + 1) value = value * 10 + (*p - '0');
  }
  if (negative) value = -value;
  *out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<i32>(value);
  *text = p;
  return true;
}

}  // namespace

CObjectsLevel::CObjectsLevel(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsBase(sharedInfos, objectIndex, constructId) {
  m_nType = 512;
}

CObjectsLevel::~CObjectsLevel() = default;

i32 CObjectsLevel::Load() { return Mapped(CObjectsBase::Load()); }
i32 CObjectsLevel::Release() {
  m_bFinishedWaiter = 0;
  return Mapped(CObjectsBase::Release());
}
i32 CObjectsLevel::Resize() { return Mapped(CObjectsBase::Resize()); }
i32 CObjectsLevel::RegisterScriptFunctions() { return Mapped(CObjectsBase::RegisterScriptFunctions()); }
i32 CObjectsLevel::UpdateElementMatrix(u32 item, f32 alpha, bool force) {
  return Mapped(CObjectsBase::UpdateElementMatrix(item, alpha, force));
}
i32 CObjectsLevel::DrawElement(u32 item) { return Mapped(CObjectsBase::DrawElement(item)); }
i32 CObjectsLevel::OnSkip() { return Mapped(CObjectsBase::OnSkip()); }
i32 CObjectsLevel::LoadReleaseModel(u32 fileIndex) { return Mapped(CObjectsBase::LoadReleaseModel(fileIndex)); }
i32 CObjectsLevel::ReleaseModel(bool force) { return Mapped(CObjectsBase::ReleaseModel(force)); }
i32 CObjectsLevel::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  return LoadFinishedWaiter(chunk);
}

i32 CObjectsLevel::LoadFinishedWaiter(CUtilsStreamChunk* chunk) {
  u8 waiter = 0;
  u32 callRecord = 0;
  if (chunk->Read(&waiter, 1, 1) && (!chunk->Read(&callRecord, 4, 1) || waiter > 1)) return ERR_FAILED;
  // The waiting call itself comes back with the script's saved state, under the same record.
  m_bFinishedWaiter = waiter;
  m_hScriptResume.word1 = waiter ? callRecord : 0;
  return 0;
}
i32 CObjectsLevel::LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element) {
  return Mapped(CObjectsBase::LoadElementFromProfile(chunk, element));
}
i32 CObjectsLevel::SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, ElementInfo* element) {
  return Mapped(CObjectsBase::SaveElementToProfile(tree, chunk, element));
}
i32 CObjectsLevel::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  (void)tree;
  return SaveFinishedWaiter(chunk);
}

i32 CObjectsLevel::SaveFinishedWaiter(CUtilsStreamChunk* chunk) {
  if (!chunk) return ERR_FAILED;
  const u32 callRecord = m_bFinishedWaiter ? m_hScriptResume.word1 : 0;
  return chunk->Write(&m_bFinishedWaiter, 1, 1) && chunk->Write(&callRecord, 4, 1) ? 0 : ERR_FAILED;
}

i32 CObjectsLevel::StopScripts() {
  // A stopped call is resumed by nobody: a later notification must not resume its record,
  // which another call may hold by then.
  m_bFinishedWaiter = 0;
  return CObjectsBase::StopScripts();
}

// ---- Requests ----

i32 CObjectsLevel::setObjectExtraRender(ScriptHostCall* call) {
  if (CObjectsBase::setObjectExtraRender(call) == SCRIPT_DONE) return SCRIPT_DONE;
  return OnExtraRender(ScriptArgText(call, 0), ScriptArgText(call, 1));
}

i32 CObjectsLevel::OnExtraRender(const char* key, const char* value) {
  if ((m_nType & 0x100) || UtilsStrEqualA(key, "abuse") != 0) return SCRIPT_DONE_NOVALUE;
  if (UtilsStrEqualA(value, "on") == 0) m_bNotInterface = 1;
  else if (UtilsStrEqualA(value, "off") == 0) m_bNotInterface = 0;
  ResetFlashlight();
  return SCRIPT_DONE;
}

i32 CObjectsLevel::FinishOnSkipEvent(const char* key, const char* value, u8* finished) {
  if (UtilsStrEqualA(key, "event") != 0 || UtilsStrEqualA(value, "skip") != 0) return SCRIPT_DONE_NOVALUE;
  *finished = 1;
  NotifyFinished();
  return SCRIPT_DONE;
}

void CObjectsLevel::ResetFlashlight() {
  if (CFlashlight* flashlight = WorldFlashlight(m_pSharedInfos)) flashlight->Reset();
}

void CObjectsLevel::NotifyFinished() {
  // Only the call that waits is resumed: the handle's record may belong to another call once
  // the waiting one went on.
  if (!m_bFinishedWaiter) return;
  CCommandManager* commands = WorldCommandManager(m_pSharedInfos);
  if (!commands) return;
  // A completion that could not queue the resume leaves the call waiting for the next one.
  if (commands->CompleteCommand(m_hScriptResume, 1, m_nIndex, 0xFFFFFFFFu) == 0) m_bFinishedWaiter = 0;
}

// ---- Parameter parsers ----

void CObjectsLevel::ParseColRow(const char* text, i32* first, i32* second) {
  *first = *second = -1;
  if (!text) return;
  i32 a = 0, b = 0;
  if (!ReadNumber(&text, &a) || *text != 'x') return;
  ++text;
  if (!ReadNumber(&text, &b)) return;
  *first = a;
  *second = b;
}

u8 CObjectsLevel::ColRowByte(i32 value) {
  const u8 low = static_cast<u8>(static_cast<u32>(value) & 0xFFu);
  return low < 2 ? 2 : low;
}

i32 CObjectsLevel::ParseInt(const char* text) {
  i32 value = 0;
  return text && ReadNumber(&text, &value) ? value : 0;
}

u32 CObjectsLevel::ParseHexColor(const char* text, u32 defaultColor) {
  if (!text || text[0] != '0' || text[1] != 'x') return defaultColor;
  u32 color = 0;
  for (u32 i = 0; i < 8; ++i) {
    const i32 c = static_cast<unsigned char>(text[2 + i]);
    if (c == 0) return defaultColor;  // a short value is not read past its end
    i32 digit = c - '0';
    if (digit < 0 || digit > 9) digit = (c - '0' - 7) & 0xF;
    color = (color << 4) | static_cast<u32>(digit);
  }
  return color;
}
