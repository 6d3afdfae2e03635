/*
 * Walks comma-separated lists of object or item names, one entry per step, without copying or
 * changing the text. A Begin function stores the list and seeks the first entry, and the matching
 * Next function seeks on until m_bEnd is set. Both kinds of list cut their tokens with
 * ItemListNextToken; an item token is then resolved as a group, a numbered object, a named object
 * or a plain name in the default object. Inside a group or a "*" entry, ItemListNext steps through
 * the members before it returns to the text. The iterator points into the caller's text, which
 * must outlive the walk.
 */
#include "Objects/ItemListIterator.h"

#include <cstring>

#include "Objects/ItemFunctionSupport.h"
#include "Objects/ObjectsBase.h"
#include "Managers/Groups.h"
#include "Objects/ObjectsManager.h"
#include "World/SeekwellWorld.h"

// The token has no terminator of its own, hence the length. Bytes compare as unsigned, and the
// result is -1, 0 or 1. Token "door" against name "doors" matches four bytes, then finds the name
// going on and gives -1; a match needs both to end together.
i32 CompareNameBytes(const char* token, u32 length, const char* name) {
  for (u32 i = 0; i < length; ++i) {
    const u8 a = static_cast<u8>(token[i]);
    const u8 b = static_cast<u8>(name[i]);
    if (a != b) return a < b ? -1 : 1;  // a name's terminator sorts before any byte of the token
  }
  return name[length] == 0 ? 0 : -1;
}

bool ListTokenIs(const ListToken& token, const char* word) {
  return token.m_pText && word && CompareNameBytes(token.m_pText, token.m_nLength, word) == 0;
}

// Gives the next non-empty token and moves the cursor past its comma and the spaces that follow.
// Spaces elsewhere stay in the token: "door ,  key" gives "door " with its space, then "key". A
// null text counts as an empty list.
bool ItemListNextToken(const char** cursor, ListToken* token) {
  const char* text = *cursor;
  while (text && *text) {
    const char* comma = std::strchr(text, ',');
    const char* end = comma ? comma : text + std::strlen(text);
    token->m_pText = text;
    token->m_nLength = static_cast<u32>(end - text);
    if (comma) {
      text = comma + 1;
      while (*text == ' ') ++text;
    } else {
      text = end;
    }
    *cursor = text;
    // Two commas in a row or a trailing comma name nothing.
    if (token->m_nLength > 0) return true;
  }
  *cursor = text;
  // The cursor now rests on the terminator or is null, so a further call answers false again.
  return false;
}

// Takes a leading '*' off the token; the prefix index it gives (0 or 1).
static u32 TakePrefix(ListToken* token) {
  if (token->m_nLength > 0 && token->m_pText[0] == '*') {
    ++token->m_pText;
    --token->m_nLength;
    return 1;
  }
  return 0;
}

