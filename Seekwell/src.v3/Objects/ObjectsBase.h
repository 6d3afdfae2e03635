// CObjectsBase: the base of every game object, each level (the exploration scene and the
// puzzles, type ids 512 to 525) and each interface object (menu, toolbars, popups, type ids
// 256 to 268). One object is one drawable model made of numbered items ("elements"): a render
// mesh whose entries are the items, a collision mesh for picking, up to seven animation
// modifiers per item, one ElementInfo record per item, a script holder running the object's
// chapter script, and the waiter lists through which scripts wait on the object's events.
//
// The objects manager creates the objects through its factory, owns them and calls them:
// Load once, LoadAndStart when the object is first needed, Update and Draw every frame while
// it is shown, the pointer operations while it owns the pointer, Resize after a change of
// resolution, Release at the end.
//
// Items are reached only through GetElement and GetElementOf: the items-list and inventory
// toolbars extend the record by one trailing word, so no code may step through the array with
// a fixed record size.
//
// The class is split by concern over several sources:
//   ObjectsBase.cpp            construction, Load, Release, Update, animation stops, effects
//   ObjectsBase_Pick.cpp       picking, press, drag, turn, release, clicks and the cursor
//   ObjectsBase_Raw.cpp        the element file and the item records
//   ObjectsBase_Model.cpp      meshes, localized textures, item animations
//   ObjectsBase_Load.cpp       LoadAndStart, the chapter script, text and number overlays
//   ObjectsBase_Modifiers.cpp  the item modifier file
//   ObjectsBase_Draw.cpp       placement, layout and drawing of the items
//   ObjectsBase_Script.cpp     script events and calls
//   ObjectsBase_Messages.cpp   the message queue
//   ObjectsBase_Command.cpp    command completion and the waiter lists
//   ObjectsBase_Save.cpp       the saved object state
//   ObjectsBase_Construct.cpp  named positions and the element id range
//   ObjectsBase_Functions.cpp  the registration of the script functions
//   ObjectsBase_ItemFunctions.cpp, _ClickFunctions.cpp, _MotionFunctions.cpp,
//   _LaterFunctions.cpp        the script functions, by family
#pragma once

#include "Kest/ScriptRecords.h"
#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/FIFOList.h"
#include "OrvaneUtils/ObjectTypes.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

#include "Managers/CommandManager.h"

class C3DObject;
class C3DObjectModifier;
class C3DObjectRaw;
class CCommandList;
class CEffectManager;
class CExtraDimTextNumber;
class CExtraDimTextString;
class CScriptBaseKest;
class CShaderTransition;
class CUtilsStream;
class CUtilsStreamChunk;
class CUtilsStreamChunkTree;
struct vec3;

// ---- Item state word (ElementInfo::m_nState) ----
// An item is interactive when it is clickable, draggable or rotatable, and not consumed.
enum ItemStateFlags : u32 {
  ITEM_HIDDEN = 0x1,            // faded out: with m_fAlpha 0 the item is not drawn
  ITEM_CLICKABLE = 0x2,         // a click on the item is reported
  ITEM_DRAGGABLE = 0x4,         // follows the pointer while pressed
  ITEM_DRAG_AND_DROP = 0x8,     // has a drop rule tested by the drag and drop manager
  ITEM_DROP_TARGET = 0x10,      // receives dropped items; never taken by a press
  ITEM_ROTATABLE = 0x20,        // turns about its centre while pressed
  ITEM_LAYER_MASKED = 0x40,     // drawn only in passes matching m_nLayerMask
  ITEM_LOCKED = 0x80,           // no press takes it, a click runs no response
  ITEM_MARKED = 0x100,          // the debug overlay draws it magenta
  ITEM_IN_TOOLBAR = 0x200,      // listed by the items-list toolbar
  ITEM_TUTO_WAITING = 0x400,    // a pushed tutorial step waits for the item to become usable
  ITEM_CONSUMED = 0x10000000,   // found or used: no longer interactive
};

// Bits of ElementInfo::m_nFadeSpec that the object code tests itself (the rest are fade
// manager flags).
enum ItemFadeBits : u32 {
  ITEM_FADE_HIDE = 0x2,       // a drop or drag that fades the item also consumes it
  ITEM_FADE_FORCE = 0x8,      // the fade is immediate (OnSkip)
  ITEM_FADE_LOOPED = 0x10,    // neither consumed by a click nor brought to the front
  ITEM_FADE_X_ONLY = 0x20,    // moves along x only
  ITEM_FADE_Y_ONLY = 0x40,    // moves along y only
};

// Bits of CObjectsBase::m_nLevelFlags.
enum LevelFlags : u32 {
  LevelFlagFlashlight = 0x2,  // the flashlight is shown over this level
};

// ---- Element kinds ----
// Low byte: the class of the kind; high byte: the anchor. Only bit 0x8 (view matrix choice),
// bit 0x100 and the anchor bits are read; kinds 1 and 16 are recognised by number.
enum ElementKindBits : u16 {
  KIND_BACKGROUND = 0x1,     // full-screen background
  KIND_UNANCHORED = 0x2,
  KIND_INTERFACE = 0x4,      // laid out on the visible screen
  KIND_SCENE = 0x8,          // laid out on the visible scene rectangle
  KIND_BOTTOM_BAR = 0x10,
  KIND_ANCHORED = 0x100,
  KIND_TOP = 0x200,
  KIND_BOTTOM = 0x400,
  KIND_LEFT = 0x800,
  KIND_RIGHT = 0x1000,
  KIND_CENTRED = 0x2000,     // centred on the other axis
};
constexpr u32 ELEMENT_KIND_COUNT = 30;
constexpr u32 ELEMENT_KIND_BACKGROUND = 1;
constexpr u32 ELEMENT_KIND_BOTTOM_BAR = 16;
// The kind words, indexed by ElementInfo::m_nKind (below ELEMENT_KIND_COUNT: the element file
// reader refuses other kinds).
extern const u16 ElementKindFlags[ELEMENT_KIND_COUNT];

// ---- Records attached to items and objects ----

// A row of the object's rectangle table: hit rectangles, drag areas and text boxes. Design
// units, y downwards (top < bottom).
struct HitRect {
  u32 m_nWord;  // read from the file, not used
  f32 m_fLeft, m_fTop, m_fRight, m_fBottom;
  char* m_szName;  // owned
};

// Render flags of the debug pass: the overlay draws with RENDER_DEBUG_OVERLAY and without the
// localized textures (RENDER_LOCALIZED).
constexpr u32 RENDER_DEBUG_OVERLAY = 0x4000;
constexpr u32 RENDER_LOCALIZED = 0x800;

// A named position; a null name reads as "default".
constexpr u32 CONSTRUCT_POSITION_NONE = 0xFFFFFFFFu;
struct ConstructPosition {
  f32 x, y, z;
  char* m_szName;  // owned or null
};

// A named rotation (radians) or scale; a null name reads as "default".
struct NamedValue {
  f32 m_fValue;
  char* m_szName;  // owned or null
};

// A named animation of an item: the modifiers play keys first..last in duration seconds.
struct NamedAnimation {
  u32 m_nStartMode;
  u32 m_nFlag;  // a byte of the file, kept in its own word
  f32 m_fDuration;
  u32 m_nFirstKey;
  u32 m_nLastKey;
  char* m_szName;  // owned or null
};

// The end key handed to the modifiers for a named animation: one past the last key, or 0 for
// a one-key animation (a still pose). Every start of a named animation uses it.
inline u32 AnimationRangeEnd(const NamedAnimation& animation) {
  return animation.m_nFirstKey == animation.m_nLastKey ? 0 : animation.m_nLastKey + 1;
}

