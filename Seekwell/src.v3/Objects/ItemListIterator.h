// Item lists and object lists: the one string argument with which almost every script function
// of a game object names what it acts on. A list is comma-separated; the spaces right after a
// comma are skipped, every other character (spaces before a comma too) belongs to the token.
//
// Item tokens:
//   "*" (alone, or followed by ',' or ' ')  every item of the default object, in element order;
//                                           the tokens after it are never visited
//   "@GP@group"                             the members of a group whose skip flag is clear
//   "@OBJnnn@item"                          the item of the nnn-th object (counted from 1)
//   "@object@item"                          the item of the named object (the item name runs to
//                                           the end of the token, further '@' included)
//   "item"                                  an item of the default object
// A token may start with '*', which is taken off and sets the prefix index to 1.
// Object tokens are object names, with the same '*' prefix.
//
// The cursors never write into the list text: a script's string constant stays whole however
// a walk ends (a consumer may stop at any item). Unknown names, groups and objects, empty tokens
// and malformed references are skipped; a list with no known entry ends at once.
// The cursors allocate nothing; lookups are halving searches over sorted name indices.
//
// Typical walk:
//   ItemListIterator it;
//   for (ItemListBegin(&it, m_pSharedInfos, items, m_nIndex); !it.m_bEnd; ItemListNext(&it)) {
//     ... it.m_nObject, it.m_nElement, it.m_nPrefix ...
//   }
#pragma once

#include "OrvaneUtils/SharedInfos.h"
#include "OrvaneUtils/Types.h"

class CObjectsManager;

// One token of a list: a view into the list text (not terminated).
struct ListToken {
  const char* m_pText = nullptr;
  u32 m_nLength = 0;
};

// Orders a name given as length bytes (no terminator needed) against a terminated name, byte for
// byte as unsigned values: <0, 0 or >0.
i32 CompareNameBytes(const char* token, u32 length, const char* name);

// Whether the token is exactly that word (byte for byte, case included).
bool ListTokenIs(const ListToken& token, const char* word);

// The tokenizer the lists and the other comma-separated arguments (restrictions, options, drop
// commands) share. Reads the next non-empty token from *cursor (null or at the end of the text:
// none) into *token and moves *cursor past it and its comma and the spaces after that comma.
// true when a token was read.
bool ItemListNextToken(const char** cursor, ListToken* token);

// A member of an item group: an item of any object; members with m_bSkip set are not listed.
struct GroupMember {
  u8 m_bSkip;
  void* m_pExtra;
  u32 m_nObject;
  u32 m_nElement;
};

// What the lists need of the world's item groups.
class CItemListGroups {
 public:
  virtual ~CItemListGroups() = default;
  // The group of that name (length bytes, not terminated), or -1.
  virtual i32 FindGroup(const char* name, u32 length) const = 0;
  virtual u32 GetMemberCount(i32 group) const = 0;
  // Member i of the group, or null outside it.
  virtual const GroupMember* GetMember(i32 group, u32 member) const = 0;
};

struct ObjectListIterator {
  const char* m_pToken = nullptr;  // the unread rest of the list
  u32 m_nCaller = 0;               // the calling object (carried, not used for lookups)
  u8 m_bEnd = 1;
  i32 m_nObject = -1;   // the object found
  u32 m_nPrefix = 0;    // 1 when its token began with '*'
  CObjectsManager* m_pObjects = nullptr;
};

struct ItemListIterator {
  const char* m_pToken = nullptr;  // the unread rest of the list (in "all items", on the '*')
  u32 m_nDefaultObject = 0;        // the calling object
  i32 m_nGroupCursor = -1;         // next member of m_nGroup to look at
  u8 m_bEnd = 1;
  i32 m_nGroup = -1;    // the group being walked, -1 none
  i32 m_nObject = -1;   // the item found: its object index
  i32 m_nElement = -1;  // and its element index in that object
  u32 m_nPrefix = 0;    // 1 when its token began with '*'
  u8 m_bAllItems = 0;   // walking every item of the default object
  CObjectsManager* m_pObjects = nullptr;
  const CItemListGroups* m_pGroups = nullptr;
};

// Positions on the first object of the list (objects of the objects manager; null: none).
void ObjectListBegin(ObjectListIterator* it, CObjectsManager* objects, const char* text, u32 caller);
// The same with the world's objects manager (none outside a game world).
void ObjectListBegin(ObjectListIterator* it, CSharedInfos* sharedInfos, const char* text, u32 caller);
// Moves to the next object; sets m_bEnd after the last.
void ObjectListNext(ObjectListIterator* it);

// Positions on the first item of the list; defaultObject is the calling object.
void ItemListBegin(ItemListIterator* it, CObjectsManager* objects, const CItemListGroups* groups, const char* text,
                   u32 defaultObject);
// The same with the world's objects manager and item groups.
void ItemListBegin(ItemListIterator* it, CSharedInfos* sharedInfos, const char* text, u32 defaultObject);
// Moves to the next item; sets m_bEnd after the last.
void ItemListNext(ItemListIterator* it);
