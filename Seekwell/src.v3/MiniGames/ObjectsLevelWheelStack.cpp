// CObjectsLevelWheelStack: the keys, the lifecycle and the saved state of the wheel stack; the
// play, the animations and the drawing are in ObjectsLevelWheelStack_Play.cpp.
#include "MiniGames/ObjectsLevelWheelStack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Kest/ScriptStatus.h"
#include "Managers/ManagerState.h"
#include "Objects/ItemListIterator.h"
#include "OrvaneUtils/UtilsString.h"

namespace {

// The direction and angle of each arm; all its levels hold them.
struct ArmPose {
  f32 x, y, angle;
};
// Arm 0 points to negative x, and each next arm's angle is a quarter turn less, modulo a full
// turn: 0, 270, 180, 90 degrees. ValidState compares saved levels with these numbers exactly, so
// changing one makes earlier saved states fail to load.
constexpr ArmPose kArmPoses[WHEEL_STACK_ARMS] = {
    {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 4.712389f}, {1.0f, 0.0f, 3.1415927f}, {0.0f, -1.0f, 1.5707964f}};

// Neither a piece nor a finished piece, since 0 would name the first piece.
constexpr HorizontalStack kEmptySlot{-1, -1, 0.0f, 0.0f, 0.0f};

// A piece is an index into m_pieces, not an item index. The sign is tested before the cast, which
// would turn a negative number into a large one.
bool IsPieceOrNone(i32 piece, size_t pieceCount) {
  return piece == -1 || (piece >= 0 && static_cast<size_t>(piece) < pieceCount);
}

}  // namespace

CObjectsLevelWheelStack::CObjectsLevelWheelStack(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId)
    : CObjectsLevel(sharedInfos, objectIndex, constructId) {
  // A derived level sets its own type after this one, as its constructor body runs later.
  m_nType = 523;
}

CObjectsLevelWheelStack::~CObjectsLevelWheelStack() = default;

// Ends the movement only: the pieces stay in the slots they hold and the quarter is kept. The
// moving piece becomes -1 because 0 is a valid piece.
void CObjectsLevelWheelStack::StopAnimation() {
  m_vOffset = m_vMoveVector = vec3{0.0f, 0.0f, 0.0f};
  m_fTurnDirection = 0.0f;
  m_nAnimState = WHEEL_STACK_IDLE;
  m_fAnimTime = 0.0f;
  m_nMovingPiece = -1;
}

// Back to the state before any key was taken. The finished flag is not part of it;
// ReloadElementInfos clears that itself.
void CObjectsLevelWheelStack::ClearGame() {
  StopAnimation();
  m_nWheelItem = -1;
  m_pieces.clear();
  m_row.clear();
  m_arms.clear();
  m_nLevelCount = 0;
  m_levelDistances.clear();
  m_nQuarter = 0;
}

i32 CObjectsLevelWheelStack::Release() {
  m_pieces.clear();
  m_row.clear();
  m_arms.clear();
  // The level count goes with the arms and the distances: saving writes as many levels per arm,
  // and reading expects as many distances, as this count says.
  m_nLevelCount = 0;
  m_levelDistances.clear();
  return CObjectsLevel::Release();
}

i32 CObjectsLevelWheelStack::ReloadElementInfos() {
  const i32 result = CObjectsBase::ReloadElementInfos();
  // The wheel and the pieces are kept as indexes among the items, so they cannot outlive a reload
  // of the items. The game is cleared whatever the base answered, and that answer is passed on.
  ClearGame();
  m_bFinished = 0;
  return result;
}

i32 CObjectsLevelWheelStack::CheckParameters() {
  // This checks that the keys have named the wheel and made the row, the arms and their levels. It
  // does not look at what the slots hold: a row without pieces passes.
  const bool ready = m_nWheelItem >= 0 && m_arms.size() == WHEEL_STACK_ARMS && m_nLevelCount == WHEEL_STACK_LEVELS &&
                     m_row.size() == WHEEL_STACK_SLOTS;
  return ready ? 0 : ERR_FAILED;
}