struct SubRect {
  u32 m_anValues[4];
};

// The screen effect parameters of an item, read when its effect kind is not 0: the period in
// seconds, the alpha range 0..255 and the scrolling direction in degrees.
struct EffectRecord {
  f32 m_fPeriod;
  u8 m_nLowAlpha;
  u8 m_nHighAlpha;
  f32 m_fAngle;
};

// The result of picking: the item hit and the hit point in the item's local space.
struct PickRecord {
  u32 m_nObject;
  u32 m_nElement;
  i32 m_nDrawPosition;  // -1 none
  f32 x, y, z;
};

// A message queued on an object, delivered to its "OnReceiveMessage".
struct ObjectMessage {
  char* m_szText;  // owned
  u32 m_nWParam;
  u32 m_nLParam;
};

// The script events of an object: ordinary functions of its script with these names, run with
// the holder's call context set to the row's word. A script without the function has no
// handler for the event.
struct ScriptEventRow {
  const char* name;
  u32 context;
};
enum ScriptEvent : u32 {
  SCRIPT_EVENT_DEPENDENCIES = 0,  // "OnDepedencies", spelled as the game data spells it
  SCRIPT_EVENT_START = 1,
  SCRIPT_EVENT_RUN = 2,
  SCRIPT_EVENT_FOCUS = 3,
  SCRIPT_EVENT_SHOW = 4,
  SCRIPT_EVENT_HIDE = 5,
  SCRIPT_EVENT_RECEIVE_MESSAGE = 6,
  SCRIPT_EVENT_COUNT = 7,
};
extern const ScriptEventRow ScriptEventTable[SCRIPT_EVENT_COUNT];

// Tutorial step flags (TutoStep::m_nStepFlags).
enum TutoStepFlags : u32 {
  TUTO_SKIPPABLE = 0x1,       // "skippable": the bubble offers the skip link and its question
  TUTO_EXIT_CLICK_IN = 0x2,   // "exit_click_in": a click inside the bubble closes the step
  TUTO_EXIT_CLICK_OUT = 0x4,  // "exit_click_out": a click that nothing takes closes the step
};
// Tutorial item flags (TutoStep::m_nItemFlags). The four words with 0x10000000 count as given
// only when all their bits are set.
enum TutoItemFlags : u32 {
  TUTO_ARROW_ITEM = 0x1,
  TUTO_ITEM_RULE = 0x10000000,
  TUTO_FORCE_CONSUME_ITEM = 0x10000002,
  TUTO_EXIT_CLICK_ITEM = 0x10000004,
  TUTO_EXIT_DRAG_ITEM = 0x10000008,
  TUTO_EXIT_DROP_ITEM = 0x10000010,
};
inline bool HasTutoFlags(u32 flags, u32 wanted) { return (flags & wanted) == wanted; }

// One tutorial step an object pushed (CTutoManager::PushTuto), kept in the pusher's
// m_listTutoSteps in the order the tutorial takes them and saved with the object's state (the
// closed byte is not saved: a closed step is on its way out and is left out of the save).
struct TutoStep {
  u32 m_nPusher;        // the object whose list holds the step
  u32 m_nTargetObject;  // the target item's object; the pusher without an item
  i32 m_nTargetItem;    // -1 none
  u32 m_nPosition;      // construct position of the bubble object while the step shows
  u32 m_nTextId;        // level string id of the text
  u32 m_nStepFlags;     // TutoStepFlags
  f32 m_fDelay;         // frame units before the bubble fades in
  u32 m_nItemFlags;     // TutoItemFlags
  char* m_szTextName;   // owned: the text name pushed (popTuto removes steps by it)
  char* m_szCallback;   // owned or null: the pusher's script function run when the step goes
  u8 m_bClosed;         // the step has been closed (CloseCurrent)
};
// Frees the step and its strings; null does nothing.
void FreeTutoStep(TutoStep* step);
// The saved fields of a step: eight words (pusher, target object, target item, position, text
// id, step flags, f32 delay, item flags), then the text name and the callback as inverted
// narrow string records. Reading fills a zeroed step (strings owned by it); false on a short
// record.
bool ReadTutoStep(CUtilsStreamChunk* chunk, TutoStep* step);
bool WriteTutoStep(CUtilsStreamChunk* chunk, const TutoStep& step);

// Chunk ids of one object's saved state in the player's profile. The profile writer makes the
// object chunk and one element chunk per item, each starting with the name it is matched by;
// the object writes the rest.
constexpr u32 OBJECT_STATE_CHUNK = 20000;
constexpr u32 ELEMENT_STATE_CHUNK = 20001;
constexpr u32 ELEMENT_MODIFIERS_CHUNK = 20002;
constexpr u32 OBJECT_MESSAGES_CHUNK = 20003;
constexpr u32 OBJECT_EFFECTS_CHUNK = 20004;
constexpr u32 OBJECT_STEPS_CHUNK = 20005;
// Child of an element chunk, written only while the item's caption shows another line than its
// first or its number counts: what its overlays show at that moment (the overlays themselves
// are laid out again from the item's text id and score when it is next drawn).
constexpr u32 ELEMENT_TEXTS_CHUNK = 20006;
// The two markers that frame the object's own record in its chunk.
constexpr u32 OBJECT_STATE_MARKER = 0xFACEFEEDu;
constexpr u32 OBJECT_STATE_END_MARKER = 0xCAFEBABEu;

// What a saved object chunk holds, as CObjectsBase::CheckSavedState finds it.
struct SavedObjectSummary {
  u32 m_nElementCount;    // items of the object that saved it
  u32 m_nElementChunks;   // item records
  u32 m_nWaitingLists;    // waiter lists present
  u32 m_nMessages;
  u32 m_nSteps;           // tutorial steps
  u32 m_nEffects;
  u32 m_nRunState;        // 0: the object's start had not run when it was saved
  u32 m_nConstructPosition;  // the construct position row the object stood at
};

// The seven modifier slots of one item, in kind order: scale, position, rotation, direct
// alpha, direct colour, vertex position, vertex texture. A null slot: no modifier of that kind.
constexpr u32 ITEM_MODIFIER_KINDS = 7;
constexpr u32 ITEM_MODIFIER_VERTEX_TEXTURE = 6;
struct ItemModifiers {
  C3DObjectModifier* m_apKinds[ITEM_MODIFIER_KINDS];
};

// An item's name as a saved game stores it: its length, and its first bytes complemented
// (zeros past its end). A saved record is matched against it without reading the name.
constexpr u32 SAVED_NAME_KEY_BYTES = 16;
struct SavedNameKey {
  u8 m_aHead[SAVED_NAME_KEY_BYTES];
  u32 m_nLength;  // bytes before the terminator
};

