// CExtraTextManager: the names of the game's extra texts, the strings of the string table that
// belong to no item of an object (popup texts, narrator lines, tutorial, hint and objective
// texts), and the sprite of four buttons that the texts drawn on items show beside their lines.
//
// The names come from "groups/_popups_groups.raw"; the position of a name in that file is the
// extra text's number, and the string-table index of text number n is n + m_nExtraTextBase:
// the table holds the item texts first (element ids 0 up to the highest of any object) and the
// extra texts after them. Callers turn a name into a number with FindText.
//
// The world creates and loads it early in LoadWorld (the sprite) and calls LoadExtraTexts once
// the level construction has been read; it lives until the world is released.
#pragma once

#include "Orvane3D_ToolBox/WorldElement.h"
#include "OrvaneUtils/Types.h"

class C3DObject;
class CUtilsStream;

// Version words of the popup groups file: the raw-file header's and the body's.
constexpr u16 POPUPS_GROUPS_VERSION = 20;
// Longest extra-text name the file may hold (the length of the game's narrow name buffer).
constexpr u32 EXTRA_TEXT_NAME_MAX = 4096;
// The button sprite's entries: 0 next arrow, 1 previous arrow, 2 previous page, 3 next page.
constexpr u32 EXTRA_TEXT_BUTTON_COUNT = 4;
// LoadExtraTexts before the level construction was read.
constexpr i32 EXTRA_TEXTS_NOT_READY = static_cast<i32>(0x80000004u);

// One name of the popup groups file.
struct ExtraTextRecord {
  u32 m_nValue;    // read and kept; nothing uses it
  char* m_szName;  // owned, zero-terminated (empty for a name of length 0)
};

class CExtraTextManager;
// The world's extra text manager, or null (no game world, or before LoadWorld made it).
CExtraTextManager* WorldExtraTextManager(CSharedInfos* sharedInfos);
// The string-table index of extra text 0 for an item's text: the manager's base once its texts are
// loaded, else 0.
u32 ItemTextBase(const CExtraTextManager* texts);

class CExtraTextManager : public CWorldElement {
 public:
  explicit CExtraTextManager(CSharedInfos* sharedInfos);
  ~CExtraTextManager() override;

  // The button size ("EXTRA_TEXT" "EXTRA_TEXT_BUTTONS_SIZE_WIDTH" / "_HEIGHT", 64 each) and the
  // button sprite with its texture ("EXTRA_TEXT_TEXTURE_FILE_NAME", "extra_text_buttons.png").
  // ERR_FAILED when the sprite or its texture cannot be made.
  i32 Load() override;
  // The sprite back to the engine, every name freed. 0.
  i32 Release() override;
  i32 OnPointerDown(f32, f32, u8) override { return ERR_FAILED; }
  i32 OnPointerMove(f32, f32, u8) override { return ERR_FAILED; }
  i32 OnPointerUp(f32, f32, u8) override { return ERR_FAILED; }

  // Computes the base index from the objects' element ids and reads the popup groups file.
  // A missing file, or one whose raw header does not match, is logged and leaves no names (0).
  // EXTRA_TEXTS_NOT_READY (also the world's last error) while the objects manager holds no
  // objects; the codes of ReadExtraTexts.
  virtual i32 LoadExtraTexts();
  // Draws button `entry` of the sprite at position (x, y, z) with that alpha; flag keeps the
  // sprite's render flag 0x400 set for the draw.
  virtual void DrawButton(u32 entry, const f32* position, u32 alpha, bool flag);
  // The number of the first name equal to `name` (byte for byte), or -1.
  virtual i32 FindText(const char* name);

  // Reads the body of a popup groups file, from just after its raw-file header: u32 20, u32
  // count, count x {u32 length, length name bytes, u32 value}. The whole body is checked before
  // the names replace the manager's: ERR_FAILED for another version word (with the
  // "Invalid construction" text in the world's error text) or a short body, ERR_INVALID_DATA for
  // a name over EXTRA_TEXT_NAME_MAX bytes or bytes left after the last record,
  // ERR_OUT_OF_MEMORY (also the world's last error). Sets m_bExtraTextsLoaded on success.
  i32 ReadExtraTexts(CUtilsStream* stream);
  // The string-table index of extra text `number`.
  u32 GetStringIndex(u32 number) const { return m_nExtraTextBase + number; }

  u8 m_bExtraTextsLoaded = 0;
  ExtraTextRecord* m_pExtraTexts = nullptr;  // m_nExtraTextCount records, file order
  u32 m_nExtraTextCount = 0;
  u32 m_nExtraTextBase = 0xFFFFFFFF;  // until LoadExtraTexts has run
  C3DObject* m_pButtons = nullptr;
  f32 m_fButtonWidth = 64.0f;
  f32 m_fButtonHeight = 64.0f;

 private:
  void FreeExtraTexts();
  i32 BuildButtons();
};