static bool TokenStartsWith(const ListToken& token, const char* head) {
  const u32 length = static_cast<u32>(std::strlen(head));
  return token.m_nLength >= length && std::memcmp(token.m_pText, head, length) == 0;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- Object lists ----

static void SeekObject(ObjectListIterator* it) {
  it->m_bEnd = 0;
  it->m_nObject = -1;
  it->m_nPrefix = 0;
  ListToken token;
  while (ItemListNextToken(&it->m_pToken, &token)) {
    const u32 prefix = TakePrefix(&token);
    // Unknown names give -1 and are passed over. Without an objects manager that holds for every
    // token, and the list simply ends.
    const i32 object = it->m_pObjects ? it->m_pObjects->FindObjectByName(token.m_pText, token.m_nLength) : -1;
    if (object >= 0) {
      it->m_nObject = object;
      it->m_nPrefix = prefix;
      return;
    }
  }
  it->m_bEnd = 1;
}

void ObjectListBegin(ObjectListIterator* it, CObjectsManager* objects, const char* text, u32 caller) {
  it->m_pToken = text;
  it->m_nCaller = caller;
  it->m_pObjects = objects;
  SeekObject(it);
}

void ObjectListBegin(ObjectListIterator* it, CSharedInfos* sharedInfos, const char* text, u32 caller) {
  ObjectListBegin(it, WorldObjectsManager(sharedInfos), text, caller);
}

void ObjectListNext(ObjectListIterator* it) {
  if (!it->m_bEnd) SeekObject(it);
}

// ---- Item lists ----

// The next listed member of the iterator's group from its cursor on; false when the group has
// no more (the iterator then leaves the group).
static bool NextMember(ItemListIterator* it) {
  const CItemListGroups* groups = it->m_pGroups;
  if (!groups || it->m_nGroup < 0) return false;
  const u32 count = groups->GetMemberCount(it->m_nGroup);
  while (it->m_nGroupCursor >= 0 && static_cast<u32>(it->m_nGroupCursor) < count) {
    // The cursor moves on before the member is checked, so a skipped member is not met again and
    // the next call resumes after the one returned.
    const GroupMember* member = groups->GetMember(it->m_nGroup, static_cast<u32>(it->m_nGroupCursor++));
    if (!member || member->m_bSkip) continue;
    // A member naming no item of the table would send the consumer outside an array.
    CObjectsBase* object = it->m_pObjects->GetObject(member->m_nObject);
    if (!object || member->m_nElement >= object->m_nElementCount) continue;
    it->m_nObject = static_cast<i32>(member->m_nObject);
    it->m_nElement = static_cast<i32>(member->m_nElement);
    return true;
  }
  it->m_nGroup = -1;
  it->m_nGroupCursor = -1;
  return false;
}

// The item of the object at that index with that name; false when either is absent.
static bool TakeItem(ItemListIterator* it, i32 objectIndex, const char* name, u32 length) {
  // A failed object search arrives here as a negative index, so it is tested before the cast. The
  // iterator is written only when both the object and the item are found.
  CObjectsBase* object = objectIndex >= 0 ? it->m_pObjects->GetObject(static_cast<u32>(objectIndex)) : nullptr;
  const i32 element = object ? object->FindItemByName(name, length) : -1;
  if (element < 0) return false;
  it->m_nObject = objectIndex;
  it->m_nElement = element;
  return true;
}

// Whether the token names an item (or starts a group with a listed member); *stop is set for an
// empty group, which ends the whole list.
static bool ResolveItem(ItemListIterator* it, const ListToken& token, bool* stop) {
  const char* text = token.m_pText;
  const u32 length = token.m_nLength;
  if (TokenStartsWith(token, "@GP@")) {
    if (!it->m_pGroups) return false;
    const i32 group = it->m_pGroups->FindGroup(text + 4, length - 4);
    if (group < 0) return false;
    if (it->m_pGroups->GetMemberCount(group) == 0) {
      *stop = true;
      return false;
    }
    it->m_nGroup = group;
    it->m_nGroupCursor = 0;
    // A group that has members but no usable one gives false without setting stop, so the list
    // goes on with its next token, unlike after an empty group.
    return NextMember(it);
  }
  // The length test comes first so that the digits and the closing '@' lie inside the token.
  // "@OBJ012@key" means object index 11 and item "key". "@OBJ12@key" has too few digits and falls
  // through to the next form, as an object named "OBJ12".
  if (TokenStartsWith(token, "@OBJ") && length >= 8 && IsDigit(text[4]) && IsDigit(text[5]) && IsDigit(text[6]) &&
      text[7] == '@') {
    // The number counts objects from 1: 000 names none.
    const i32 index = (text[4] - '0') * 100 + (text[5] - '0') * 10 + (text[6] - '0') - 1;
    if (index < 0 || static_cast<u32>(index) >= it->m_pObjects->m_nObjectCount) return false;
    return TakeItem(it, index, text + 8, length - 8);
  }
  if (text[0] == '@') {
    // For "@hall@lamp" the second '@' is at offset 5, so nameLength is 4 and the item name starts
    // at 6. A token without a second '@' names nothing.
    const char* second = static_cast<const char*>(std::memchr(text + 1, '@', length - 1));
    if (!second) return false;
    const u32 nameLength = static_cast<u32>(second - text - 1);
    const i32 object = it->m_pObjects->FindObjectByName(text + 1, nameLength);
    const u32 itemStart = nameLength + 2;
    return TakeItem(it, object, text + itemStart, length - itemStart);
  }
  return TakeItem(it, static_cast<i32>(it->m_nDefaultObject), text, length);
}

static void SeekItem(ItemListIterator* it) {
  it->m_bEnd = 0;
  it->m_bAllItems = 0;
  it->m_nGroupCursor = -1;
  it->m_nGroup = -1;
  it->m_nObject = -1;
  it->m_nElement = -1;
  it->m_nPrefix = 0;
  const char* text = it->m_pToken;
  // Ending here lets the functions below use m_pObjects without a null test.
  if (!it->m_pObjects) {
    it->m_bEnd = 1;
    return;
  }
  // A '*' standing alone means every item of the default object, while "*lamp" is the item "lamp"
  // with prefix 1. The token cursor is not moved and ItemListNext does not return to the text, so
  // in "*,lamp" the walk ends with the object's last item.
  if (text && text[0] == '*' && (text[1] == 0 || text[1] == ',' || text[1] == ' ')) {
    CObjectsBase* object = it->m_pObjects->GetObject(it->m_nDefaultObject);
    it->m_bAllItems = 1;
    it->m_nObject = static_cast<i32>(it->m_nDefaultObject);
    it->m_nElement = 0;
    if (!object || object->m_nElementCount == 0) it->m_bEnd = 1;
    return;
  }
  ListToken token;
  while (ItemListNextToken(&it->m_pToken, &token)) {
    it->m_nGroupCursor = -1;
    it->m_nGroup = -1;
    it->m_nObject = -1;
    it->m_nElement = -1;
    const u32 prefix = TakePrefix(&token);
    // A lone '*' that this loop reaches later, as in ",*", is empty once its prefix is taken and
    // is skipped.
    if (token.m_nLength == 0) continue;
    bool stop = false;
    if (ResolveItem(it, token, &stop)) {
      // Set once per token and left alone by NextMember, so every member of a group written with a
      // leading '*' carries prefix 1.
      it->m_nPrefix = prefix;
      return;
    }
    if (stop) break;
  }
  it->m_nObject = -1;
  it->m_nElement = -1;
  it->m_bEnd = 1;
}

void ItemListBegin(ItemListIterator* it, CObjectsManager* objects, const CItemListGroups* groups, const char* text,
                   u32 defaultObject) {
  it->m_pToken = text;
  it->m_nDefaultObject = defaultObject;
  it->m_pObjects = objects;
  it->m_pGroups = groups;
  SeekItem(it);
}

void ItemListBegin(ItemListIterator* it, CSharedInfos* sharedInfos, const char* text, u32 defaultObject) {
  CSeekwellWorld* world = sharedInfos ? dynamic_cast<CSeekwellWorld*>(sharedInfos->m_pWorld) : nullptr;
  ItemListBegin(it, WorldObjectsManager(sharedInfos), world ? world->m_pGroups : nullptr, text, defaultObject);
}

void ItemListNext(ItemListIterator* it) {
  if (it->m_bEnd) return;
  if (it->m_bAllItems) {
    // The object is fetched again at each step, so the bound is its current item count. At the end
    // m_nElement is one past the last item, so m_bEnd must be tested before the element is used.
    CObjectsBase* object = it->m_pObjects->GetObject(it->m_nDefaultObject);
    ++it->m_nElement;
    if (!object || static_cast<u32>(it->m_nElement) >= object->m_nElementCount) it->m_bEnd = 1;
    return;
  }
  // SeekItem resets the group fields, so it may run only when the group has no member left.
  if (it->m_nGroup >= 0 && NextMember(it)) return;
  SeekItem(it);
}