// ---- One record per item ----
// The fields a saved game's load reads and writes come first, together: a large game holds
// more item records than the caches do, and each item's load then fetches a few cache lines
// rather than most of its record. The other fields read from the element file follow, then the
// other run-time fields. InitElement sets the run-time fields. Toolbars extend the record:
// reach records only through GetElement.
struct ElementInfo {
  // ---- Read by a load: from the element file ----
  char* m_szName;           // owned, never null once read
  u32 m_nPositionCount;     // rows of m_pPositions
  u32 m_nRotationCount;     // rows of m_pRotations
  u32 m_nScaleCount;        // rows of m_pScales
  u32 m_nAnimationCount;    // rows of m_pAnimations
  NamedAnimation* m_pAnimations;
  // ---- Written by a load: from the element file ----
  f32 m_vBase[3];           // base offset
  f32 m_vAnchor[3];         // anchor offset
  // ---- Written by a load: run time ----
  // The saved fields that a load copies in runs lie in the order of the saved record.
  u32 m_nState;             // ItemStateFlags
  u8 m_bFrozen;             // the matrix is not recomputed
  u8 m_bNoDraw;             // not drawn; matrix and overlays still are
  u8 m_bNoCursor;           // the cursor is left alone over the item
  i32 m_nDrawOverride;      // -1: m_nDrawIndex
  u32 m_nClickSound;        // 1-based position in the object's sound list, 0 the default sound
  u8 m_bClickLoads;         // a click loads another object
  u32 m_nFadeSpec;          // fade flags used when clicked or dropped
  u32 m_nFadeHandle;        // fade manager handle, 0 none
  f32 m_fAlpha;             // 0 with ITEM_HIDDEN: faded out
  u32 m_nEffectHandle;      // handle in the object's effect manager, 0 none
  f32 m_fEffectAlpha;       // factor of the drawn alpha set by the item's screen effect, 1.0 none
  f32 m_fAlphaFactor;
  i32 m_nDragImage;         // item drawn in this item's place while dragged, -1 none
  i32 m_nDragProxy;         // item drawn in this item's draw position while dragged, -1 none
  u32 m_nDropRule;          // 1-based drop rule of the drag and drop manager, 0 none
  u32 m_nDropTargetRefs;    // drop rule targets that name this item
  u32 m_nMoveHandle;        // position manager handle, 0 none
  f32 m_vMoveOffset[3];
  f32 m_fGridStep;          // snapping step of a dropped item, fraction of its size
  u32 m_nRotationSpec;      // rotation started when a turn ends
  u32 m_nRotationHandle;
  f32 m_fRotationOffset;
  u32 m_nSavedWord2;        // kept with the element state
  u32 m_nScaleHandle;
  f32 m_fScaleOffset;
  u32 m_nCurrentPosition, m_nCurrentRotation, m_nCurrentScale;
  u8 m_bAnimation[3];       // the running named animation's options
  u32 m_nCurrentAnimation;
  f32 m_vDragOffset[3];     // taken from a save by an item that scrolls in a loop only
  u32 m_nLayerMask;         // all bits
  f32 m_fBrightness;
  i32 m_nTextId;            // string of the text overlay, -1 none
  i32 m_nNumberValue;       // value of the number overlay, -1 none
  u32 m_nTextColor;         // used when m_bTextColor is set
  u8 m_bTextColor;
  CExtraDimTextString* m_pText;    // owned, made on first use
  CExtraDimTextNumber* m_pNumber;  // owned, made on first use
  u32* m_pGroup;            // owned: item indices grouped with this one
  u32 m_nGroupCount;
  u8 m_bGrouped;            // the last field a load writes

  // ---- From the element file ----
  u8 m_bElementFlag;        // not read by the base class
  u32 m_nEntry;             // own index: render and collision mesh entry
  u32 m_nDrawIndex;         // draw position (see m_nDrawOverride)
  u8 m_bHidden;             // not drawn, not picked
  u8 m_bTextureFlag;        // the first texture of the entry carries flag 0x80 when drawn
  u8 m_bEnabled;            // can be picked
  u8 m_bTextureAnimMode;    // with m_bTextureAnimModeEnable: texture animation starts in mode 1
  u32 m_nKind;              // index into ElementKindFlags
  i32 m_nParent;            // item whose layout offsets this item copies, -1 none
  u32 m_nColor;             // ARGB
  EffectRecord* m_pEffectRecord;  // owned; present when the effect kind is not 0
  u32 m_nEffectKind;        // screen effect kind, 0 none
  i32 m_nId;                // element id, -1 none
  u32 m_nTextAlign;         // alignment of the text and number overlays
  i32 m_nTextBox;           // rectangle row boxing the overlays, -1: m_rcDesign
  i32 m_nCollisionRef;      // item whose matrix and collision entry picking uses, -1 own
  i32 m_nHitRect;           // rectangle row used as hit rectangle, -1: collision mesh
  i32 m_nHighlightRef;      // item drawn highlighted with this one, -1 none
  i32 m_nObstructionRef;    // obstruction area drawn with this item, -1 none
  i32 m_nDragArea;          // rectangle row bounding dragging, -1 none
  i32 m_nFileWord;          // not read by the base class; its own index is stored as -1
  ConstructPosition* m_pPositions;  // row 0: the item's position vector
  NamedValue* m_pRotations;         // row 0: the base angle (radians)
  NamedValue* m_pScales;            // row 0: the base scale
  SubRect* m_pSubRects;
  void* m_pRowBlock;                // owned, first record only: every item's rows (m_bRowsInBlock)
  u32 m_nSubRectCount;
  f32 m_rcDesign[4];        // left, top, right, bottom, relative to the position (design units)
  f32 m_fWidth, m_fHeight;  // design units
  f32 m_fRadius;            // diameter of the round hit area
  f32 m_vPivot[2];          // pivot of scaling and turning
  u32 m_nFileWord2;         // not read by the base class
  u8 m_bTextureAnimModeEnable;
  // Set on the items read from a file: m_szName and the position, rotation, scale, animation
  // and sub-rectangle rows with their names live in the row block of their array, which the
  // array's first record holds (m_pRowBlock). They go with the array, by FreeElements, and
  // none of them is freed or replaced alone.
  u8 m_bRowsInBlock;

  // ---- Run time ----
  u8 m_nDrawnAlpha;         // 255
  u8 m_bAnimationDone;
  f32 m_fTurnAngle;
  f32 m_fSavedFloat;        // kept with the element state; 1.0
  f32 m_vFitDesign[3];      // layout offset, design units
  f32 m_vFitScreen[3];      // layout offset on the current screen
  u32 m_nDrawnColor;        // all bits
  u32 m_nDrawState;         // 0 not computed, 1 visible, 2 invisible, 3 drawn
  f32 m_mLocal[16];         // identity
  f32 m_mFinal[16];         // local x view; picking inverts it
};
// Whole cache lines: in an array that starts on a line (AllocElements), each record's first
// four lines hold every field a load touches.
constexpr u32 ELEMENT_RECORD_ALIGNMENT = 64;
static_assert(sizeof(ElementInfo) % ELEMENT_RECORD_ALIGNMENT == 0, "item records fill whole cache lines");

// Clickable, draggable or rotatable, and not consumed: the items that picking can find.
inline bool IsElementInteractive(const ElementInfo* e) {
  return (e->m_nState & (ITEM_CLICKABLE | ITEM_DRAGGABLE | ITEM_ROTATABLE)) && !(e->m_nState & ITEM_CONSUMED);
}

// Limits of the element file that the reader enforces.
constexpr u32 ELEMENT_FILE_VERSION = 478;
constexpr u32 ELEMENT_FILE_MAX_STRING = 4096;

class CObjectsBase : public CWorldElement {
 public:
  // Every field takes its initial value; the derived class then sets m_nType.
  CObjectsBase(CSharedInfos* sharedInfos, u32 index, u32 constructId);
  // Frees what Release has not.
  ~CObjectsBase() override;

