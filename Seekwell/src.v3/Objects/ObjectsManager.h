// CObjectsManager: the world's owner of the game objects of the construction (every interface
// and level) and the world element through which the world updates and draws them.
//
// It reads the construction's object table and creates each object through the factory
// (ObjectsManager_Load.cpp), keeps the objects sorted by name for lookups, and moves the focus
// from one level to another: the request, the opening of a level (its dependency event), the
// switch (models, shown flags, focus events, the focus list) and the entry into a level
// (ObjectsManager.cpp).
//
// Invariants: m_ppObjects holds m_nObjectCount objects, the object at position i has m_nIndex
// i (the construction is refused otherwise), every index word below is -1 or a position of the
// array, and m_pNameIndex, once built, holds every position once, ordered by object name.
// m_listFocus holds the objects of the current level, levels first, then interfaces, the focus
// object last of its kind; it is the drawing order.
#pragma once

#include <vector>

#include "Objects/ObjectListCopies.h"
#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/FIFOList.h"
#include "OrvaneUtils/Types.h"

class CObjectsBase;
class CChaptersManager;
class CProfileManager;
class CSeekwellWorld;
class CDragInertia;
class CUtilsStream;
struct PickRecord;
struct ProfileRecord;
struct CObjectTypeInfo;

// Leaves the construction's error text ("Invalid construction, ...") and ERR_INVALID_DATA as the
// world's last error: the construction holds what the game cannot use.
void RefuseConstruction(CSharedInfos* sharedInfos);

// An object index word of the construction that names no object.
constexpr u32 OBJECT_NONE = 0xFFFFFFFF;

// The object factory: a new object of the class of that type id, built with (world data, object
// index, construct id); null for a type id without a class or a failed allocation.
CObjectsBase* MakeObjectOfType(CSharedInfos* sharedInfos, u32 type, u32 objectIndex, u32 constructId);

class CObjectsManager : public CWorldElement {
 public:
  // Every object index -1, no objects, no budget, zoom 1.0.
  explicit CObjectsManager(CSharedInfos* sharedInfos);
  // Gives back what Release would (a manager dropped without Release leaks nothing).
  ~CObjectsManager() override;

  // ---- World element ----
  // Creates the drag inertia and runs its Load. 0; ERR_OUT_OF_MEMORY (also m_nLastError) when
  // it cannot be made; ERR_FAILED when its Load fails.
  i32 Load() override;
  // Releases and deletes every object, frees the object array and the name index, empties the
  // focus and loaded lists, forgets the current level and the pressed object, and releases and
  // deletes the drag inertia. 0.
  i32 Release() override;
  // Walks m_listFocus from first to last; each shown, script-active object gets its Update,
  // then the per-object updates of the click-effects interface and (unless the object lies
  // under an alternate view) of the tutorial. After the walk the click-abuse penalty runs when
  // an updated object counts misclicks.
  void Update() override;
  // The same walk; each object is drawn, then its click effects, popup, toolbox window and
  // tutorial bubble, so that these lie under the objects drawn after it. The click-abuse
  // penalty draws last when a drawn object counts misclicks.
  void Draw() override;

  // ---- Pointer routing (ObjectsManager_Pointer.cpp) ----
  // The pointer walks visit the eligible objects (shown, script active, not hidden) from the
  // last of m_listFocus to the first, topmost first. While a popup is shown or the toolbox is
  // open only interface objects count; the tutorial bubble object is never visited itself; the
  // objects under a current level that is an alternate view are blocked (for presses only the
  // levels among them). Every operation answers 0.
  // Press: the first object that takes it becomes m_pPressedObject and starts the drag
  // inertia; a press nobody takes starts a pan.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  // The pressed object gets the move (and the drag inertia samples it); without one, a pan.
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  // The pressed object gets the release; without one the walk offers a click. A release nobody
  // takes closes a tutorial step that asks so, plays the null click sound and counts a misclick
  // (unless both a popup is shown and the toolbox is open). m_pPressedObject is cleared.
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  // A pinch: ends a press first, puts the world's pointer at the midpoint and zooms by 0.005
  // per unit of change in the distance between the two points (not on the first move).
  i32 OnTwoPointMove(f32 x1, f32 y1, f32 x2, f32 y2) override;
  // Ends the pinch: the next two-point move starts a new one.
  i32 OnTwoPointUp(f32 x, f32 y, u8 flag) override;
  // Adds step to this frame's zoom request (+0.05 or -0.05 per wheel notch).
  void OnZoom(f32 step) override;
  // The pan anchor becomes (x, y, 0).
  void StartPan(f32 x, f32 y);
  // While the left button is held: adds the move from the anchor to this frame's pan request
  // and moves the anchor to (x, y, 0).
  void PanMove(f32 x, f32 y);
  // The cursor re-check: walks the eligible objects as a release does and asks each for its
  // cursor (after the tutorial bubble for the object a step targets). 0 when one answered,
  // ERR_FAILED when none did.
  i32 UpdateHover(f32 x, f32 y);

