// CObjectsInterfaceToolbarItemsList: the items-list toolbar (type 267), which tells the player
// what to find in the current scene. A scene's script hands it a list of the scene's items; the
// toolbar writes their names in a grid inside its bounding box, pages through them with its
// previous and next buttons, ticks each item off with an animated check mark when the player
// clicks it in the scene, brings waiting names in as found ones fade out, and lets the script
// that made the list go on once every item is found. It keeps one list per calling object and
// shows the list of the current level.
//
// The class is split by concern:
//   ObjectsInterfaceToolbarItemsList.cpp        keys, queries, building and laying out a list
//   ObjectsInterfaceToolbarItemsList_Play.cpp   clicks, finds, the tick, paging, Update
//   ObjectsInterfaceToolbarItemsList_Draw.cpp   the check-mark sprite and the texts
//   ObjectsInterfaceToolbarItemsList_State.cpp  the saved state
#pragma once

#include <memory>
#include <vector>

#include "Interfaces/ObjectsInterfaceToolbar.h"
#include "Orvane3D/3DMath.h"

class C3DObject;

// The type id of the items-list toolbar.
constexpr u32 ITEMS_LIST_TYPE = 267;
// No object, element or position (an unset tick, no list shown).
constexpr u32 ITEMS_LIST_NONE = 0xFFFFFFFFu;

// Option words of "_onToolbarList". Only the first two change what the list does; the others
// are kept and saved.
enum ToolbarListOptions : u32 {
  LIST_RANDOM = 0x1,                  // "random": the order is shuffled when the list starts
  LIST_MULTI_PAGE = 0x100,            // "enable_multi_page": every item placed, on as many pages as needed
  LIST_SILHOUETTE = 0x10000,          // "enable_silhouette"
  LIST_NEGATIVE_ONE_BY_ONE = 0x1000000,  // "negative_one_by_one"
  LIST_NEGATIVE_ONE_BY_ALL = 0x2000000,  // "negative_one_by_all"
};
constexpr u32 LIST_KNOWN_OPTIONS =
    LIST_RANDOM | LIST_MULTI_PAGE | LIST_SILHOUETTE | LIST_NEGATIVE_ONE_BY_ONE | LIST_NEGATIVE_ONE_BY_ALL;

enum ToolbarEntryState : u32 {
  ENTRY_PENDING = 0,    // waiting for a place
  ENTRY_APPEARING = 1,  // fading in
  ENTRY_SHOWN = 2,
  ENTRY_VANISHING = 3,  // fading out, its place going to a waiting entry
  ENTRY_FOUND = 4,
};

enum ToolbarListState : u32 {
  LIST_NEW = 0,
  LIST_STARTED = 1,
  LIST_COMPLETE = 2,  // every item found
  LIST_RESUMED = 3,   // the waiting script has been queued for resumption
};

// A member of a listed item's group.
struct ToolbarSubItem {
  u32 m_nElement;
  u32 m_nFlags;  // copy of the listed item's state word
};

struct ToolbarItemEntry {
  u32 m_nState = ENTRY_PENDING;
  f32 m_fAlpha = 1.0f;  // text opacity
  u32 m_nItem = 0;      // element of the calling object
  u32 m_nFlags = 0;     // the item's state word when it was listed
  u32 m_nRemaining = 1;  // finds left: the item and each member of its group
  std::vector<ToolbarSubItem> m_subItems;
};

struct ToolbarItemsPage {
  u32 m_nFirst = 0;  // first list position of the page
  u32 m_nRows = 0, m_nColumns = 0;
  f32 m_fCellWidth = 0.0f, m_fCellHeight = 0.0f;
  std::vector<vec3> m_positions;  // cell centres, row by row; their count is the page's
};

struct ToolbarItemsListRecord {
  u32 m_nObject = 0;      // the calling (level) object
  u32 m_nCallRecord = 0;  // the suspended "_onToolbarList" call, resumed when the list is complete
  u32 m_nOptions = 0;
  u32 m_nListState = LIST_NEW;
  std::vector<ToolbarItemEntry> m_entries;
  std::vector<u32> m_order;  // m_order[position] = entry shown at that position
  u32 m_nRemaining = 0;      // entries not found yet
  std::vector<ToolbarItemEntry> m_extras;  // watched, never shown or counted
  std::vector<ToolbarItemsPage> m_pages;
  u32 m_nCurrentPage = 0;
  CommandHandle m_hCommand = {};  // the persistent kind-0 command every click on an item completes

  bool Pages() const { return (m_nOptions & LIST_MULTI_PAGE) != 0; }
  // Positions of every page together.
  u32 PlacedCount() const;
};

class CObjectsInterfaceToolbarItemsList : public CObjectsInterfaceToolbar {
 public:
  CObjectsInterfaceToolbarItemsList(CSharedInfos* sharedInfos, u32 objectIndex, u32 constructId);
  ~CObjectsInterfaceToolbarItemsList() override;