  // ================= CWorldElement =================
  // Once after construction: type row, meshes, script holder, command handles, chapter flags,
  // effect manager, base position. Stops at the first failure (Release copes).
  i32 Load() override;
  // Frees everything the object holds, its permanent commands included; harmless twice. 0.
  i32 Release() override;
  // Lays every item out again.
  i32 Resize() override;
  i32 Reserved() override { return 0; }
  // "OnRun" once, the effects, then the queued messages (a level only while it is current).
  void Update() override;
  // ResetDrawStates(false), then DrawElements(all layers).
  void Draw() override;
  // Press, drag or turn, release. 0 taken, ERR_FAILED not.
  i32 OnPointerDown(f32 x, f32 y, u8 flag) override;
  i32 OnPointerMove(f32 x, f32 y, u8 flag) override;
  i32 OnPointerUp(f32 x, f32 y, u8 flag) override;
  i32 OnTwoPointMove(f32 x1, f32 y1, f32 x2, f32 y2) override;
  i32 OnTwoPointUp(f32 x, f32 y, u8 flag) override;
  void OnZoom(f32 step) override;

  // ================= Object operations, in table order =================
  // A command addressed to the object completed (element: the item of the completing event):
  // 0 done with the handle, negative keep it. By the kind of the handle's live record: 1 asks
  // for a change to this object's level and always keeps the handle; 2 runs the click function
  // bound to the item; 3 queues the resumption of the suspended call; others are done.
  virtual i32 OnCommandCompleted(const CommandHandle* handle, u32 a, u32 b, u32 element);

  // ---- Placement and drawing ----
  // The draw and layout loops visit the items that have both a record and a render-mesh
  // entry; item indexes read from the records (draw positions, parents, proxies, images) that
  // are out of range count as none.
  // Starts a pass: every item's draw state and animation-done flag become 0; layered marks a
  // pass that draws only the layer-masked items matching its mask.
  virtual void ResetDrawStates(bool layered);
  // Draws the items in draw order: hidden ones skipped, the dragged one (unless it scrolls in
  // a loop) last, its drag proxy in its place.
  virtual void DrawElements(u32 layerMask);
  // Lays one item out on the current screen (fit offsets, or the quad of a full-screen
  // background); its overlays drop their lines. 0.
  virtual i32 UpdateElementBounds(u32 item);
  // Builds the item's matrix even when faded out, then draws it: 0, or ERR_FAILED when it is
  // hidden (nothing drawn).
  virtual i32 UpdateAndDrawElement(u32 item, f32 alpha);
  // Builds the item's matrix, colour and alpha of the frame (alpha multiplies the drawn alpha)
  // and completes its animation waiters once all its modifiers finished. 0 visible (draw state
  // 1), ERR_FAILED invisible (2); force draws a faded-out item.
  virtual i32 UpdateElementMatrix(u32 item, f32 alpha, bool force);
  // Draws the item's entry with the matrix, colour and alpha of the frame; draw state 3. 0.
  // An item under a transition fade is drawn through the transition shader, dissolving by the
  // fade's progress (an item whose on-screen rectangle is empty is then not drawn).
  virtual i32 DrawElement(u32 item);
  // The progress of the item's transition fade and the effect that dissolves it (null when the
  // item has no such fade or no transition shader is loaded).
  f32 TransitionProgress(const ElementInfo* e, CShaderTransition** effect) const;
  // Hands the transition shader the progress and the item's on-screen rectangle (fractions of
  // the screen, y downwards): its position, plus its design rectangle scaled by the camera
  // zoom. False when the shader was not begun.
  bool BeginDissolve(const ElementInfo* e, CShaderTransition* effect, f32 progress) const;
  virtual i32 OnClick(f32 x, f32 y, u8 flag);
  virtual i32 UpdateCursor(f32 x, f32 y, PickRecord* pick);

  // ---- Item records ----
  // count zeroed records of the class's record type; null when memory runs out.
  virtual ElementInfo* AllocElements(u32 count);
  // Item i of m_pElements / of an array of this class's records. No bound check: callers pass
  // i below the count.
  virtual ElementInfo* GetElement(u32 i);
  virtual ElementInfo* GetElementOf(ElementInfo* array, u32 i);
  // The item drawn at position i: its m_nDrawOverride unless -1, else its m_nDrawIndex.
  virtual u32 GetDrawOrderElement(u32 i);

  // ---- Waiters ----
  // Each adds the handle to one waiter list of the object, made on first use: the clicked,
  // dragged, turned and loaded lists of the object, the clicked and animation-end lists of an
  // item. 0; ERR_OUT_OF_MEMORY (also the world's last error); ERR_FAILED for a null handle, an
  // item outside the object's items or a list that would not load.
  virtual i32 AddClickedWaiter(const CommandHandle* handle);
  virtual i32 AddItemClickedWaiter(u32 item, const CommandHandle* handle);
  virtual i32 AddItemAnimationWaiter(u32 item, const CommandHandle* handle);
  virtual i32 AddDraggedWaiter(const CommandHandle* handle);
  virtual i32 AddTurnedWaiter(const CommandHandle* handle);
  virtual i32 AddLoadedWaiter(const CommandHandle* handle);

  // 0; a derived class answers ERR_FAILED when a required parameter is missing.
  virtual i32 CheckParameters() { return 0; }
  // The name of the extra text the object shows (the hint interface's popup text); null when
  // it shows none. The world's debug display draws it.
  virtual const char* GetExtraTextName() { return nullptr; }
  virtual i32 OnSkip();

  // ---- Text and number overlays ----
  // The overlays are extra-dimension texts made on first use: the item's caption (a string of
  // the tables, main font, popup size) and its counting number (extra font and size), laid out
  // in the item's text box. Setting what is shown already with the item's alignment changes
  // nothing. 0; ERR_FAILED for an item out of range or a layout that fails; ERR_OUT_OF_MEMORY.
  // UpdateElementNumber lays the number out again while its shown value changed;
  // ReleaseElementTexts drops the overlays' lines (they are laid out again when next drawn).
  virtual i32 SetElementText(u32 item, u32 stringId, bool commons);
  virtual i32 SetElementNumber(u32 item, i32 value, f32 seconds);
  virtual i32 UpdateElementNumber(u32 item);
  virtual i32 ReleaseElementTexts(u32 item);

  // ---- Files, model and script ----
  // Model, sounds and the current chapter's script, then "OnStart" once. 0 or ERR_FAILED.
  virtual i32 LoadAndStart(u32 fileIndex);
  // Reads an element file (a name under the object-file resource mode) into the object.
  // 0; ERR_FAILED (missing or short); ERR_INVALID_DATA (bad version or content: nothing
  // changes); ERR_OUT_OF_MEMORY.
  virtual i32 LoadElementInfosFromRaw(const wchar* path);
  // Meshes and modifiers of "%s_object_%d" (file index), animations started. Nothing when
  // loaded already. 0 or ERR_FAILED.
  virtual i32 LoadReleaseModel(u32 fileIndex);
  // Drops the mesh data, modifiers and effects when loaded (or forced). 0.
  virtual i32 ReleaseModel(bool force);
  virtual i32 LoadElementSounds();
  virtual i32 LoadObjectSounds();
  virtual i32 ReleaseObjectSounds();
  // The script of the highest chapter not above the one asked for that has one. 0 or ERR_FAILED.
  virtual i32 LoadReleaseParam(i32 chapter, bool force);
  // Unloads the script (the holder's reset); m_nLoadedChapter stays. 0.
  virtual i32 ReleaseParam();
  virtual void UpdateElementIdRange();