  // The state of the managers that the walks consult. Each reads the world's manager and gives
  // false while it is absent; virtual so that the routing can be tried against any state.
  // A popup is shown.
  virtual bool IsPopupShown();
  // The toolbox window is open.
  virtual bool IsToolboxOpen();
  // The tutorial bubble is visible (fading in, shown or fading out) for a step that targets the
  // object: the bubble then hears the object's pointer events first.
  virtual bool IsTutoTarget(const CObjectsBase* object);
  // What a release nobody took costs: the null click sound, and a misclick for the penalty when
  // the current level counts them. Nothing while the surround manager and the penalty are absent.
  virtual void PlayNullClickSound();
  virtual void CountMisclick();

  // ---- Construction (ObjectsManager_Load.cpp) ----
  // MakeObjectOfType for the type row's id; null for a null row, a type id without a class (266
  // and 512 are bases) or a failed allocation.
  CObjectsBase* CreateObject(const CObjectTypeInfo* row, u32 objectIndex, u32 constructId);
  // Reads {u32 object count N, seven u32 object indices, N x {u32 type id, u32 object index, u32
  // construct id}} and creates every object. Checked before use: N against the bytes left,
  // each index word -1 or below N (and of the interface type it names), each row's type in the
  // object-type table with a class, and each row's object index equal to its position. 0;
  // ERR_FAILED for a short read; ERR_INVALID_DATA (also m_nLastError, with the construction's
  // error text) for refused data; ERR_OUT_OF_MEMORY (also m_nLastError). A failure leaves the
  // objects created so far in the array, released by Release.
  i32 ReadObjectRows(CUtilsStream* stream);
  // For each object in array order: its Load, its element file "%s_object_%d.raw" (raw folder,
  // array position), its element id range; then Resize of every object. 0, or ERR_FAILED at the
  // first failure (the failing step keeps its own m_nLastError).
  i32 LoadObjectFiles();
  // The name index: every object position sorted by object name, byte-wise unsigned. 0;
  // ERR_OUT_OF_MEMORY (also m_nLastError) when no index can be made (no object, no memory);
  // ERR_INVALID_DATA (also m_nLastError, with the construction's error text) when two objects
  // bear the same name, because lookups and saved games find objects by name.
  i32 BuildNameIndex();

  // The scene camera's pass, run by the world every frame: applies this frame's zoom and pan
  // requests and rebuilds the scene and screen view matrices of the extension block
  // (m_mSceneView with zoom, pan and screen fit; m_mScreenView with the fit alone). reset puts
  // the camera at rest (no zoom, no pan). The requests are spent either way.
  void UpdateCamera(u8 reset);
  // Starts the zoom's glide back to 1.0 (the hint interface's click).
  void ResetZoom() { m_bZoomReturn = 1; }

