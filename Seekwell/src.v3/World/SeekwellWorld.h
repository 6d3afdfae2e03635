// CSeekwellWorld: the game world. The one object the entry point creates, loads, drives once
// per frame, hands every window message and finally releases. It owns the game's extension of
// the world data (CSharedInfosEx) and one member per game manager and screen overlay, runs the
// world-state machine (splash screens, the deferred bulk load, language and level changes,
// full-screen pictures, the game), fixes the order in which the managers update and draw, and
// keeps the registry of elements resized with the display.
//
// Every manager member is optional: a member that was never created (a failed load, or a
// manager the game does not have yet) is null and every pass skips it. The managers the game
// does not build yet are held through the element interface they will implement, so the frame
// orders are in place; each takes its own class when it lands.
//
// The world also implements CGameServices, the operations the script and command managers call
// on the objects, chapters and world state; it installs itself in the extension block before
// the script manager loads.
#pragma once

#include <optional>
#include <string>

#include "World/GameServices.h"
#include "World/LoadingPace.h"
#include "World/OptionsFile.h"
#include "Orvane3D_ToolBox/ManagedWorld.h"

class CAbuse;
class CBorders;
class CChaptersManager;
class CCommandManager;
class CCursors;
class CFadeManager;
class CFlashlight;
class CGroups;
class CLabels;
class CLoading;
class CObjectiveManager;
class CObjectsManager;
class CParticules;
class CPositionManager;
class CProfileManager;
class CProgressBar;
class CRotationManager;
class CScalingManager;
class CScriptManager;
class CShaderManager;
class CSplashscreens;
class CSurroundManager;
class CTimerManager;
class CToolboxManager;
class CTouchScreen;
class CTransitions;
class CUtilsStream;
class CDragDropManager;
class CExtraTextManager;
class CWorldElement;
struct CSharedInfosEx;

// The fewest doublings from the screen to the design, both rounded up to powers of two.
u8 GetQualityShift(u16 width, u16 height, u16 designWidth, u16 designHeight);
// Places the design (designWidth x designHeight, textures shifted down by shift) on a screen:
// transform {x offset, y offset, x scale, y scale}, safe area and overflow; bottomAlign moves an
// overflowing design up. Each out pointer may be null. Always true.
bool FitDesignToScreen(u16 screenWidth, u16 screenHeight, f32 designWidth, f32 designHeight, u8 shift,
                       u8 bottomAlign, f32* transform, f32* safeArea, f32* overflow);

// The application key: the window class name and the first part of the default title.
constexpr wchar SEEKWELL_APP_KEY[] = u"DHBBMJW_AP_k0";

// World states (m_nWorldState).
enum WorldState : u32 {
  WORLD_STATE_IDLE = 0,
  WORLD_STATE_SPLASH = 1,
  WORLD_STATE_VIDEO = 2,
  WORLD_STATE_IMAGE = 3,
  WORLD_STATE_LANGUAGE = 4,
  WORLD_STATE_LOAD = 5,
  WORLD_STATE_LEVEL_CHANGE = 6,
  WORLD_STATE_ENTER_LEVEL = 7,
  WORLD_STATE_GAME = 8,
};

// Transitions a state change asks for.
enum TransitionType : u32 {
  TRANSITION_NONE = 0,
  TRANSITION_OBJECT_ZOOM = 1,
  TRANSITION_FADE = 2,
  TRANSITION_DOUBLE_SQUARES = 3,
  TRANSITION_LEFT_TO_RIGHT = 4,
};

// The language row that means "no language chosen" / "keep the current one".
constexpr u32 WORLD_NO_LANGUAGE = 17;
// LoadWorld's progress range: it makes more steps than this, so the bar is full early.
constexpr u32 WORLD_LOAD_STEPS = 37;

class CSeekwellWorld : public CManagedWorld, public CGameServices {
 public:
  // Allocates the zeroed extension block with its defaults and hangs it on the world data.
  CSeekwellWorld();
  // Frees the extension block and clears the world data's pointer to it.
  ~CSeekwellWorld() override;