i32 CObjectsLevelWheelStack::OnSkip() {
  if (CObjectsLevel::OnSkip() < 0) return ERR_FAILED;
  // Set before the notification, so that whatever it reaches already finds the level finished.
  m_bFinished = 1;
  NotifyFinished();
  return 0;
}

i32 CObjectsLevelWheelStack::OnWaitForEvent(const char* event, const CommandHandle* handle) {
  (void)handle;
  // The keys have arranged the game: nothing to deal.
  return UtilsStrEqualA(event, "reset") == 0 ? 0 : ERR_FAILED;
}

i32 CObjectsLevelWheelStack::OnExtraRender(const char* key, const char* value) {
  // The level base sees the key first; only what it does not take is tried as the skip event.
  if (CObjectsLevel::OnExtraRender(key, value) == SCRIPT_DONE) return SCRIPT_DONE;
  return FinishOnSkipEvent(key, value, &m_bFinished);
}

// ---- Keys ----

i32 CObjectsLevelWheelStack::PieceOfName(const char* name, u32 length) {
  // Two steps: the name gives an item, then the item's place in m_pieces gives the piece. With
  // m_pieces holding 12, 7, 30, the name of item 7 answers 1. An unknown name and an item that is
  // not listed both answer -1.
  const i32 item = FindItemByName(name, length);
  if (item < 0) return -1;
  const auto found = std::find(m_pieces.begin(), m_pieces.end(), item);
  return found == m_pieces.end() ? -1 : static_cast<i32>(found - m_pieces.begin());
}

i32 CObjectsLevelWheelStack::SetRowPieces(const char* value, bool finished) {
  if (m_pieces.empty()) return ERR_FAILED;
  ListToken token;
  u32 slot = 0;
  // The names fill the slots from the first one on. Slots beyond the last name keep their piece,
  // and after a refused name the slots already filled stay filled.
  for (const char* cursor = value; ItemListNextToken(&cursor, &token); ++slot) {
    const i32 piece = PieceOfName(token.m_pText, token.m_nLength);
    // The slot test also refuses the first name when the row has not been made yet, its size being
    // 0.
    if (piece < 0 || slot >= m_row.size()) return ERR_FAILED;
    (finished ? m_row[slot].m_nFinishedPiece : m_row[slot].m_nPiece) = piece;
  }
  return SCRIPT_DONE;
}