  // ---- Script events and calls ----
  // Every call sets the holder's call context for its length and puts the previous word back,
  // also when the call fails or suspends.
  // Empties the waiter lists and pending records, makes the per-item waiter arrays again and
  // stops every run of the script; the run state stays. 0 (also without a holder) or ERR_FAILED.
  virtual i32 StopScripts();
  // Empties the script, keeping its host functions. 0 (also without a holder) or ERR_FAILED.
  virtual i32 ResetScript();
  // LoadReleaseParam(chapter, force): 0 or ERR_FAILED.
  virtual i32 LoadReleaseScripts(u32 chapter, u8 force);
  // Runs a ScriptEventTable event under its context: the script manager's status
  // (SCRIPT_SUSPEND when it waits); 0 when the script has no handler for it; ERR_FAILED for an
  // unknown event or without a holder.
  virtual i32 RunScriptEvent(u32 event);
  // Whether "OnStart" got under way: done, or waiting (a level whose start waits for its game's
  // events is running, not failed; starting it again later would run a second "OnStart" beside
  // the waiting one).
  static bool StartedEvent(i32 status);
  // The script manager's ResumeScriptCall / CallScriptFunction under the given context, with
  // their status; ERR_FAILED without a holder.
  virtual i32 ResumeScriptCall(u32 record, u32 context, u8 keepRecord, ScriptWord* args, u32 typeWord);
  virtual i32 CallScriptFunction(const char* name, u32 context, u8 resume, ScriptWord* args, u32 typeWord);

  // ---- Picking (ObjectsBase_Pick.cpp) ----
  // Whether the screen point (x, y) is on the item: it must be enabled, shown, interactive and
  // not the excluded item; its collision reference (when it names an item) lends its matrix,
  // rectangle and collision entry. A radius that is not 0 makes a hit of any point within
  // (radius + m_fRadius) / 2 of the item's origin; else the item's hit rectangle decides, or a
  // ray along -z against its collision entry. point (may be null) receives the point in the
  // item's local space (for a rectangle item without a radius only on a hit); u and v (both or
  // neither) the texture coordinates of a ray hit. 0 hit, ERR_FAILED not.
  virtual i32 HitTestElement(f32 x, f32 y, u32 item, vec3* point, f32 radius, i32 excluded, f32* u, f32* v);
  // The topmost item under the point in draw order. A record of this object with a draw
  // position continues below that position. On a hit the record gets {this object, item, draw
  // position, local point}: 0; ERR_FAILED when no item is there.
  virtual i32 PickElement(f32 x, f32 y, PickRecord* pick, f32 radius, i32 excluded, f32* u, f32* v);
  // Whether the point is on the record's item, whatever its state (enabled and shown only): the
  // check that a release and its press hit the same item. ERR_FAILED also for a record of
  // another object or an item out of range.
  virtual i32 HitTestPick(f32 x, f32 y, PickRecord* pick);

  // Restarts the game's pulse when the object holds pulsing effects.
  virtual void RestartEffectPulse();