  // ---- Slots of CWorld ----
  // Load sequence (SeekwellWorld_Load.cpp): the managed world's load, packer indexes, external
  // parameters, fonts, strings, screenshot and the managers of the splash and loading screens.
  // Leaves world state 1 (splash screens) or 5 (bulk load next). 0 or ERR_FAILED.
  i32 Load(HWND window, u16 width, u16 height, u8 colorDepth, f32 screenDiagonal, u8 fullscreen, u8 resizable,
           u8 vsync, u32 orientation, const wchar* dataPath, u16 designWidth, u16 designHeight) override;
  // Saves, releases every manager in the fixed order, the packer indexes, then the managed
  // world. Managers never created are skipped. ERR_FAILED only from the index or base release.
  i32 Release() override;
  // The base handling, then the suppressed Alt menu, the brightness key and the debug keys.
  i32 OnMessage(const WindowMessage* message) override;
  // One frame: camera, particles, scripts, the world-state step (or only the progress bar while
  // a load runs inside the frame), then the overlays and animation managers. 0, or ERR_FAILED
  // when the exit flag is set or a state step failed (the main loop then ends).
  i32 Update() override;
  // Draws by world state between the default shader's switch on and off.
  void Draw() override;

  // ---- Slots of CManagedWorld ----
  // The entry point passes 25; nothing is done with it.
  void Initialize(u32 value) override;
  // ---- Options and the user's files (SeekwellWorld_Options.cpp) ----
  // Sets up the application, reads the prefetch flags, then the stored options with their
  // clamps (every key keeps its default when the file is missing). 0.
  i32 LoadOptions(const wchar* appName, const wchar* dataPath, u32 reserved1, u32 reserved2,
                  u32 assetQualityRow) override;
  // Writes "options.sav" in the per-user folder (created when missing) through a temporary
  // file renamed over the old one; a refused file is moved aside first. 0, or ERR_FAILED with
  // the old file kept.
  i32 SaveOptions() override;
  // Moves the refused options file at path aside, logged. false when it cannot be moved.
  bool MoveRefusedOptionsAside(const wchar* path);
  // Writes the options when one of the settings they hold (fullscreen, language, profile,
  // volumes) differs from what the file was last read or written with, so that a run that ends
  // without its own saving (a crash) leaves the settings of the moment. 0, or SaveOptions' result.
  i32 SaveOptionsIfChanged();
  // The lines SaveOptions writes: the settings of the moment.
  OptionsLines CurrentOptionsLines() const;
  // The full path of a user file (UserFolder.h) with this game's raw-file signature into out
  // (UTILS_PATH_MAX characters). 0, or ERR_FAILED with out empty; a refused folder is logged.
  i32 MakeUserFilePath(const wchar* fileName, u8 createFolders, const wchar* folderWord, wchar* out);
  // "prefetch.params" of the data folder: debug mode, web links, charset forcing. 0 (also for
  // a file of another version or too short, which only shows the web links), ERR_FAILED when
  // the file cannot be opened, ERR_OUT_OF_MEMORY.
  i32 LoadPrefetchParams();
  // Clears / sets the suspended flag. 0 or ERR_FAILED.
  i32 Resume() override;
  i32 Pause() override;
  // Asks world state 4 to load the strings of the language row, behind a fade; the current row
  // does nothing.
  void ChangeLanguage(u32 languageRow);
  // With an address: kept until the world is released and the main menu asks to quit. With
  // null: opens the kept address (web addresses only) and forgets it.
  void OpenURL(const wchar* address);
  // Code 11 resizes the start level object. 0.
  i32 OnNotify(u32 code, u32 value) override;
  // Stores the typed character for text entry (ignored while a load runs); in debug mode
  // Return or line feed also skips. 0.
  i32 OnChar(u16 character) override;
  // SaveOptions, then the current profile, each tried whatever the other gave. 0, or ERR_FAILED
  // when either failed.
  i32 SaveAll() override;
  // Window title into out (260 characters): string 1 of the game strings, or "MISSING GAME
  // STRING !!!" when the language table lacks it; before the strings exist the default title
  // (second), or the application name. 0.
  // The managed world's change of window and display, then the resize pass.
  i32 ChangeDisplayMode(const wchar* className, const wchar* titlePart, u8 fullscreen, HMENU menu) override;
  i32 BuildTitle(const wchar* first, const wchar* second, wchar* out) override;
  // ---- Pointer routing (SeekwellWorld_Pointer.cpp) ----
  // Events of the first pointer (index 0) in virtual coordinates; every operation answers 0.
  // Nothing is routed while a load runs inside the frame (the busy flag). A press records the
  // layer that owns the pointer (GetPointerLayer) in m_nPointerLayer; the moves, the release
  // and the two-point events that follow go to that layer, so a drag stays where it began.
  // A level opened since the press (a click that changed the level on its press) ends the
  // press: what follows of it goes nowhere, so it cannot click the next level's objects.
  i32 OnPointerDown(f32 x, f32 y, u32 pointer) override;
  i32 OnPointerMove(f32 x, f32 y, u32 pointer) override;
  // A game release goes first to an open message popup or toolbox when the press hit no object;
  // a release in the penalty layer is a misclick.
  i32 OnPointerUp(f32 x, f32 y, u32 pointer) override;
  // Chooses the cursor for what lies under the pointer (the world's pointer position) now: the
  // default cursor, then what the open popup, the open toolbox or the objects under the pointer
  // ask for; only the default while the click-abuse penalty runs. Update runs it every frame,
  // after the frame's events and before the draw that shows the cursor, so that the cursor
  // follows a still pointer too when what lies under it changes (a dialog closes, a door opens,
  // a drag ends, another room comes in).
  void UpdateHoverCursor();
  // The two-point gesture with the points of the first two pointer slots.
  i32 OnTwoPointUp() override;
  i32 OnTwoPointMove() override;
  // Two-point events go to the objects manager only when the game owns the pointer.
  i32 OnTwoPointMove(f32 x1, f32 y1, f32 x2, f32 y2);
  i32 OnTwoPointUp(f32 x, f32 y, u8 flag);
  // The wheel zooms the scene whatever the layer and the world state.
  i32 OnWheel(f32 step) override;
  // The layer that owns the pointer now (the argument is not used): 0 none (a transition covers
  // the screen), 1 the game, 2 the game blocked by the click-abuse penalty, 3 a text popup.
  u32 GetPointerLayer(u32 unused);