// The keys build on one another. The wheel item comes before the level markers, the item list
// before the keys that place pieces, and each count key before the keys that fill what it makes. A
// key that comes too early is refused when it needs something not yet there.
i32 CObjectsLevelWheelStack::LoadEventsFromParam(const char* key, const char* value) {
  if (!key) return SCRIPT_DONE;
  ListToken token;
  try {
    if (UtilsStrEqualA(key, "wheel_item_name") == 0) {
      const i32 item = value ? FindItemByName(value) : -1;
      if (item < 0) return ERR_FAILED;
      m_nWheelItem = item;
      return SCRIPT_DONE;
    }
    if (UtilsStrEqualA(key, "item_list_name") == 0) {
      // A piece keeps the index of its first listing, and the row and the arms store these
      // indexes, so listing the same items again must not move them.
      for (const char* cursor = value; ItemListNextToken(&cursor, &token);) {
        const i32 item = FindItemByName(token.m_pText, token.m_nLength);
        if (item < 0) return ERR_FAILED;
        // The script lists its pieces again at each entry into the level.
        if (std::find(m_pieces.begin(), m_pieces.end(), item) == m_pieces.end()) m_pieces.push_back(item);
      }
      return SCRIPT_DONE;
    }
    if (UtilsStrEqualA(key, "horizontal_stack_count") == 0) {
      // The value is not read: the row has a fixed number of slots. Giving the key again empties
      // the row, its positions and finished pieces included.
      m_row.assign(WHEEL_STACK_SLOTS, kEmptySlot);
      return SCRIPT_DONE;
    }
    if (UtilsStrEqualA(key, "horizontal_stack_ref_pos") == 0) {
      u32 slot = 0;
      for (const char* cursor = value; ItemListNextToken(&cursor, &token); ++slot) {
        const i32 item = FindItemByName(token.m_pText, token.m_nLength);
        if (item < 0 || slot >= m_row.size()) return ERR_FAILED;
        vec3 p;
        GetElementWorldPosition(&p, static_cast<u32>(item));
        // Only the finished piece survives. The positions therefore have to come before
        // "horizontal_stack_ref_start", whose pieces they would remove, while the finished pieces
        // may be given on either side.
        m_row[slot] = HorizontalStack{-1, m_row[slot].m_nFinishedPiece, p.x, p.y, p.z};
      }
      return SCRIPT_DONE;
    }
    if (UtilsStrEqualA(key, "horizontal_stack_ref_start") == 0) return SetRowPieces(value, false);
    if (UtilsStrEqualA(key, "horizontal_stack_ref_finished") == 0) return SetRowPieces(value, true);
    if (UtilsStrEqualA(key, "wheel_stack_count") == 0) {
      // The distances go with the levels, so that every arm has one level per distance.
      m_arms.assign(WHEEL_STACK_ARMS, {});
      // With no levels, the marker names and the starting pieces are refused until
      // "wheel_stack_sub_count" has made them.
      m_nLevelCount = 0;
      m_levelDistances.clear();
      return SCRIPT_DONE;
    }
    if (UtilsStrEqualA(key, "wheel_stack_sub_count") == 0) {
      if (m_arms.empty()) return ERR_FAILED;
      m_levelDistances.assign(WHEEL_STACK_LEVELS, 0.0f);
      // Every level of an arm starts without a piece and with the arm's own pose. The pose table
      // has one entry per arm, so the index stays within it.
      for (u32 arm = 0; arm < m_arms.size(); ++arm) {
        const ArmPose& pose = kArmPoses[arm];
        m_arms[arm].assign(WHEEL_STACK_LEVELS, WheelStackSlot{-1, pose.angle, pose.x, pose.y});
      }
      m_nLevelCount = WHEEL_STACK_LEVELS;
      return SCRIPT_DONE;
    }
    if (UtilsStrEqualA(key, "wheel_stack_sub_ref_pos") == 0) {
      if (m_nWheelItem < 0) return ERR_FAILED;
      // The wheel's position is read now, so the distances measure the items as they stand when
      // the key is given.
      vec3 wheel;
      GetElementWorldPosition(&wheel, static_cast<u32>(m_nWheelItem));
      u32 level = 0;
      for (const char* cursor = value; ItemListNextToken(&cursor, &token); ++level) {
        const i32 item = FindItemByName(token.m_pText, token.m_nLength);
        if (item < 0 || level >= m_nLevelCount) return ERR_FAILED;
        vec3 p;
        GetElementWorldPosition(&p, static_cast<u32>(item));
        // Positive for a marker on the negative x side of the wheel, where arm 0 points: a wheel
        // at 400 and a marker at 340 give 60. One distance per level serves all the arms.
        m_levelDistances[level] = wheel.x - p.x;
      }
      return SCRIPT_DONE;
    }
    if (UtilsStrEqualA(key, "wheel_stack_ref_start") == 0) {
      // The names fill the arms: there must be arms with levels as well as a row.
      if (m_row.empty() || m_arms.empty() || m_nLevelCount == 0) return ERR_FAILED;
      u32 n = 0;
      for (const char* cursor = value; ItemListNextToken(&cursor, &token); ++n) {
        const i32 piece = PieceOfName(token.m_pText, token.m_nLength);
        if (piece < 0) return ERR_FAILED;
        // The names go round the arms first, then out to the next level. With four arms and at
        // least two levels, the sixth name has n = 5, so arm 5 % 4 = 1 and level 5 / 4 = 1. Names
        // beyond the last level start again at level 0 and replace what is there, so the index
        // never leaves the arm.
        const u32 arm = n % static_cast<u32>(m_arms.size());
        const u32 level = (n / static_cast<u32>(m_arms.size())) % m_nLevelCount;
        m_arms[arm][level].m_nPiece = piece;
      }
      return SCRIPT_DONE;
    }
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  // A key this level does not know is answered as taken.
  return SCRIPT_DONE;
}

// ---- Saved state ----

i32 CObjectsLevelWheelStack::SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
  if (!chunk || !WriteGame(chunk) || CObjectsLevel::SaveStateEx(tree, chunk) < 0) return ERR_FAILED;
  // The play comes after the level base's tail, so that a state written before it was kept
  // still reads.
  return WritePlay(chunk) ? 0 : ERR_FAILED;
}