  // ---- Lookups ----
  // The position of the object of that name (halving search of the name index, exact bytes),
  // or -1; -1 for a null or empty name and before the index exists.
  i32 FindObjectByName(const char* name);
  // The same for a name of length bytes that need not be terminated (a token of a list).
  i32 FindObjectByName(const char* name, u32 length);
  // The first object in array order of that type id and, unless name is null, that name (exact
  // bytes), or -1.
  i32 FindObjectByTypeAndName(const char* name, u32 typeId);
  // Reads "@object@item" (the item name runs to the end, further '@' included) into the
  // object's position and the item's index (the first item of that name). 0; ERR_FAILED for a
  // reference without its two '@', an empty or unknown object name, a name over 255 bytes, or an
  // item the object lacks. The out words are changed only on success.
  i32 ParseObjectReference(const char* reference, u32* objectIndex, u32* itemIndex);
  // Asks the objects of m_listFocus, topmost (last) first, for the item under the point
  // (PickElement with the same arguments); the first that answers non-negative ends the walk
  // with 0 and its hit in the record. ERR_FAILED when none does.
  i32 PickInFocus(f32 x, f32 y, PickRecord* record, f32 radius, i32 excluded, f32* u, f32* v);
  // The object at that position, or null outside the array.
  CObjectsBase* GetObject(u32 objectIndex);

  // ---- Game start and game over (ObjectsManager_Profile.cpp) ----
  // Starts a new game of the current profile, or resumes its saved game (newGame clear, the
  // profile playing and its save fitting the construction), and requests its level. A refused
  // request restores the current profile and chapter and clears the requested fields:
  // ERR_FAILED. ERR_FAILED also without a current profile or with a chapter not in the table.
  i32 PlayProfile(u8 newGame);
  // Completes and saves the current profile's game and returns to the start level. 0 or
  // ERR_FAILED.
  i32 OnGameOver();

  // ---- Level switching (ObjectsManager.cpp) ----
  // Records the level (unless -1) and chapter (unless -1) to open and the start flag, then asks
  // the world for state 6 (level change). 0.
  i32 RequestLevelChange(i32 level, i32 chapter, u8 startGame);
  // Makes the object the level being opened: the focus list is emptied (each object taken out
  // becomes inactive and hidden), the level's scripts are loaded for the current chapter when
  // it has none and its "OnDepedencies" event declares the objects it needs. needsLoad (may be
  // null) tells whether an active object still lacks its model. 0, or ERR_FAILED (also for an
  // index outside the array).
  i32 OpenLevel(u32 level, u8 startGame, u8* needsLoad);
  // Makes the level the focus object: loads what the active objects need, sets every object's
  // shown state and focus events, rebuilds m_listFocus and lays its objects out. startObjects:
  // run "OnStart" of objects loaded now. 0, or ERR_FAILED (also for -1 or an index outside the
  // array).
  i32 SwitchLevel(i32 level, u8 startGame, u8 startObjects);
  // Enters the requested level (or the current chapter's level): chooses the chapter, resets
  // the level managers when the chapter changes or a game starts, then opens and switches. 0 or
  // ERR_FAILED.
  i32 EnterLevel();
  // The sounds of the objects in focus are requested and loaded together; after a ClearRequests
  // those of the level left that nothing requests any more are dropped or fade out. 0 or
  // ERR_FAILED.
  i32 PrepareFocusSounds();
  // What belongs to the previous chapter is dropped: the script manager's running calls. 0 or
  // ERR_FAILED.
  i32 ResetLevelManagers();
  // Loads one object on demand (a popup or toolbox interface): its script is reset and loaded
  // for that chapter and its "OnStart" runs; a start that fails leaves it unstarted. 0, or
  // ERR_FAILED when the object is unknown or its scripts cannot be reset or loaded.
  i32 LoadObject(u32 objectIndex, u32 chapter);

  // ---- Model memory release ----
  // Walks the loaded models from the least recently used, releasing models (and their sounds)
  // of objects that do not run, until m_nLoadedSize is at most target; when that is not
  // enough, a second walk releases running objects that a dependency marked optional. 0 or
  // ERR_FAILED.
  i32 OnReleaseTexturesMemory(u32 target);
  // The same first walk, until at most count levels keep their models. 0 or ERR_FAILED.
  i32 OnReleaseLevelsMemory(u32 count);

  // ---- Model memory bookkeeping, called by the objects ----
  // The object moves to the front of m_listLoaded (added when absent) and its size and kind
  // are counted.
  void OnObjectLoaded(CObjectsBase* object);
  // The counters go down by the same amounts; the object stays in m_listLoaded.
  void OnObjectReleased(CObjectsBase* object);