  // ---- The construction (SeekwellWorld_Construct.cpp) ----
  // Reads the level construction "%s_construct.raw" into the chapters manager and the objects
  // manager (both must exist): header, identifier words, chapters, object table, every
  // object's element file, the name index. 0; ERR_FAILED, or ERR_INVALID_DATA for a construction
  // of another version; the reason is left in m_nLastError and m_szLastError.
  i32 LoadRelease();
  // The construction after its raw-file header: version, identifier words, chapters and the
  // object table (every object created, none loaded). 0; ERR_INVALID_DATA for another version;
  // ERR_FAILED for a short read or refused data (then with the construction's error text).
  i32 ReadConstruction(CUtilsStream* stream);

  // ---- Slots of this world ----
  // The resource-mode word, application key, name and data root, the raw data folder
  // "_raw.full.Win32/", the window-size capping and the cursor left free.
  virtual void SetupApplication(const wchar* appName, const wchar* dataPath, u32 reserved1, u32 reserved2);
  // The bulk load, run by world state 5 with the busy flag set: the remaining managers in
  // their fixed order with a progress frame after each step, the construction, then the main
  // script's "main". Leaves world state 0 unless the script asked for more. 0 or ERR_FAILED.
  virtual i32 LoadWorld();
  // LoadWorld's parts, in order: the managers, the overlays, the release with its profiles.
  i32 LoadWorldManagers();
  i32 LoadWorldOverlays();
  i32 LoadWorldRelease();
  void LoadWorldStep(const wchar* name);
  i32 LoadWorldFailed(i32 code);
  // The particle system's set-up of LoadWorld: text drawing, the enabled kinds 0x3E, the atlas
  // and the textures with the "BLEND_ONE_ON_*" keys of section "PARTICULES".
  i32 LoadParticules();
  // The touch feedback's set-up of LoadWorld: its "TOUCH_SCREEN" settings handed to its Load.
  // Load's answer.
  i32 LoadTouchScreen();
  // Runs before the managers are released; nothing to do. 0.
  virtual i32 OnPreRelease() { return 0; }

