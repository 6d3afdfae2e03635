/*
 * Keeps a score record for each scene that configures one and draws the current level's score as
 * text inside one chosen element. A scene's index is its slot in the record table:
 * SetMonitorParameters creates and fills the slot, OnMonitorUpdate changes the score, holds it
 * within its limits, calls the scene's script callback at a limit and rebuilds the text.
 * DrawElement only shows that stored text. The table is empty until the first SetMonitorParameters
 * or a loaded state that holds one, and until then updates and drawing return ERR_FAILED.
 */
#include "Interfaces/ObjectsInterfaceMonitor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Kest/ScriptRecords.h"
#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsManager.h"
#include "Orvane3D_ToolBox/LumenFont.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"
#include "Orvane3D_ToolBox/StringsManager.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/UtilsMemory.h"
#include "OrvaneUtils/UtilsStreamChunk.h"
#include "OrvaneUtils/UtilsString.h"
#include "World/SharedInfosEx.h"

namespace {

// The "monitor_type" names, by MonitorType index.
constexpr const char* MONITOR_TYPE_NAMES[MONITOR_TYPE_NONE] = {
    "score", "score_count", "score_multiply", "score_countdown", "timer_count", "timer_countdown"};

// The callback runs in the scene's own context with (0, monitor name, event name).
constexpr u32 MONITOR_CALLBACK_CONTEXT = 0x0FFFFFDF;
constexpr u32 MONITOR_CALLBACK_TYPE_WORD = 0x30000441;

// Slots of the record table: one per object of the objects manager.
u32 RecordSlots(CSharedInfos* shared) {
  CObjectsManager* objects = WorldObjectsManager(shared);
  // Without a manager the count is 0, so ConfigureRecord's table stays empty and its range test
  // refuses the caller.
  return objects ? objects->m_nObjectCount : 0;
}

// The text as UTF-16, cut to fit and terminated.
void SetText(MonitorRecord* record, const char* text) {
  u32 i = 0;
  // The bound keeps the last unit for the terminator. Going through u8 stops a byte above 127 from
  // being sign-extended into a wrong unit.
  for (; i + 1 < MONITOR_TEXT_UNITS && text[i]; ++i) record->m_szText[i] = static_cast<wchar>(static_cast<u8>(text[i]));
  record->m_szText[i] = 0;
}

// Relies on the order of MonitorType: the score types come first, the timers and NONE after
// SCORE_COUNTDOWN.
bool IsScoreType(u32 type) { return type <= MONITOR_TYPE_SCORE_COUNTDOWN; }

}  // namespace