  // ---- Saved state (ObjectsBase_Save.cpp) ----
  // Reads the object's record from its chunk (positioned after the profile writer's
  // identification fields) and its children 20003 to 20005 (one of each: the first of each
  // kind is read, and a second met before the last of the three is refused; one further on is
  // left to LoadElementsFromProfile, which passes over every child); a class with fields of its
  // own reads them next, after calling this. Everything is read and checked before anything is
  // replaced: 0, or ERR_INVALID_DATA (markers, element counts, values outside their tables),
  // ERR_FAILED (short or damaged record), ERR_OUT_OF_MEMORY (also the world's last error), the
  // object then unchanged.
  virtual i32 LoadState(CUtilsStreamChunk* chunk);
  // Appends the record and the class's SaveStateEx fields to the chunk and makes its children
  // 20003 to 20005. 0, or ERR_FAILED at the first failed write, also when SaveStateEx fails.
  virtual i32 SaveState(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk);
  // Reads one item's record (the element chunk positioned after the item's name) and the play
  // state of its modifiers from the child 20002, then restarts its animation. The same codes
  // as LoadState; the item is unchanged on failure.
  virtual i32 LoadElementFromProfile(CUtilsStreamChunk* chunk, ElementInfo* element);
  // LoadElementFromProfile up to LoadElementStateEx: the item's record and its modifiers'
  // states, read, checked and applied, with the same codes. Chunk: the element chunk, or a
  // cursor over one where it lies (CUtilsChunkCursor); modifiers: the byte of the item's lone
  // modifiers' chunk when the cursor's walk has met it already.
  template <class Chunk>
  i32 LoadElementRecord(Chunk* chunk, ElementInfo* element, const u8* modifiers = nullptr);
  // The class's own fields after an item's record, read last by LoadElementFromProfile (the
  // item's record already taken). 0; the inventory toolbar reads its parent word.
  virtual i32 LoadElementStateEx(CUtilsStreamChunk* chunk, ElementInfo* element) {
    (void)chunk, (void)element;
    return 0;
  }
  // Appends one item's record to the element chunk and makes its child 20002. 0 or ERR_FAILED.
  virtual i32 SaveElementToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk, ElementInfo* element);
  // The profile writer's part for the items: one element chunk per item, in index order, a
  // child of the object's chunk, holding the item's name (inverted) and SaveElementToProfile.
  // 0 or ERR_FAILED.
  i32 SaveElementsToProfile(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* objectChunk);
  // The reverse: each element chunk among the object chunk's children goes to the item of its
  // name; a name no item bears is skipped, a second chunk for one item, or a second chunk
  // 20003, 20004 or 20005, is refused (ERR_INVALID_DATA). Stops at the first failure with its
  // code (ERR_FAILED for an unreadable name).
  i32 LoadElementsFromProfile(CUtilsStreamChunk* objectChunk);
  // Asks for the first items' records to be brought into the cache: called as the object's
  // chunk is met, they arrive while its own record loads rather than when its items do.
  void PrefetchItemsForLoad() const;
  // Reads a saved object chunk (positioned after the identification fields) and its item
  // records without an object, with the checks of LoadState and LoadElementFromProfile that
  // need no object files (item rows and modifier slots are not known). The codes of LoadState;
  // on success the summary is filled.
  static i32 CheckSavedState(CSharedInfos* shared, CUtilsStreamChunk* objectChunk, SavedObjectSummary* summary);
  // The class's own share of a saved object chunk, for an object just made by the factory and
  // never loaded: it takes the saved item count (blank items) and construct position, then its
  // own LoadState reads the chunk (positioned after the identification fields) and each item
  // record in turn is read up to and through LoadElementStateEx, the k-th record by item k.
  // saved is what CheckSavedState found in the same chunk. The codes of LoadState; ERR_INVALID_DATA
  // for fewer item records than items (the game writes one per item).
  i32 CheckSavedClassState(CUtilsStreamChunk* objectChunk, const SavedObjectSummary& saved);

  // Clears the run-time state and reads "%s_object_%d.raw" again. 0 or ERR_FAILED.
  virtual i32 ReloadElementInfos();

  virtual i32 OnItemClicked(u32 item);
  virtual i32 OnItemDragged(u32 item);
  virtual i32 OnItemTurned(u32 item);
  // ERR_FAILED; the inventory toolbar overrides it.
  virtual i32 OnItemUsed(u32 item) { (void)item; return ERR_FAILED; }
  // 0; derived classes write their own fields after the base state.
  virtual i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) {
    (void)tree, (void)chunk;
    return 0;
  }
  // Binds the script-callable methods to the holder. 0 or ERR_FAILED.
  virtual i32 RegisterScriptFunctions();
  // ERR_FAILED (not handled); levels answer their own event names.
  virtual i32 OnWaitForEvent(const char* event, const CommandHandle* handle) {
    (void)event, (void)handle;
    return ERR_FAILED;
  }
  // The class's "setObjectParameters" handler (key, value): ERR_FAILED (not handled); the
  // classes with parameters answer their own keys.
  virtual i32 LoadEventsFromParam(const char* key, const char* value) {
    (void)key, (void)value;
    return ERR_FAILED;
  }

  // ---- Script functions ----
  // The methods the object's script calls, one per row of ObjectScriptFunctions.h and named as
  // the script names them. Each answers SCRIPT_DONE (the script sees the stored result, or 1
  // when none was stored), SCRIPT_DONE_NOVALUE, SCRIPT_SUSPEND (a command or a timer resumes
  // the calling script later) or ERR_FAILED. The holder reaches them through the virtual
  // table, so a class's replacement is the one that runs. Item and object lists are read with
  // this object as the default object.
  // -- Item state, fades and texts (ObjectsBase_ItemFunctions.cpp) --
  virtual i32 setItemsFade(ScriptHostCall* call);
  virtual i32 _setItemsFade(ScriptHostCall* call);
  virtual i32 setItemsShow(ScriptHostCall* call);
  virtual i32 _setItemsShow(ScriptHostCall* call);
  virtual i32 setItemsHide(ScriptHostCall* call);
  virtual i32 _setItemsHide(ScriptHostCall* call);
  virtual i32 setItemsInvert(ScriptHostCall* call);
  virtual i32 _setItemsInvert(ScriptHostCall* call);
  virtual i32 setItemsConsumed(ScriptHostCall* call);
  virtual i32 setItemsLocked(ScriptHostCall* call);
  virtual i32 setItemsUnlocked(ScriptHostCall* call);
  virtual i32 getItemsCount(ScriptHostCall* call);
  virtual i32 setItemGroup(ScriptHostCall* call);
  virtual i32 setItemsText(ScriptHostCall* call);
  virtual i32 setItemTextScore(ScriptHostCall* call);
  virtual i32 _setItemTextScore(ScriptHostCall* call);
  virtual i32 setItemsTextColor(ScriptHostCall* call);
  virtual i32 setItemsHintable(ScriptHostCall* call);
  // -- Clicks, drags, drops and turns (ObjectsBase_ClickFunctions.cpp) --
  virtual i32 setItemsClickable(ScriptHostCall* call);
  virtual i32 _waitItemClicked(ScriptHostCall* call);
  virtual i32 setItemsClickableAndLoad(ScriptHostCall* call);
  virtual i32 setItemsDraggable(ScriptHostCall* call);
  virtual i32 setItemDraggable(ScriptHostCall* call);
  virtual i32 setItemDroppable(ScriptHostCall* call);
  virtual i32 _setItemDroppable(ScriptHostCall* call);
  virtual i32 setItemsRotable(ScriptHostCall* call);
  virtual i32 _waitItemTurned(ScriptHostCall* call);
  virtual i32 _waitForEvent(ScriptHostCall* call);
  virtual i32 onItemsClickFunction(ScriptHostCall* call);
  virtual i32 onItemsClickNull(ScriptHostCall* call);
  // -- Positions, scales and animations (ObjectsBase_MotionFunctions.cpp) --
  virtual i32 setItemsPosition(ScriptHostCall* call);
  virtual i32 _setItemsPosition(ScriptHostCall* call);
  virtual i32 _waitItemPosition(ScriptHostCall* call);
  virtual i32 isItemsPosition(ScriptHostCall* call);
  virtual i32 setItemsRotation(ScriptHostCall* call);
  virtual i32 _setItemsRotation(ScriptHostCall* call);
  virtual i32 _waitItemRotation(ScriptHostCall* call);
  virtual i32 setItemsScale(ScriptHostCall* call);
  virtual i32 _setItemsScale(ScriptHostCall* call);
  virtual i32 _waitItemScale(ScriptHostCall* call);
  virtual i32 setItemsAnimation(ScriptHostCall* call);
  virtual i32 _setItemsAnimation(ScriptHostCall* call);
  virtual i32 _waitItemAnimation(ScriptHostCall* call);
  virtual i32 setItemsAnimationRandom(ScriptHostCall* call);
  virtual i32 setObjectsPosition(ScriptHostCall* call);
  virtual i32 _setObjectsPosition(ScriptHostCall* call);
  // -- Objects, dependencies and game flow (ObjectsBase_LaterFunctions.cpp) --
  virtual i32 setGlobalInfos(ScriptHostCall* call);
  virtual i32 _onChapterLoad(ScriptHostCall* call);
  virtual i32 _onGameOver(ScriptHostCall* call);
  virtual i32 onObjectLoad(ScriptHostCall* call);
  virtual i32 _onObjectLoad(ScriptHostCall* call);
  virtual i32 setObjectsShow(ScriptHostCall* call);
  virtual i32 setObjectsHide(ScriptHostCall* call);
  virtual i32 setObjectsUnlock(ScriptHostCall* call);
  virtual i32 setObjectsLock(ScriptHostCall* call);
  virtual i32 setObjectsHideAndLock(ScriptHostCall* call);
  virtual i32 setObjectsShowAndUnlock(ScriptHostCall* call);
  virtual i32 setObjectDependencies(ScriptHostCall* call);
  virtual i32 setScriptDependencies(ScriptHostCall* call);
  virtual i32 setObjectParameters(ScriptHostCall* call);
  virtual i32 getObjectParameters(ScriptHostCall* call);
  virtual i32 setObjectExtraRender(ScriptHostCall* call);
  virtual i32 setObjectLong(ScriptHostCall* call);
  virtual i32 setObjectFloat(ScriptHostCall* call);
  virtual i32 setObjectString(ScriptHostCall* call);
  virtual i32 getObjectLong(ScriptHostCall* call);
  virtual i32 getObjectFloat(ScriptHostCall* call);
  virtual i32 getObjectString(ScriptHostCall* call);
  // -- Popups, tutorial, objectives and toolbars (ObjectsBase_LaterFunctions.cpp) --
  virtual i32 setHintPopup(ScriptHostCall* call);
  virtual i32 pushTuto(ScriptHostCall* call);
  virtual i32 _pushTuto(ScriptHostCall* call);
  virtual i32 popTuto(ScriptHostCall* call);
  virtual i32 startObjective(ScriptHostCall* call);
  virtual i32 stopObjective(ScriptHostCall* call);
  virtual i32 putObjectiveToTop(ScriptHostCall* call);
  virtual i32 startSubObjective(ScriptHostCall* call);
  virtual i32 stopSubObjective(ScriptHostCall* call);
  virtual i32 putSubObjectiveToTop(ScriptHostCall* call);
  virtual i32 _showCurrentObjective(ScriptHostCall* call);
  virtual i32 _waitForVideo(ScriptHostCall* call);
  virtual i32 _waitForImage(ScriptHostCall* call);
  virtual i32 setMonitorParameters(ScriptHostCall* call);
  virtual i32 onMonitorUpdate(ScriptHostCall* call);
  virtual i32 _onToolbarList(ScriptHostCall* call);
  virtual i32 onAddInventoryItems(ScriptHostCall* call);
  virtual i32 _onAddInventoryItems(ScriptHostCall* call);
  virtual i32 onRemoveInventoryItems(ScriptHostCall* call);
  virtual i32 _onRemoveInventoryItems(ScriptHostCall* call);
  virtual i32 _waitForPopupText(ScriptHostCall* call);
  virtual i32 _waitForPopupMessage(ScriptHostCall* call);
  virtual i32 _waitForToolbox(ScriptHostCall* call);
  // -- Sounds, music, timers, mouse and particles (ObjectsBase_LaterFunctions.cpp) --
  virtual i32 setMusic(ScriptHostCall* call);
  virtual i32 setNullClickSound(ScriptHostCall* call);
  virtual i32 setDefaultClickSound(ScriptHostCall* call);
  virtual i32 setNegativeClickSound(ScriptHostCall* call);
  virtual i32 setItemsClickSound(ScriptHostCall* call);
  virtual i32 setSurroundSound(ScriptHostCall* call);
  virtual i32 playSound(ScriptHostCall* call);
  virtual i32 setCursor(ScriptHostCall* call);
  virtual i32 setMouseConfig(ScriptHostCall* call);
  virtual i32 onTimerFunction(ScriptHostCall* call);
  virtual i32 onItemsClickParticules(ScriptHostCall* call);
  virtual i32 addParticulesOnItems(ScriptHostCall* call);
  virtual i32 _waitSeconds(ScriptHostCall* call);

  // ================= Non-virtual operations =================
  // ---- Placement ----
  // Base position row, plus the current row (when not 0) and the running move.
  void GetObjectPosition(vec3* out);
  // The interface, scene or screen matrix of the extension block that the object or the item
  // is drawn with (by object type, alternate view and item kind).
  const f32* GetObjectViewMatrix();
  const f32* GetElementViewMatrix(u32 item);
  // Base + position row 0 + screen fit, plus the object's base position except for a
  // full-screen background and an alternate-view object on a small screen; Set is the inverse
  // (nothing for an item without position rows).
  void GetElementWorldPosition(vec3* out, u32 item);
  void SetElementWorldPosition(u32 item, const vec3* position);
  // {left, top, right, bottom}: the row of the rectangle table when `row` names one, else the
  // item's design rectangle moved to its world position.
  void GetElementRect(u32 item, i32 row, f32 rect[4]);
  // Puts the item at the reference's world position less its base plus its anchor.
  void AlignElementToAnchor(u32 item, u32 reference);
  // A screen point through the inverse of the item's view matrix, less its world position.
  void ScreenToElementLocal(vec3* out, f32 x, f32 y, f32 z, u32 item);
  // Draws one item with its parent's matrix built first, its drag image and its overlays. 0;
  // ERR_FAILED when an overlay cannot be set up.
  i32 DrawElementMesh(u32 item);

  // ---- Highlight and obstruction (ObjectsBase_Highlight.cpp) ----
  // An item's highlight item, or the obstruction overlay over one of the object's rectangles,
  // is drawn a second time in a blend pass over what is on screen. The extension block
  // remembers what was drawn last (m_pHighlightObject, m_nHighlightElement,
  // m_nHighlightElement2), so that the same highlight is drawn once until the next reset.
  // The highlight item of that index (nothing when it was the last drawn, or out of range).
  void DrawHighlightedElement(u32 item);
  // The same for an item record: its entry drawn with its final matrix, render flags 0x8000 and
  // 0x10000 on for the pass and then put back as they were.
  void DrawHighlightedElementEx(ElementInfo* element);
  // The obstruction overlay laid over rectangle row r (nothing when it was the last drawn, or
  // for a row the table lacks); on a small screen an alternate-view object's position is taken
  // off the rectangle.
  void DrawElementObstruction(u32 r);
  // Clears the depth buffer and forgets the last highlight.
  void ResetHighlightedElement();

  // ---- Item records ----
  // The run-time fields of item i take their initial values.
  void InitElement(u32 item);
  static void InitElementRecord(ElementInfo* element);
  // Releases and deletes the item's text and number overlays.
  static void ReleaseElementOverlays(ElementInfo* element);
  // FreeElementRawData on each record, then the array; null does nothing.
  void FreeElements(ElementInfo* array, u32 count);
  // Frees everything attached to one record; the references become null.
  void FreeElementRawData(ElementInfo* element);

  // ---- Drag limits ----
  // The item's drag offset on a looped axis (fade flag 0x40 y, then 0x20 x) brought back
  // within half a step of 0, by steps of a third of the item's size.
  void WrapElementScroll(ElementInfo* element);
  // The drag offset snapped to the nearest multiple of grid step x size on each axis (an exact
  // half goes towards +infinity); nothing without a grid step.
  void SnapElementToGrid(ElementInfo* element);
  // Starts a looped item at a random place: the offset on each axis asked for is drawn from
  // the world's random source in [margin x size, (1 - margin) x size).
  void RandomizeElementOffset(ElementInfo* element, u8 alongX, u8 alongY, f32 margin);
  // Whether a screen point, brought into the object's space, lies outside the item's drag
  // area (its edges are inside). false without a drag area.
  bool IsPointOutsideDragArea(ElementInfo* element, f32 x, f32 y);
  // Whether the item, moved back by (dx, dy), would reach past the drag area shrunk by half
  // its round extent (touching counts as inside). false without a drag area.
  bool IsDragOutsideArea(ElementInfo* element, f32 dx, f32 dy);
  // The item's drag area (left, top, right, bottom), less the object's position for an
  // alternate-view object on a small screen. false when the item has none or names a row
  // beyond the rectangle table.
  bool GetDragArea(const ElementInfo* element, f32 area[4]);

  // ---- Animation stops and effects ----
  void StopObjectMove();
  void StopElementFade(u32 item);
  void StopElementMove(u32 item);
  void StopElementRotation(u32 item);
  void StopElementScaling(u32 item);
  // Replaces the item's effect in the object's effect manager. 0.
  i32 SetElementEffect(u32 item, u32 kind);
  void ClearTutoSteps();
  // The sound names of the element file.
  void FreeSoundNames();
  // The memory Release and the destructor both give back.
  void FreeObjectData();

  // ---- Model ----
  // Loads one mesh file into mesh by the object-file resource mode. 0 or ERR_FAILED.
  i32 LoadModelFile(C3DObject* mesh, const wchar* fileName);
  i32 LocalizeModelTextures(C3DObjectRaw* raw);
  // "stem.<code>.ext" for the language row; ERR_FAILED when name has no '.' or out would not
  // fit outSize characters.
  static i32 BuildLocalizedFileName(const wchar* name, u32 language, wchar* out, u32 outSize);
  // The largest value the item's modifiers answer (0 without modifiers).
  u32 SetElementAnimationRange(u32 item, u32 first, u32 end, f32 duration, bool force);
  void StartElementAnimation(u32 item, u32 startMode, bool textureMode, bool loop, u32 value);
  void RandomizeElementAnimation(u32 item);

  // ---- Modifiers ----
  // Reads "%s_object_%d.ani.raw" into a new set and replaces the old one on success. A missing
  // file is no error (0). ERR_FAILED (other item count, damaged), ERR_OUT_OF_MEMORY.
  i32 LoadElementModifiers(const wchar* fileName);
  void FreeElementModifiers(ItemModifiers* records, u32 count);

  // ---- Pointer helpers ----
  // A ray from origin along -z against the triangles of a mesh entry, in index order: 0 at the
  // first hit, with the hit point's texture coordinates in u and v when both are given;
  // ERR_FAILED for no hit, an entry out of range or an origin that is not finite.
  i32 RayHitsSubMesh(C3DObject* mesh, u32 entry, const vec3* origin, f32* u, f32* v);
  // Whether the point (x, y) falls on the item's own collision entry, the item placed as it was
  // last drawn (its final matrix). False for an item out of range.
  bool RayHitsItem(u32 item, f32 x, f32 y);
  // Whether point (design units) lies strictly inside rectangle row `row`, moved by the item's
  // fit (screen less design offset). 0 inside; ERR_FAILED outside or for a row or item out of
  // range.
  i32 PointInHitRect(u32 item, u32 row, const vec3* point);
  // The hit rectangle test of the item e (item's record): the point through the inverse of the
  // item's view matrix (plus the object's base position for an alternate-view object on a small
  // screen), then PointInHitRect with the item's row. 0 inside, ERR_FAILED not.
  i32 HitRectTest(u32 item, const ElementInfo* e, f32 x, f32 y);

  // ---- Waiter lists ----
  i32 AllocWaiterArrays();
  void ClearWaiters();
  // The list in slot (made and loaded when absent) gets the handle.
  i32 AddWaiter(CCommandList** slot, const CommandHandle* handle);
  // The same for the clicked or animation-end list of an item, the arrays made when absent.
  i32 AddItemWaiter(bool animation, u32 item, const CommandHandle* handle);
  // Kind 2: the function bound to clicks on the item runs with the item's name. 0 when the
  // binding ends, ERR_FAILED while it stays.
  i32 RunClickFunction(u32 callRecord, u32 element);

  // ---- Messages ----
  // Appends a message; takes ownership of text (UTILS_ALLOC family, may be null). 0, or
  // ERR_OUT_OF_MEMORY (also the world's last error) with the text freed and the queue unchanged.
  i32 PostObjectMessage(char* text, u32 wParam, u32 lParam);
  // Hands every message queued before the call to "OnReceiveMessage", oldest first, whatever
  // the handler answers; messages posted meanwhile wait for the next call. 0.
  i32 DispatchObjectMessages();
  // Drops every queued message.
  void ClearObjectMessages();

  // ---- Named positions ----
  // The object's row of that name (null reads as "default", a space as '_'), appended at
  // (0, 0, 0) when there is none. CONSTRUCT_POSITION_NONE (ERR_OUT_OF_MEMORY the world's last
  // error) when the row cannot be added.
  u32 AddConstructPosition(const char* name);
  // The item's row of that name, -1 when none (or no such item).
  i32 FindElementConstructPosition(u32 item, const char* name);
  // The item index of that name (the first item of that name), or -1. A halving search of the
  // element-name index while it covers every item; a walk over the items otherwise.
  i32 FindItemByName(const char* name);
  // The same for a name of length bytes that need not be terminated (a token of a list).
  i32 FindItemByName(const char* name, u32 length);
  // The same answer, trying item `likely` first: names met in item order (a profile's item
  // records) are found with one comparison each. Taken without a search only while the index
  // covers every item and no other item bears that name; otherwise the search answers.
  i32 FindItemByName(const char* name, u32 length, u32 likely);
  // The element-name index: the item indices ordered by name (unsigned bytes), items of one
  // name in index order. Made when the element file has been read. 0 or ERR_OUT_OF_MEMORY (no
  // index: lookups walk the items).
  i32 BuildElementNameIndex();

  // The name of one of the object's files: "%s_object_%d" (raw data folder, file index) and
  // the suffix (".raw", ".obj.3dx" ...). false when it does not fit outSize characters.
  bool FormatObjectFileName(wchar* out, u32 outSize, const char* suffix, u32 fileIndex);
  // The texture down-scale for loading the model: the screen's shift plus the object's bias,
  // never below 0; an alternate-view object on a small screen one step finer.
  u8 GetModelTextureShift();

  // ================= Fields =================
  // m_pSharedInfos (the shared world-data block) comes from CWorldElement.
  u32 m_nType = 0;                         // bit 0x100 interface, 0x200 level
  const CObjectTypeInfo* m_pTypeInfo = nullptr;
  u8 m_bModelLoaded = 0;
  u8 m_bAlternateView = 0;                 // drawn with the screen view matrix
  u8 m_nTextureBias = 0;                   // signed byte
  u32 m_nMemorySize = 0;
  u32 m_nIndex;
  u32 m_nConstructId;
  u8 m_bResized = 0;                       // laid out since the last resize pass began
  char* m_szName = nullptr;
  u8 m_bNotInterface = 0;                  // misses count for the click-abuse penalty ("abuse")
  u32 m_nMouseMode = 1;                    // 0 "free", 1 "lock"
  u8 m_bShown = 0;
  u8 m_bPrevShown = 0;
  u8 m_bHidden = 1;
  u8 m_bScriptActive = 0;
  u8 m_bCovered = 0;
  u32 m_nDependencyMark = 0;
  i32 m_nMinElementId = -1, m_nMaxElementId = -1;
  C3DObject* m_pMesh = nullptr;
  C3DObject* m_pCollisionMesh = nullptr;
  f32 m_fAlpha = 1.0f;
  ItemModifiers* m_pModifiers = nullptr;   // one record per item
  u32 m_nModifierCount = 0;                // records of m_pModifiers
  ElementInfo* m_pElements = nullptr;
  u32 m_nElementCount = 0;
  u32* m_pElementNameIndex = nullptr;  // owned; m_nElementNameCount item indices sorted by name
  SavedNameKey* m_pElementNameKeys = nullptr;  // owned, made with the index: one per item, in item order
  u32 m_nElementNameCount = 0;
  u8 m_bElementNamesDistinct = 0;      // no two items of the index share a name but the empty one
  i32 m_nPressedElement = -1;
  i32 m_nTurnedElement = -1;
  u8 m_bLayeredPass = 0;
  f32 m_fBrightness = 1.0f;
  u32* m_pElementValues = nullptr;
  HitRect* m_pRects = nullptr;
  u32 m_nRectCount = 0;
  ConstructPosition* m_pConstructPositions = nullptr;  // row 0: the base position
  u32 m_nMoveHandle = 0;
  f32 m_vMoveOffset[3] = {0, 0, 0};
  u32 m_nConstructPositionCount = 0;
  u32 m_nCurrentConstructPosition = 0;
  u8* m_pChapterScripts = nullptr;         // one flag per chapter
  u32 m_nChapterScriptCount = 0;           // bytes of m_pChapterScripts
  CScriptBaseKest* m_pScript = nullptr;    // belongs to the script manager
  u32 m_nRunState = 0;                     // 0 not started, 1 started, 2 running
  i32 m_nLoadedChapter = -1;
  CommandHandle m_hLevelChange = {};
  // The level's "finished" command. While a script call waits in _waitForEvent "finished",
  // word1 names that call's record and m_bFinishedWaiter is set (a level saves both with its
  // state).
  CommandHandle m_hScriptResume = {};
  u8 m_bFinishedWaiter = 0;
  // The two per-item arrays share one block, owned through m_ppItemClickedWaiters.
  CCommandList** m_ppItemClickedWaiters = nullptr;
  CCommandList** m_ppItemAnimationWaiters = nullptr;
  u32 m_nWaiterArrayCount = 0;             // entries of the two per-item arrays
  CCommandList* m_pClickedWaiters = nullptr;
  CCommandList* m_pDraggedWaiters = nullptr;
  CCommandList* m_pTurnedWaiters = nullptr;
  CCommandList* m_pLoadedWaiters = nullptr;
  CEffectManager* m_pEffects = nullptr;
  u32 m_nLevelFlags = 0;                   // LevelFlags; kept with the object state
  CFIFOList m_listTutoSteps;               // TutoStep*, owned
  CFIFOList m_listSounds;                  // char*, owned
  CFIFOList m_listMessages;                // ObjectMessage*
  // The last view matrix inverted for a hit rectangle test and its inverse: a pick tests every
  // item, and the items share a few view matrices.
  u8 m_bPickViewSet = 0;
  f32 m_mPickView[16] = {};
  f32 m_mPickViewInverse[16] = {};
};