  // ---- World state (SeekwellWorld.cpp) ----
  // Stores the state and starts the transition (TransitionType) with its argument; the
  // transition's answer (0 without a transitions manager). The new state acts when the
  // transition lets it.
  i32 SetWorldState(u32 state, u32 transition, u32 argument);
  // Starts a transition (TransitionType) over the next frames; reuse fades the frame captured
  // earlier again. Nothing without a transitions manager.
  void StartTransition(u32 type, u8 reuse = 0);
  // Whether a transition covers the screen (none without a transitions manager).
  virtual bool IsTransitionIdle() const;
  bool IsTransitionTwoPhase() const;
  bool IsTransitionFirstPhase() const;
  // Skips what the world is waiting for (debug keys, Return in debug mode).
  void Skip();

  // ---- Profiles (SeekwellWorld_Profile.cpp) ----
  // Creates the profile manager with its slot count and the current slot from the options,
  // before the construction's objects load: the main menu makes one row per slot. 0, ERR_FAILED
  // or ERR_OUT_OF_MEMORY.
  i32 CreateProfileManager();
  // Hands the profile manager the managers whose state a saved game holds and reads every
  // slot's header, once the construction is read. 0, ERR_FAILED or ERR_OUT_OF_MEMORY.
  i32 LoadProfiles();
  // Saves the current profile when there is one. A failure is logged and answered; the game
  // goes on (the profile stays changed, so the next save tries again). 0 or ERR_FAILED.
  i32 SaveCurrentProfile();
  void SaveANewGame();
  // A failed save is told to the player once: its reason waits for a game frame, unless the
  // player was told of the same reason since the last save that succeeded (a full disk fails
  // the save at every level change).
  void NoteSaveFailure();
  // In a game frame, once no popup of the scene is open: the failed save waiting to be told
  // opens as a message popup of the current level, "save_failed" followed by the reason. Without
  // a game level or a loaded popups interface (the title screen) the log line is all there is.
  void TellSaveFailure();
  // A game whose start level is not the main menu has no play button: once the main script has
  // asked for its first level, the current profile's game starts, or resumes where it was
  // saved, as that button would start it.
  void PlayWithoutMenu();

  // ---- Load helpers (SeekwellWorld_Load.cpp) ----
  // The strings of a language row (17 keeps the current row), the charset pages it needs, and
  // the window title refreshed. 0 or ERR_FAILED.
  i32 LoadLanguageStrings(u32 languageRow);
  // Looks for the partner parameters of the platform; nothing is read from them. Always 0.
  i32 OnLoadPartners();
  // Loading progress: the bar's range (a new series of steps), one step with a whole frame of
  // the loading screen when the pace allows it (m_loadingPace; always for the last step of a
  // load), a reset (one frame drawn when drawFrame is set).
  void SetLoadingRange(u32 step, u32 total);
  void StepLoading(bool lastStep = false);
  void ResetLoadingBar(bool drawFrame);

  // Appends an element to the resize registry; null does nothing. 0, or ERR_OUT_OF_MEMORY
  // (also the world's last error) with the registry unchanged.
  i32 RegisterElement(CWorldElement* element);

  // Screen fitting (SeekwellWorld_Load.cpp): true when the screen is not larger than the
  // design in either axis (the fit applies); the fit, reduced and interface transforms.
  bool FitVirtualResolution(u16 width, u16 height, f32 diagonal);
  void UpdateScreenTransforms();
  // After a change of resolution: the fit again, the view's projection, then Resize of every
  // registered element and every game object. 0, or ERR_FAILED at the first failing Resize.
  i32 OnResolutionChanged();

