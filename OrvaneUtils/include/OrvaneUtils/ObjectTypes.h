// The object-type table: the 24 kinds of game object (interfaces and levels) with their
// category, display name, parameter section, type id and per-type switches. The object
// factory creates objects by type id, each object finds its row by type id when it loads, and
// the objects manager reads the switches. Constant data; rows are found by id, never by position.
#pragma once

#include "OrvaneUtils/Types.h"

// Interface type ids carry this bit (257 to 268), level type ids the other (513 to 525).
constexpr u32 OBJECT_TYPE_INTERFACE = 0x100;
constexpr u32 OBJECT_TYPE_LEVEL = 0x200;
// The main menu: where the player chooses a profile and starts its game.
constexpr u32 OBJECT_TYPE_MAIN_MENU = 257;

struct CObjectTypeInfo {
  // Fills one row.
  constexpr CObjectTypeInfo(u32 type, const wchar* category, u32 count, u8 autoLoad, u8 noFocusEvents,
                            const wchar* shortName, const wchar* section)
      : m_szCategory(category),
        m_szShortName(shortName),
        m_nCount(count),
        m_bAutoLoad(autoLoad),
        m_bNoFocusEvents(noFocusEvents),
        m_szSection(section),
        m_nType(type) {}

  const wchar* m_szCategory;   // "ITF" for interfaces, "LVL" for levels
  const wchar* m_szShortName;  // padded with blanks to 10 characters
  u32 m_nCount;
  // Loaded and started by the game world's automatic load step, and kept when the objects
  // manager releases level memory.
  u8 m_bAutoLoad;
  // The objects manager sends the object no focus, show or hide script events.
  u8 m_bNoFocusEvents;
  const wchar* m_szSection;  // section of the application parameter set for the type
  u32 m_nType;
};

constexpr u32 OBJECT_TYPE_COUNT = 24;
extern const CObjectTypeInfo g_aObjectTypes[OBJECT_TYPE_COUNT];

// The row of a type id; null for an unknown id (266 and 512 are bases without a row).
const CObjectTypeInfo* FindObjectType(u32 type);
