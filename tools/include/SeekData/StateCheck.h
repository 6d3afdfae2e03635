// The saved states of the game's managers inside a profile's chunk tree, each read by the
// manager's own reader as the profile loader hands it over.
#pragma once

#include <memory>
#include <string>

#include "OrvaneUtils/Types.h"
#include "Profiles/ProfileManager.h"

class CUtilsStreamChunk;
class CUtilsStreamChunkTree;
struct SavedObjectSummary;

// Reads the manager states of a profile tree that has been read whole (chunk 130000: the
// fades; chunk 150000: the drop rules; chunk 220000: the objectives) and appends what it found ("; fade state: ...",
// "; drop state: ...") to summary. false at the first state
// the game would refuse, with the reason in summary.
bool CheckManagerStates(CUtilsStreamChunkTree* tree, std::string* summary);

// Reads one object chunk of a profile (id 20000): the identification fields that the profile
// writer puts first (u32 type, u32 state number, the object's name), then the object's record
// and item records as the game reads them, without the object's files; then, on an object of
// the type's class made for the check, the class's own fields through its LoadState and item
// readers (no world: a table sized by the objects manager is bounded by the bytes instead).
// objectIndex: the object's place in the construction, which the profile writer gives by the
// order of the object chunks (the object's screen effects name it). false when the game would
// refuse it, with the reason in reason; otherwise saved tells what it holds.
bool CheckObjectState(CUtilsStreamChunk* chunk, u32 objectIndex, SavedObjectSummary* saved, std::string* reason);

// The managers of a saved game made without a world, as the checks above make them, for the
// game's own profile reader: Parts() hands them over, so that the reader reads their chunks
// itself. The objects, chapters, scripts, commands, cursors and splash screens need the
// construction or a running game: they stay null, and the reader skips their chunks (the object
// chunks after their identification).
class WorldlessManagers {
 public:
  WorldlessManagers();
  ~WorldlessManagers();
  WorldlessManagers(const WorldlessManagers&) = delete;
  WorldlessManagers& operator=(const WorldlessManagers&) = delete;

  // The managers, valid while this object lives.
  ProfileParts Parts();

 private:
  struct Managers;
  std::unique_ptr<Managers> m_pManagers;
};