CObjectsInterfaceMonitor::CObjectsInterfaceMonitor(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsInterface(sharedInfos, objectIndex, constructId) {
  m_nType = 261;
}

// Null has two meanings: the index is beyond the table, or that scene has no record yet.
MonitorRecord* CObjectsInterfaceMonitor::GetRecord(u32 caller) {
  return caller < m_records.size() ? m_records[caller].get() : nullptr;
}

// Creating the table, a record or the callback string may throw; the exception stops here and
// becomes a result code.
i32 CObjectsInterfaceMonitor::SetMonitorParameters(u32 caller, const char* command, const char* value) {
  try {
    return ConfigureRecord(caller, command, value);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
}

i32 CObjectsInterfaceMonitor::ConfigureRecord(u32 caller, const char* command, const char* value) {
  // The table is sized once, from the object count at this moment. A later call keeps that size
  // until the table is cleared or a state is loaded.
  if (m_records.empty()) m_records.resize(RecordSlots(m_pSharedInfos));
  if (caller >= m_records.size()) return ERR_FAILED;
  // The record is made before the command is looked at, so a null or unknown command still leaves
  // the scene with a default record.
  if (!m_records[caller]) m_records[caller] = std::make_unique<MonitorRecord>();
  MonitorRecord* record = m_records[caller].get();
  if (!command) return 0;
  // An empty value clears the callback, sets a limit to 0 and matches no monitor type.
  if (!value) value = "";
  if (std::strcmp(command, "monitor_type") == 0) {
    for (u32 type = 0; type < MONITOR_TYPE_NONE; ++type) {
      if (std::strcmp(value, MONITOR_TYPE_NAMES[type]) == 0) {
        record->m_nMonitorType = type;
        return 0;
      }
    }
    // An unknown type name leaves the record's previous type in place.
    return ERR_FAILED;
  }
  if (std::strcmp(command, "callback_events") == 0) {
    record->m_strCallback = value;
  } else if (std::strcmp(command, "set_score_to_win") == 0) {
    // strtod reads the leading number, so "12abc" gives 12 and text without a number gives 0.
    // Neither the score nor the text follows a new limit until the next OnMonitorUpdate.
    record->m_fScoreToWin = static_cast<f32>(std::strtod(value, nullptr));
  } else if (std::strcmp(command, "set_score_to_lose") == 0) {
    record->m_fScoreToLose = static_cast<f32>(std::strtod(value, nullptr));
  }
  return 0;
}

i32 CObjectsInterfaceMonitor::OnMonitorUpdate(u32 caller, const char* command, f32 value) {
  if (m_records.empty()) return ERR_FAILED;
  if (!command) return 0;
  const bool set = std::strcmp(command, "set_score") == 0;
  if (!set && std::strcmp(command, "add_score") != 0) return 0;  // timer and unknown commands
  MonitorRecord* record = GetRecord(caller);
  if (!record) return ERR_FAILED;
  record->m_fScore = set ? value : record->m_fScore + value;
  // The limits come before the text, so the text shows the held score: 8 plus 5 with 10 to win is
  // stored as 10 and a "score_count" reads "10/10". Rebuilding afterwards also picks up a score
  // the callback changed, and happens even if the callback failed.
  const i32 result = CheckScoreLimits(caller, record);
  UpdateMonitorText(record);
  return result < 0 ? ERR_FAILED : 0;
}

i32 CObjectsInterfaceMonitor::CallMonitorCallback(u32 caller, MonitorRecord* record, const char* event) {
  // A callback that changes the score again from inside itself is not called again: a score
  // held at a limit would otherwise recurse without end.
  if (!record || record->m_strCallback.empty() || record->m_bInCallback) return 0;
  // The caller's index is also the index of the object whose script holds the callback.
  CObjectsBase* scene = ObjectAt(this, caller);
  if (!scene) return ERR_FAILED;
  // A copy: the callback may replace its own name.
  const std::string callback = record->m_strCallback;
  ScriptWord args[3] = {0, ScriptWordFromString(m_szName ? m_szName : ""), ScriptWordFromString(event)};
  // While this is set, a nested OnMonitorUpdate still limits the score and rebuilds the text, but
  // its own callback is skipped with a result of 0.
  record->m_bInCallback = true;
  const i32 result =
      scene->CallScriptFunction(callback.c_str(), MONITOR_CALLBACK_CONTEXT, 1, args, MONITOR_CALLBACK_TYPE_WORD);
  record->m_bInCallback = false;
  // A callback that suspends counts as a success, like one that ends with a result of 0 or more.
  return result == SCRIPT_SUSPEND || result >= 0 ? 0 : ERR_FAILED;
}

i32 CObjectsInterfaceMonitor::CheckScoreLimits(u32 caller, MonitorRecord* record) {
  if (!IsScoreType(record->m_nMonitorType)) return 0;
  // The event is sent on each update that leaves the score at or past the limit, not just on the
  // first one. The winning limit is tested first, so it decides when both tests would hold.
  if (record->m_fScore >= record->m_fScoreToWin) {
    record->m_fScore = record->m_fScoreToWin;
    return CallMonitorCallback(caller, record, "on_max_score_reached");
  }
  if (record->m_fScore <= record->m_fScoreToLose) {
    record->m_fScore = record->m_fScoreToLose;
    return CallMonitorCallback(caller, record, "on_min_score_reached");
  }
  return 0;
}

i32 CObjectsInterfaceMonitor::UpdateMonitorText(MonitorRecord* record) {
  // Numbers saturate instead of overflowing: the default score to win shows as 2147483647.
  const i32 score = TruncateToI32(record->m_fScore);
  const i32 toWin = TruncateToI32(record->m_fScoreToWin);
  char text[64];
  switch (record->m_nMonitorType) {
    case MONITOR_TYPE_SCORE:
      std::snprintf(text, sizeof text, "%d", score);
      break;
    case MONITOR_TYPE_SCORE_COUNT:
      std::snprintf(text, sizeof text, "%d/%d", score, toWin);
      break;
    case MONITOR_TYPE_SCORE_MULTIPLY:
      std::snprintf(text, sizeof text, "%dx", score);
      break;
    // What is left to win, then the score to win: a score of 3 with 10 to win reads "7/10".
    case MONITOR_TYPE_SCORE_COUNTDOWN:
      // The difference of the truncated numbers, widened so that it cannot overflow.
      std::snprintf(text, sizeof text, "%lld/%d", static_cast<long long>(i64{toWin} - score), toWin);
      break;
    // The timer types and NONE keep the text they had.
    default:
      return 0;
  }
  SetText(record, text);
  // A charset font draws codes, not characters.
  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  // The conversion is done in place and once per rebuild, so drawing hands the stored text to the
  // font unchanged.
  if (world && world->m_pFont && world->m_pFont->m_nType == FONT_TYPE_CHARSET && world->m_pStringsManager) {
    world->m_pStringsManager->DecodeSymbols(record->m_szText);
  }
  return 0;
}

// Passes once "monitor_item_name" or a loaded state has named the element that carries the text.
i32 CObjectsInterfaceMonitor::CheckParameters() { return m_nMonitorItem != -1 ? 0 : ERR_FAILED; }

i32 CObjectsInterfaceMonitor::ReloadElementInfos() {
  const i32 result = CObjectsBase::ReloadElementInfos();
  // The index is dropped even if the base reload failed; it has to be set again before any text is
  // drawn.
  m_nMonitorItem = -1;
  // The scenes start afresh (a new game, a new chapter): no score of the game before shows.
  m_records.clear();
  return result;
}

i32 CObjectsInterfaceMonitor::Release() {
  m_nMonitorItem = -1;
  m_records.clear();
  // clear() destroys the records but keeps the table's memory; this asks for that to be given back
  // too.
  m_records.shrink_to_fit();
  return CObjectsInterface::Release();
}

i32 CObjectsInterfaceMonitor::DrawElement(u32 item) {
  if (CObjectsBase::DrawElement(item) < 0) return ERR_FAILED;
  // The element itself is already drawn here, so a missing table costs only the text and the
  // result code.
  if (m_records.empty()) return ERR_FAILED;
  DrawMonitorText(item);
  return 0;
}

void CObjectsInterfaceMonitor::DrawMonitorText(u32 item) {
  CObjectsManager* objects = WorldObjectsManager(m_pSharedInfos);
  // The sign is tested before the cast, which would turn -1 into 4294967295.
  if (m_nMonitorItem < 0 || item != static_cast<u32>(m_nMonitorItem) || !objects || !objects->m_pCurrentLevel) return;
  // Only the current level's record is shown; the scores of other scenes still change while they
  // are out of view.
  const MonitorRecord* record = GetRecord(objects->m_pCurrentLevel->m_nIndex);
  auto* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  const CSharedInfosEx* ex = m_pSharedInfos->m_pSharedInfosEx;
  ElementInfo* e = GetElement(item);
  // The text is empty until the scene's first score update, so a record that has only been
  // configured draws nothing.
  if (!record || record->m_szText[0] == 0 || !world || !world->m_pFont || !ex || !e) return;

  f32 box[4];
  MonitorBox(item, box);
  const f32 width = ex->m_fonts.monitorSize.fWidth * ex->m_fTextScale;
  const f32 height = ex->m_fonts.monitorSize.fHeight * ex->m_fTextScale;
  vec3 size{0.0f, 0.0f, 0.0f};
  // Measured with the same width and height as it is drawn with, or the alignment would be off.
  world->m_pFont->MeasureText(&size, record->m_szText, width, height);
  f32 x = box[0], y = box[1];
  PlaceMonitorText(e->m_nTextAlign, box, size.x, size.y, &x, &y);
  // The element's drawn alpha replaces the top byte of the text colour, so the text fades with its
  // element: alpha 0x80 and colour 0xFF336699 give 0x80336699.
  const u32 colour = (static_cast<u32>(e->m_nDrawnAlpha) << 24) | (e->m_nTextColor & 0xFFFFFF);
  vec3 end{0.0f, 0.0f, 0.0f};
  world->m_pFont->DrawText(&end, record->m_szText, x, y, 0.0f, 0, colour, width, height, nullptr, nullptr, 0);
}

// The box holds left, top, right and bottom. The item must have an element, which DrawMonitorText
// has checked.
void CObjectsInterfaceMonitor::MonitorBox(u32 item, f32 box[4]) {
  ElementInfo* e = GetElement(item);
  GetElementRect(item, e->m_nHitRect, box);
  // On the screen as the plate itself is drawn: through its view, at one scale for both axes.
  const f32* view = GetElementViewMatrix(item);
  // Each edge is taken relative to the pivot, scaled, then moved: with pivot 50, scale 2 and
  // offset 300, the edges 40 and 90 become 280 and 380.
  box[0] = (box[0] - e->m_vPivot[0]) * view[0] + view[12], box[2] = (box[2] - e->m_vPivot[0]) * view[0] + view[12];
  box[1] = (box[1] - e->m_vPivot[1]) * view[5] + view[13], box[3] = (box[3] - e->m_vPivot[1]) * view[5] + view[13];
}

// With a box from 100 to 300 and a text 80 wide, alignments 1 to 4 start at 160, 5 starts at 220
// and the others at 100. Only 3 and 4 also centre vertically. A centred text wider than its box
// sticks out equally on both sides.
void PlaceMonitorText(u32 align, const f32 box[4], f32 textWidth, f32 textHeight, f32* x, f32* y) {
  const f32 boxWidth = box[2] - box[0], boxHeight = box[3] - box[1];
  *x = box[0], *y = box[1];
  switch (align) {
    case 1:
    case 2:
      *x = box[0] + (boxWidth - textWidth) * 0.5f;
      break;
    case 3:
    case 4:
      *x = box[0] + (boxWidth - textWidth) * 0.5f;
      *y = box[1] + (boxHeight - textHeight) * 0.5f;
      break;
    case 5:
      *x = box[0] + boxWidth - textWidth;
      break;
    default:
      break;
  }
}

i32 CObjectsInterfaceMonitor::LoadEventsFromParam(const char* key, const char* value) {
  // UtilsStrEqualA returns 0 for equal strings, as strcmp does. Other keys are passed over without
  // an error.
  if (!key || UtilsStrEqualA(key, "monitor_item_name") != 0) return SCRIPT_DONE;
  const i32 item = value ? FindItemByName(value) : -1;
  // An unknown element name keeps the index set before.
  if (item < 0) return ERR_FAILED;
  m_nMonitorItem = item;
  return SCRIPT_DONE;
}

i32 CObjectsInterfaceMonitor::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  try {
    return LoadRecords(chunk);
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
}

// Everything is read into locals and stored at the end, so a failed read leaves the current
// records and element index as they were.
i32 CObjectsInterfaceMonitor::LoadRecords(CUtilsStreamChunk* chunk) {
  i32 item = 0;
  u32 size = 0;
  if (!chunk->Read(&item, 4, 1) || !chunk->Read(&size, 4, 1)) return ERR_FAILED;
  // -1 stands for no element; anything else must index an element that exists now, since drawing
  // uses it.
  if (item != -1 && (item < 0 || static_cast<u32>(item) >= m_nElementCount)) return ERR_FAILED;
  // A table for more objects than the construction has now belongs to another game. Without an
  // objects manager (the file checked alone) the saved size stands, bounded by the bytes.
  const u32 slots = WorldObjectsManager(m_pSharedInfos) ? RecordSlots(m_pSharedInfos) : size;
  // Each slot takes at least its presence byte, so a size above the data length cannot be real and
  // is refused before the table is allocated.
  if (size > slots || size > chunk->GetDataLength()) return ERR_FAILED;
  // Sized for the objects of now: 40 saved slots in a construction of 60 leave 20 empty ones,
  // which ConfigureRecord can fill later without resizing.
  std::vector<std::unique_ptr<MonitorRecord>> records(slots);
  for (u32 i = 0; i < size; ++i) {
    u8 present = 0;
    if (!chunk->Read(&present, 1, 1)) return ERR_FAILED;
    if (!present) continue;
    auto record = std::make_unique<MonitorRecord>();
    char* callback = nullptr;
    // The fields must be read in the order SaveStateEx writes them.
    const bool read = chunk->Read(&record->m_fScore, 4, 1) && chunk->Read(&record->m_fScoreToWin, 4, 1) &&
                      chunk->Read(&record->m_fScoreToLose, 4, 1) && chunk->ReadStringA(&callback, true);
    if (callback) record->m_strCallback = callback;
    UTILS_FREE(callback);
    if (!read || !chunk->Read(&record->m_nMonitorType, 4, 1) ||
        !chunk->Read(record->m_szText, 2, MONITOR_TEXT_UNITS)) {
      return ERR_FAILED;
    }
    if (record->m_nMonitorType > MONITOR_TYPE_NONE) return ERR_FAILED;
    // The text comes from the file, so its end is forced here before anything reads up to a
    // terminator.
    record->m_szText[MONITOR_TEXT_UNITS - 1] = 0;
    records[i] = std::move(record);
  }
  m_nMonitorItem = item;
  // An empty table means "no record yet", as before the first "setMonitorParameters".
  if (size == 0) records.clear();
  m_records = std::move(records);
  return 0;
}

i32 CObjectsInterfaceMonitor::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (CObjectsInterface::SaveStateEx(tree, chunk) < 0 || !chunk) return ERR_FAILED;
  const u32 size = static_cast<u32>(m_records.size());
  if (!chunk->Write(&m_nMonitorItem, 4, 1) || !chunk->Write(&size, 4, 1)) return ERR_FAILED;
  // An empty slot is written as a single 0 byte, which keeps each record's position equal to its
  // scene's index.
  for (const auto& record : m_records) {
    const u8 present = record ? 1 : 0;
    if (!chunk->Write(&present, 1, 1)) return ERR_FAILED;
    if (!record) continue;
    // An empty callback name is written as null and loads back as empty. The text is saved as
    // well, so a loaded game shows its score before the next update.
    if (!chunk->Write(&record->m_fScore, 4, 1) || !chunk->Write(&record->m_fScoreToWin, 4, 1) ||
        !chunk->Write(&record->m_fScoreToLose, 4, 1) ||
        !chunk->WriteStringA(record->m_strCallback.empty() ? nullptr : record->m_strCallback.c_str(), true) ||
        !chunk->Write(&record->m_nMonitorType, 4, 1) || !chunk->Write(record->m_szText, 2, MONITOR_TEXT_UNITS)) {
      return ERR_FAILED;
    }
  }
  return 0;
}