  // ---- CGameServices ----
  bool IsObjectScriptActive(u32 objectIndex) override;
  i32 KillTimer(u32 objectIndex, u32 callRecord) override;
  i32 OnCommandCompleted(u32 objectIndex, const CommandHandle& handle, u32 subKind, u32 arg1, u32 arg2) override;
  i32 FindObjectByName(const char* name) override;
  i32 PostObjectMessage(u32 objectIndex, const char* message, u32 wParam, u32 lParam) override;
  i32 RequestLevelChange(u32 objectIndex, u32 chapter, u8 resume) override;
  i32 GetRequestedLevel() override;
  u32 GetChapterCount() override;
  // The objects manager's share of the services (SeekwellWorld_Construct.cpp).
  u32 GetCurrentChapter() override;
  bool IsCurrentLevel(u32 objectIndex) override;
  void OnObjectLoaded(CObjectsBase* object) override;
  void OnObjectReleased(CObjectsBase* object) override;
  void SetWorldState(u32 state) override;
  // The current profile's game ends and the game goes back to its start level
  // (SeekwellWorld_Profile.cpp). 0 or ERR_FAILED (no objects manager or no profile).
  i32 OnGameOver() override;

  CSharedInfosEx* SharedEx() const;

  // The state of the managers that decide the pointer routing, and what a release in the
  // penalty layer costs (SeekwellWorld_Pointer.cpp). Each gives "none" while its manager is
  // absent; virtual so that the routing can be tried against any state.
  virtual bool IsTextPopupOpen() const;
  virtual bool IsMessagePopupOpen() const;
  virtual bool IsToolboxOpen() const;
  virtual bool IsAbuseActive() const;
  virtual void OnPenaltyRelease();
  // Ends a press made before the last level opened: its layer becomes "none".
  void DropPressOfALevelLeft();
  // The save of a level change (state 6), which keeps the change when it is a door of the game
  // (to a level, or to a chapter), so that the game resumed from it goes through it again.
  void SaveAtTheDoor(const CObjectsBase* requested, i32 chapter);
  // The camera pass's lock value: 1 (at rest) without a focus object or while a message popup
  // or the toolbox is open, else the focus object's mouse mode (0 "free" lets the wheel zoom
  // and drags pan).
  u8 CameraLock() const;