bool CObjectsLevelWheelStack::WriteGame(CUtilsStreamChunk* chunk) const {
  // Each count goes before its elements, as LoadState needs it to size the vector. Once a write
  // fails, the tests on "written" skip all the later ones.
  bool written = ChunkPut(chunk, m_nWheelItem) && ChunkPut(chunk, static_cast<u32>(m_pieces.size()));
  for (const i32 piece : m_pieces) written = written && ChunkPut(chunk, piece);
  written = written && ChunkPut(chunk, static_cast<u32>(m_row.size()));
  for (const HorizontalStack& slot : m_row) {
    written = written && ChunkPut(chunk, slot.m_nPiece) && ChunkPut(chunk, slot.m_nFinishedPiece) &&
              ChunkPut(chunk, slot.m_fX) && ChunkPut(chunk, slot.m_fY) && ChunkPut(chunk, slot.m_fZ);
  }
  // One level count stands for all the arms and for the distances too, so neither the arms nor the
  // distances write a size of their own.
  written = written && ChunkPut(chunk, m_nQuarter) && ChunkPut(chunk, static_cast<u32>(m_arms.size())) &&
            ChunkPut(chunk, m_nLevelCount);
  for (const std::vector<WheelStackSlot>& arm : m_arms) {
    for (const WheelStackSlot& level : arm) {
      written = written && ChunkPut(chunk, level.m_nPiece) && ChunkPut(chunk, level.m_fAngle) &&
                ChunkPut(chunk, level.m_fDirectionX) && ChunkPut(chunk, level.m_fDirectionY);
    }
  }
  for (const f32 distance : m_levelDistances) written = written && ChunkPut(chunk, distance);
  return written;
}

bool CObjectsLevelWheelStack::WritePlay(CUtilsStreamChunk* chunk) const {
  // The finished flag must stay first: ReadPlay takes its absence to mean that the state has no
  // play at all.
  return ChunkPut(chunk, m_bFinished) && ChunkPut(chunk, m_nAnimState) && ChunkPut(chunk, m_fAnimTime) &&
         ChunkPut(chunk, m_fTurnDirection) && ChunkPut(chunk, m_vOffset.x) && ChunkPut(chunk, m_vOffset.y) &&
         ChunkPut(chunk, m_vOffset.z) && ChunkPut(chunk, m_vMoveVector.x) && ChunkPut(chunk, m_vMoveVector.y) &&
         ChunkPut(chunk, m_vMoveVector.z) && ChunkPut(chunk, m_nMovingPiece);
}

i32 CObjectsLevelWheelStack::ReadPlay(CUtilsStreamChunk* chunk) {
  // Nothing left to read is no error: 0 is returned and the play keeps the values it had. Once the
  // flag is there, the rest must follow, and a state cut short after it is refused.
  if (!ChunkGet(chunk, &m_bFinished)) return 0;
  const bool read = ChunkGet(chunk, &m_nAnimState) && ChunkGet(chunk, &m_fAnimTime) &&
                    ChunkGet(chunk, &m_fTurnDirection) && ChunkGet(chunk, &m_vOffset.x) &&
                    ChunkGet(chunk, &m_vOffset.y) && ChunkGet(chunk, &m_vOffset.z) &&
                    ChunkGet(chunk, &m_vMoveVector.x) && ChunkGet(chunk, &m_vMoveVector.y) &&
                    ChunkGet(chunk, &m_vMoveVector.z) && ChunkGet(chunk, &m_nMovingPiece);
  return read ? 1 : ERR_FAILED;
}