  // ---- Fields ----
  CObjectsBase** m_ppObjects = nullptr;  // owned; position = object index
  u32 m_nObjectCount = 0;
  u32* m_pNameIndex = nullptr;  // owned (UtilsAlloc); m_nObjectCount positions sorted by name

  // The seven object indices of the construction, in file order; OBJECT_NONE = none.
  u32 m_nStartLevel = OBJECT_NONE;        // opened when the game starts and after a game over
  u32 m_nLabelsObject = OBJECT_NONE;      // the labels interface
  u32 m_nPopupsObject = OBJECT_NONE;      // the popups interface (also hovered while a popup is open)
  u32 m_nToolboxObject = OBJECT_NONE;     // the toolbox interface
  u32 m_nTutoObject = OBJECT_NONE;        // the object the tutorial manager works with
  u32 m_nHintObject = OBJECT_NONE;        // the hint interface, whose extra text the debug display shows
  u32 m_nEffectsInterface = OBJECT_NONE;  // the click-effects interface

  i32 m_nRequestedLevel = -1;    // object index to open at the next level change
  i32 m_nRequestedChapter = -1;  // chapter to switch to
  i32 m_nRequestedProfile = -1;  // profile to make current on entry
  u8 m_bStartGame = 0;           // the pending change starts or resumes a profile's game
  // The objects hold a game that was entered: its level started, or its save loaded. Only such a
  // game may be saved; clear from the start of a profile's game (and of every entry) until its
  // level is entered.
  u8 m_bGameEntered = 0;

  CFIFOList m_listFocus;                     // the objects of the current level, in drawing order
  CObjectListCopies m_focusWalks;            // the copies of m_listFocus that the frame's walks take
  CObjectsBase* m_pCurrentLevel = nullptr;   // the focus object: a level or an interface screen
  CObjectsBase* m_pLastLevel = nullptr;      // the last object of level type switched to
  CObjectsBase* m_pPressedObject = nullptr;  // the object that took the current press
  // Counts the levels opened: a press made before the last opening belongs to a level left,
  // and its moves and release reach none of the new level's objects.
  u32 m_nLevelOpenings = 0;

  CFIFOList m_listLoaded;            // objects whose models are loaded, most recently used first
  u32 m_nMemoryBudget = 0xFFFFFFFF;  // budget for m_nLoadedSize; 0xFFFFFFFF: none
  u32 m_nLoadedSize = 0;             // sum of m_nMemorySize of the loaded objects
  u32 m_nLoadedCount = 0;
  u32 m_nLoadedLevels = 0;  // loaded objects of level type

  // The camera and pointer state of the pointer routing and the camera pass.
  f32 m_fZoom = 1.0f;       // 1.0: no zoom; never below after a camera pass
  f32 m_fZoomSpeed = 0.0f;  // zoom change asked for this frame (wheel, pinch), summed over its events
  u8 m_bZoomReturn = 0;     // the zoom glides back to 1.0
  f32 m_fPinchDistance = 0.0f;
  f32 m_vPan[3] = {};       // pan offset in design units
  f32 m_vPanStep[3] = {};   // pan asked for this frame (drags), summed over its events
  f32 m_vPanAnchor[3] = {}; // pointer position at the last pan step (x, y, 0)
  CDragInertia* m_pDragInertia = nullptr;  // owned; made by Load

 private:
  // The game world that owns the manager, or null (a manager tried on its own).
  CSeekwellWorld* GameWorld() const;
  // The world's chapters manager, or null when the world has none.
  CChaptersManager* Chapters() const;
  // The world's profile manager and its current record, or null.
  CProfileManager* Profiles() const;
  ProfileRecord* CurrentProfile() const;
  // The current chapter, 0 when there is no chapters manager or none is chosen.
  u32 CurrentChapter() const;
  // Empties m_listFocus; each object taken out becomes inactive, uncovered and hidden.
  void ClearFocus();
  static u32 RoomFor(u32 budget, u32 pendingSize);
  i32 LoadForSwitch(CObjectsBase* object, CObjectsBase* focus, u32 pendingSize);
  // Releases one object's model and sounds, with its log line (format takes the name). 0 or
  // ERR_FAILED.
  i32 ReleaseForMemory(CObjectsBase* object, const wchar* format);
};
