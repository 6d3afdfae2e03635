// CSharedInfosEx: the game's extension of the world data, allocated zeroed by the game world's
// constructor (which also sets the few non-zero defaults) and reached through
// CSharedInfos::m_pSharedInfosEx. Plain data: the screen-fit results, the font settings of
// every use, the options, prefetch and debug flags, the web addresses, the raw data folder name
// and the per-frame busy and exit flags. Only the game world allocates and frees it.
#pragma once

#include "Orvane3D/Random.h"
#include "OrvaneUtils/Types.h"

class CCommandManager;
class CGameServices;
class CScriptManager;

// Texts of the block hold at most this many characters with their terminator.
constexpr u32 SHARED_EX_TEXT_MAX = 260;

// One text use of the game: its font size in design pixels (already multiplied by
// "GLOBAL_TEXT_RATIO") and its colour packed as (A << 24) | (R << 16) | (G << 8) | B.
struct FontSize {
  f32 fWidth;
  f32 fHeight;
};

struct FontSettings {
  FontSize infosSize;
  u32 nInfosColor;
  FontSize menuCreditsSize;
  FontSize toolbarSize;
  u32 nToolbarColor;
  u32 nToolbarDroppableColor;
  FontSize inventorySize;
  u32 nInventoryColor;
  FontSize monitorSize;
  FontSize popupSize;
  f32 fPopupTextSizeBorder;  // text width as a fraction of the screen width; not scaled
  u32 nPopupColor;
  FontSize narratorSize;
  u32 nNarratorColor;
  FontSize messageSize;
  u32 nMessageColor;
  FontSize tutoSize;
  u32 nTutoColor;
  // The extra font's size and colour (the numbers shown on items) and the menu font's size
  // and colour (the main menu's lists and the credits; the size also for the debug display's
  // extra text).
  FontSize extraSize;
  u32 nExtraColor;
  FontSize menuSize;
  u32 nMenuColor;
};

// The storm cycle every storm effect of the game follows (lightning with thunder): phase 0 calm,
// 1 rise, 2 flashes, 3 fade.
struct StormCycle {
  u32 nPhase;
  f32 fPosition;
  f32 fPeriod;  // seconds of calm at speed 1
  i32 nSound;   // the thunder in the surround manager's table, -1 none
  f32 fSpeed;
  u32 nFlashTarget;
  u32 nFlashCounter;
  f32 fFlashLevel;
};

// The pulse cycle every pulsing effect of the game follows: phase 0 rest, 1 rise, 2 hold, 3 fall.
struct PulseCycle {
  u32 nPhase;
  f32 fLevel;
  f32 fPosition;
};

inline void ResetEffectCycles(StormCycle* storm, PulseCycle* pulse) {
  *storm = StormCycle{0, 0.0f, 10.0f, -1, 1.0f, 1, 0, 0.0f};
  *pulse = PulseCycle{0, 0.0f, 0.0f};
}

struct CSharedInfosEx {
  // A load runs inside the frame (world states 5 to 7): nested frames update and draw only
  // the progress bar, and characters, pointer input, music, touch feedback and cursors rest.
  u8 m_bBusy;
  // Set by the main menu's quit confirmation: the next Update ends the main loop.
  u8 m_bExitRequested;
  u8 m_bShowWebLinks;
  u8 m_bDebugMode;
  u8 m_bDebugNoSave;
  // Vertical position of the next debug text line; cleared by every Update.
  f32 m_fDebugLineY;
  u8 m_bDebugExtraText;  // F3 toggle
  u8 m_bDebugLevelName;  // F2 toggle
  u32 m_nConstructionId;
  // The raw data folder inside the packer ("_raw.full.Win32/"): script and object file names
  // are built on it.
  wchar m_szRawFolder[SHARED_EX_TEXT_MAX];
  u32 m_nRawSignatureLength;
  char m_szRawSignature[SHARED_EX_TEXT_MAX];
  wchar m_szWebSiteUrl[SHARED_EX_TEXT_MAX];
  // The design size of the virtual screen, the reference of every screen fit.
  f32 m_fDefaultAppWidth, m_fDefaultAppHeight;
  f32 m_rcSafeArea[4];
  f32 m_rcVisible[4];        // {left, top, right, bottom} of the design space
  f32 m_xfFit[4];            // {x offset, y offset, x scale, y scale}
  f32 m_xfFitReduced[4];     // the same for small screens
  f32 m_fMinizSpecialRatio;
  f32 m_fDiagonalInchRef;
  f32 m_vOverflow[2];
  f32 m_fScaleX, m_fScaleY;
  f32 m_fTextScaleBase;
  f32 m_fTextScale;  // multiplies every font size and many interface sizes
  u8 m_nScreenTextureShift;
  u32 m_nAssetQuality;  // 0 none, 1 ".HD", 2 ".MD", 3 ".SD"
  f32 m_vUiScale[3];
  u32 m_nConstructValue;
  f32 m_fSpecialTextRatio;
  u8 m_bSmallScreen;
  f32 m_mSceneView[16];
  f32 m_mScreenView[16];
  f32 m_mUiScale[16];
  FontSettings m_fonts;
  void* m_pHighlightObject;
  i32 m_nHighlightElement;
  i32 m_nHighlightElement2;
  u32 m_nProfileIndex;
  u32 m_nCountryIndex;  // language row 0..16; 17 = no language chosen
  f32 m_fMusicsVolume;
  f32 m_fSoundsVolume;
  u16 m_nBrightness;
  u8 m_bFacebookEnabled;
  wchar m_szFacebookUrl[SHARED_EX_TEXT_MAX];
  u8 m_bTwitterEnabled;
  wchar m_szTwitterUrl[SHARED_EX_TEXT_MAX];
  wchar m_szPendingUrl[SHARED_EX_TEXT_MAX];

  // ---- Kept by the game beyond the fields above ----
  // The world's command manager, reached by the command lists and the script manager.
  CCommandManager* m_pCommandManager;
  // The parts of the world that the script and command managers call (objects, chapters,
  // timers, world state); the game world installs itself before the script manager loads.
  CGameServices* m_pGameServices;
  // The world's script manager, through which game objects create and release their script
  // holders; null until the world builds it.
  CScriptManager* m_pScriptManager;
  // The two animation cycles the screen effects of every object share, one of each per world;
  // the effect managers that hold such effects advance them.
  StormCycle m_stormCycle;
  PulseCycle m_pulseCycle;
  // The screen effects' random source, apart from the world's and saved with the game, so
  // that a resumed game's flickers and storms draw what they would have drawn.
  RandomSource m_effectRandom;
};

// The defaults the game world's constructor gives the zeroed block.
inline void SetSharedInfosExDefaults(CSharedInfosEx* ex) {
  ex->m_nCountryIndex = 17;
  ex->m_fMusicsVolume = 1.0f;
  ex->m_fSoundsVolume = 1.0f;
  ex->m_nBrightness = 65535;
  ex->m_vUiScale[0] = ex->m_vUiScale[1] = ex->m_vUiScale[2] = 1.0f;
  ex->m_nHighlightElement = -1;
  ex->m_nHighlightElement2 = -1;
  ResetEffectCycles(&ex->m_stormCycle, &ex->m_pulseCycle);
  RandomSourceSeed(&ex->m_effectRandom, 5489);
}