bool CObjectsLevelWheelStack::ValidState(u32 elementCount) const {
  // No wheel is a valid state, as a game can be saved before the keys have named one. The listed
  // pieces, in contrast, must each be an existing item.
  if (m_nWheelItem != -1 && (m_nWheelItem < 0 || static_cast<u32>(m_nWheelItem) >= elementCount)) return false;
  for (const i32 item : m_pieces) {
    if (item < 0 || static_cast<u32>(item) >= elementCount) return false;
  }
  for (const HorizontalStack& slot : m_row) {
    if (!IsPieceOrNone(slot.m_nPiece, m_pieces.size()) || !IsPieceOrNone(slot.m_nFinishedPiece, m_pieces.size()) ||
        !std::isfinite(slot.m_fX) || !std::isfinite(slot.m_fY) || !std::isfinite(slot.m_fZ)) {
      return false;
    }
  }
  // The quarter counts turns by one arm: 0 to 3 with four arms. Without arms the limit is 1, which
  // leaves only 0.
  if (m_nQuarter >= std::max<size_t>(m_arms.size(), 1)) return false;
  for (u32 arm = 0; arm < m_arms.size(); ++arm) {
    for (const WheelStackSlot& level : m_arms[arm]) {
      const ArmPose& pose = kArmPoses[arm];
      // Comparing floats exactly is right here, because the keys copy these values unchanged from
      // the same table. The arm index is within the table, as LoadState takes only no arms or
      // WHEEL_STACK_ARMS of them.
      if (!IsPieceOrNone(level.m_nPiece, m_pieces.size()) || level.m_fAngle != pose.angle ||
          level.m_fDirectionX != pose.x || level.m_fDirectionY != pose.y) {
        return false;
      }
    }
  }
  for (const f32 distance : m_levelDistances) {
    if (!std::isfinite(distance)) return false;
  }
  // The play: an animation runs its time from 1 down to 0, and a turn goes back one quarter.
  const bool finite = std::isfinite(m_vOffset.x) && std::isfinite(m_vOffset.y) && std::isfinite(m_vOffset.z) &&
                      std::isfinite(m_vMoveVector.x) && std::isfinite(m_vMoveVector.y) &&
                      std::isfinite(m_vMoveVector.z);
  // The time and the turn need no isfinite: comparisons with NaN are false, and the ranges shut
  // out the infinities.
  return m_bFinished <= 1 && m_nAnimState <= WHEEL_STACK_MOVE && m_fAnimTime >= 0.0f && m_fAnimTime <= 1.0f &&
         m_fTurnDirection >= -WHEEL_STACK_QUARTER_TURN && m_fTurnDirection <= 0.0f && finite &&
         IsPieceOrNone(m_nMovingPiece, m_pieces.size());
}