  // ---- Members, in the world's order (each owns its object) ----
  u32 m_nWorldState = WORLD_STATE_IDLE;
  u32 m_nPointerLayer = 0;
  u32 m_nPressOpenings = 0;  // the objects manager's level openings at the press
  CProfileManager* m_pProfileManager = nullptr;    // built by LoadWorld after the construction
  CExtraTextManager* m_pExtraTextManager = nullptr;  // built by LoadWorld
  CObjectiveManager* m_pObjectiveManager = nullptr;
  CWorldElement* m_pPopupManager = nullptr;
  CToolboxManager* m_pToolboxManager = nullptr;  // the toolbox window; built by LoadWorld
  CObjectsManager* m_pObjectsManager = nullptr;
  CScriptManager* m_pScriptManager = nullptr;
  CCommandManager* m_pCommandManager = nullptr;
  CPositionManager* m_pPositionManager = nullptr;  // moves; built by LoadWorld
  CRotationManager* m_pRotationManager = nullptr;  // rotation handles; built by LoadWorld
  CScalingManager* m_pScalingManager = nullptr;    // item scalings; built by LoadWorld
  CFadeManager* m_pFadeManager = nullptr;          // item fades; built by LoadWorld
  CShaderManager* m_pShaderManager = nullptr;      // the full-screen shader effects
  CDragDropManager* m_pDragDropManager = nullptr;  // drop rules; built by LoadWorld
  CChaptersManager* m_pChaptersManager = nullptr;
  CTimerManager* m_pTimerManager = nullptr;        // script timers; built by LoadWorld
  CSurroundManager* m_pSurroundManager = nullptr;  // every short sound; built by LoadWorld
  CWorldElement* m_pTutoManager = nullptr;
  CSplashscreens* m_pSplashscreens = nullptr;      // splash screens and full-screen pictures; built by Load
  CTransitions* m_pTransitions = nullptr;          // the screen transitions
  CParticules* m_pParticules = nullptr;            // built by LoadWorld
  CFlashlight* m_pFlashlight = nullptr;            // built by LoadWorld
  CLoading* m_pLoading = nullptr;                  // loading screen; built by Load
  CBorders* m_pBorders = nullptr;                  // bars beside the design screen; built by LoadWorld
  CAbuse* m_pAbuse = nullptr;                      // click-abuse penalty; built by LoadWorld
  CTouchScreen* m_pTouchScreen = nullptr;          // touch feedback; built by LoadWorld
  CCursors* m_pCursors = nullptr;                  // the game's cursor; built by LoadWorld
  CProgressBar* m_pProgressBar = nullptr;          // loading progress; built by Load
  CLoadingPace m_loadingPace;                      // which load steps draw a frame
  CWorldElement* m_pObstruction = nullptr;
  CGroups* m_pGroups = nullptr;                    // item groups; built by LoadWorld
  CLabels* m_pLabels = nullptr;                    // label groups; built by LoadWorld
  CWorldElement** m_apManagers = nullptr;          // resize registry, not owning
  u32 m_nManagers = 0;
  u32 m_nPendingLanguage = WORLD_NO_LANGUAGE;
  // The option lines the options file holds (as read by LoadOptions or last written); none
  // before LoadOptions, so nothing is written before the player's options were read.
  std::optional<OptionsLines> m_storedOptions;
  // The options file found at the start was refused (ReadOptionsFile): it is moved aside before
  // the first write instead of being written over.
  bool m_bOptionsRefused = false;

 private:
  // The step of the current world state. 0 or ERR_FAILED.
  i32 UpdateWorldState();
  i32 UpdateLanguageChange();
  i32 UpdateLevelChange();
  i32 UpdateEnterLevel();
  void DrawWorldState();
  void DrawSplashscreens();
  // Asks the object under the pointer (or the open popup or toolbox) for the cursor.
  void RecheckHover(f32 x, f32 y);
  void DrawDebugOverlay();
  // The extra text of the construction's extra-text object (the hint interface), centred at the
  // top of the screen; nothing while that object names no extra text.
  void DrawDebugExtraText();
  // Load steps (SeekwellWorld_Load.cpp).
  void ReadFontSettings();
  i32 LoadFonts();
  i32 LoadStringsManager();
  // The objects manager and chapters (SeekwellWorld.cpp): creation, construction, models
  // kept loaded, frame passes, level requests and release. Each does nothing without its
  // manager; those answering a result give 0 or negative.
  i32 CreateObjectsManager();
  i32 CreateChaptersManager();
  i32 LoadConstructionFile();
  i32 AutoLoadModels();
  void UpdateObjects();
  void DrawObjects();
  void SkipCurrentLevel();
  i32 ReturnToStartLevel();
  void ResizeStartLevel();
  void ReleaseObjectsManager();
  void ReleaseChaptersManager();
  // Advances the frame timer so the time spent loading is not one long frame.
  void SkipLoadTime();

  u32 m_nAssetQualityRow = 1;
  // Set once per level change: some object the requested level needs has no model loaded.
  u8 m_bNeedsLoad = 1;
  // The level being entered restarts the profile's game after an entry that failed.
  u8 m_bRestartingGame = 0;
  // The last frame drawn showed the loading screen (a load's frame, a loading state).
  u8 m_bLoadingShown = 0;
  // The reason of the failed save still to be told (empty: none), and of the one last told;
  // a save that succeeds clears both.
  std::string m_sSaveFailureToTell;
  std::string m_sSaveFailureTold;
};