  // The interface load, then the check-mark sprite (an empty screen quad). ERR_FAILED when it
  // cannot be made.
  i32 Load() override;
  // Frees every list and the sprite, then the interface release.
  i32 Release() override;
  // The items read again, and every list and its command dropped: the scenes start afresh.
  i32 ReloadElementInfos() override;
  // The interface layout, then every list with entries is laid out again on the new screen.
  i32 Resize() override;
  // The toolbar check, then ERR_FAILED without a check-mark element; the sprite takes the
  // check mark's size and picture.
  i32 CheckParameters() override;
  // The toolbar keys, then "toolbar_check_mark". Any other key, or a name no element bears:
  // ERR_FAILED.
  i32 LoadEventsFromParam(const char* key, const char* value) override;
  // For the current level's list: "is_empty", "is_prev_next". Anything else ERR_FAILED.
  i32 getObjectParameters(ScriptHostCall* call) override;
  // The list's own command: a click on a listed item of the current level. ERR_FAILED always
  // for it (the command stays registered); other commands go to the base.
  i32 OnCommandCompleted(const CommandHandle* handle, u32 a, u32 b, u32 element) override;
  // The previous and next buttons page through the displayed list, wrapping round.
  i32 OnClick(f32 x, f32 y, u8 flag) override;
  // The base update; the displayed list follows the current level; a complete list resumes
  // its script once no fade runs.
  void Update() override;
  // The object's elements (not the check mark), then the displayed list's current page.
  void Draw() override;
  // The base operation; the end of the check mark's animation finishes the tick.
  i32 UpdateElementMatrix(u32 item, f32 alpha, bool force) override;
  // The check mark is drawn by Draw only.
  i32 DrawElement(u32 item) override;
  // The toolbar state, then the lists. 0 or ERR_FAILED.
  i32 SaveStateEx(CUtilsStreamChunkTree* tree, CUtilsStreamChunk* chunk) override;
  // Reads what SaveStateEx wrote; anything that does not hold together with the objects of now
  // answers ERR_FAILED and keeps the lists. The lists are then laid out on the current screen.
  i32 LoadState(CUtilsStreamChunk* chunk) override;

  // Starts the caller's list afresh with the options (a comma list of words): its record and
  // command are made on first use, its entries, extras and pages dropped otherwise.
  // 0, ERR_FAILED (command), ERR_OUT_OF_MEMORY.
  virtual i32 SetListOptions(u32 caller, const char* options);
  // Lists an element of the caller (a member of another item's group is only marked).
  virtual i32 AddListItem(u32 caller, u32 item);
  // Watches an element of the caller without listing it.
  virtual i32 AddListItemEx(u32 caller, u32 item);
  // Orders, lays out and shows the caller's list. 0, ERR_FAILED (no entries, no layout),
  // ERR_OUT_OF_MEMORY.
  virtual i32 StartList(u32 caller, u32 callRecord);
  // One more find of the entry's item (at a list position, or at its storage index when not
  // shown); the last one marks the entry found, with the tick when animated.
  virtual i32 OnListItemFound(u32 element, ToolbarItemsListRecord* record, u32 entry, u32 position, bool animate);
  // The tick is over: the found entry vanishes when a waiting one can take its place.
  virtual i32 RefillListEntry(ToolbarItemsListRecord* record, u32 entry);
  // The first waiting entry takes the position and fades in. ERR_FAILED when none waits.
  virtual i32 PickListEntry(ToolbarItemsListRecord* record, u32 position);
  // Builds the pages of the list in the bounding box. ERR_FAILED (no entries, no box),
  // ERR_OUT_OF_MEMORY.
  virtual i32 LayoutPages(ToolbarItemsListRecord* record);
  // true when the current level has no list or nothing left to find.
  virtual bool IsListEmpty();

  // The caller's record, null when none.
  ToolbarItemsListRecord* GetRecord(u32 object);
  // The current level's index, -1 none.
  u32 CurrentLevel() const;

  u32 m_nCheckMark = 0xFFFFFFFFu;  // element drawn over a found item, -1 unset
  C3DObject* m_pCheckSprite = nullptr;  // the check mark repeated on found items
  u32 m_nTickObject = 0xFFFFFFFFu;      // the level whose item is being ticked off
  u32 m_nTickElement = 0xFFFFFFFFu;
  u32 m_nTickPosition = 0xFFFFFFFFu;
  // One slot per object of the objects manager, made on first use; empty: no table yet.
  std::vector<std::unique_ptr<ToolbarItemsListRecord>> m_records;
  u32 m_nDisplayedObject = 0xFFFFFFFFu;  // whose list is on screen

 private:
  i32 AddEntry(u32 caller, u32 item, bool extra);
  // Lays the list out and places it again (after a resize or a load); a list of an object
  // without its model keeps its places.
  i32 RelayoutList(ToolbarItemsListRecord* record);
  // The object of that index, null when none.
  CObjectsBase* ObjectOf(u32 object) const;
  // Item and group members: listed and hintable again, or set waiting and consumed.
  void ShowEntryItems(CObjectsBase* owner, const ToolbarItemEntry& entry);
  void ConsumeEntryItems(CObjectsBase* owner, const ToolbarItemEntry& entry);
  void ClearTick();
  // Draw helpers.
  void DrawPosition(ToolbarItemsListRecord* record, const ToolbarItemsPage& page, u32 position, const vec3& base);
  void DrawCheckSprite(const vec3& at, f32 alpha);
  i32 ReadRecord(CUtilsStreamChunk* chunk, u32 slot, ToolbarItemsListRecord* record);
  bool WriteRecord(CUtilsStreamChunk* chunk, const ToolbarItemsListRecord& record);
};