i32 CObjectsLevelWheelStack::LoadState(CUtilsStreamChunk* chunk) {
  if (CObjectsBase::LoadState(chunk) < 0) return ERR_FAILED;
  // Read whole and checked before anything is kept. Every count is bounded by the bytes the
  // chunk holds, and the row and arm counts are the only ones the keys make.
  CObjectsLevelWheelStack s(m_pSharedInfos, m_nIndex, m_nConstructId);
  const u32 bytes = chunk->GetDataLength();
  u32 pieces = 0, slots = 0, arms = 0;
  try {
    // The count is tested against the chunk before the resize, so a damaged count cannot ask for a
    // huge vector: 400 bytes allow at most 100 pieces of 4 bytes.
    bool read = ChunkGet(chunk, &s.m_nWheelItem) && ChunkGet(chunk, &pieces) && pieces <= bytes / sizeof(i32);
    // When a read has failed the vector stays empty, so the loop after it has nothing to do; the
    // same holds for the row, the arms and the distances.
    if (read) s.m_pieces.resize(pieces);
    for (i32& piece : s.m_pieces) read = read && ChunkGet(chunk, &piece);
    read = read && ChunkGet(chunk, &slots) && (slots == 0 || slots == WHEEL_STACK_SLOTS);
    if (read) s.m_row.resize(slots);
    for (HorizontalStack& slot : s.m_row) {
      read = read && ChunkGet(chunk, &slot.m_nPiece) && ChunkGet(chunk, &slot.m_nFinishedPiece) &&
             ChunkGet(chunk, &slot.m_fX) && ChunkGet(chunk, &slot.m_fY) && ChunkGet(chunk, &slot.m_fZ);
    }
    // Only sizes the keys can make are taken: no arms or all of them, and no levels or all of
    // them, levels only together with arms. Arms without levels are valid, as "wheel_stack_count"
    // alone leaves them so.
    read = read && ChunkGet(chunk, &s.m_nQuarter) && ChunkGet(chunk, &arms) && ChunkGet(chunk, &s.m_nLevelCount) &&
           (arms == 0 || arms == WHEEL_STACK_ARMS) &&
           (s.m_nLevelCount == 0 || (s.m_nLevelCount == WHEEL_STACK_LEVELS && arms != 0));
    if (read) s.m_arms.assign(arms, std::vector<WheelStackSlot>(s.m_nLevelCount));
    for (std::vector<WheelStackSlot>& arm : s.m_arms) {
      for (WheelStackSlot& level : arm) {
        read = read && ChunkGet(chunk, &level.m_nPiece) && ChunkGet(chunk, &level.m_fAngle) &&
               ChunkGet(chunk, &level.m_fDirectionX) && ChunkGet(chunk, &level.m_fDirectionY);
      }
    }
    if (read) s.m_levelDistances.resize(s.m_nLevelCount);
    for (f32& distance : s.m_levelDistances) read = read && ChunkGet(chunk, &distance);
    if (!read) return ERR_FAILED;
  } catch (const std::bad_alloc&) {
    return ReportOutOfMemory(m_pSharedInfos);
  }
  // Read between the game and the play, the order in which SaveStateEx writes them.
  const i32 tail = s.LoadFinishedWaiter(chunk);
  if (tail < 0) return tail;
  // A state without the play loads idle, the finished flag as it is.
  s.m_bFinished = m_bFinished;
  // A saved play replaces the finished flag copied above. The check comes last, when all is read,
  // and uses this level's item count, since the indexes will point at this level's items.
  if (s.ReadPlay(chunk) < 0 || !s.ValidState(m_nElementCount)) return ERR_FAILED;
  // From here on nothing is refused: values are copied and vectors swapped, and the old vectors
  // are freed with the temporary level.
  m_bFinishedWaiter = s.m_bFinishedWaiter;
  m_hScriptResume.word1 = s.m_hScriptResume.word1;
  m_bFinished = s.m_bFinished;
  m_nAnimState = s.m_nAnimState;
  m_fAnimTime = s.m_fAnimTime;
  m_fTurnDirection = s.m_fTurnDirection;
  m_vOffset = s.m_vOffset;
  m_vMoveVector = s.m_vMoveVector;
  m_nMovingPiece = s.m_nMovingPiece;
  m_nWheelItem = s.m_nWheelItem;
  m_pieces.swap(s.m_pieces);
  m_row.swap(s.m_row);
  m_nQuarter = s.m_nQuarter;
  m_arms.swap(s.m_arms);
  m_nLevelCount = s.m_nLevelCount;
  m_levelDistances.swap(s.m_levelDistances);
  // The wheel's angle is not among the items' saved state: it follows from the quarter.
  PoseWheel();
  return 0;
}
