/*
 * Checks the table of object types: first known rows by their type number, then rules that every
 * row must meet, so that a row added later is covered as well.
 */
#include "OrvaneUtils/ObjectTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ObjectTypes, LookupByTypeId) {
  const CObjectTypeInfo* explo = FindObjectType(513);
  ASSERT_NE(explo, nullptr);
  // Short names are padded with spaces to ten characters, a length the second test requires of
  // every row.
  EXPECT_EQ(std::u16string(explo->m_szShortName), u"EXPLO     ");
  EXPECT_EQ(std::u16string(explo->m_szSection), u"LEVELS_EXPLORATION");
  EXPECT_EQ(std::u16string(explo->m_szCategory), u"LVL");
  EXPECT_EQ(FindObjectType(523)->m_nCount, 2u);
  EXPECT_EQ(FindObjectType(524)->m_nCount, 3u);
  EXPECT_EQ(FindObjectType(258)->m_bAutoLoad, 1);
  EXPECT_EQ(FindObjectType(264)->m_bAutoLoad, 1);
  EXPECT_EQ(FindObjectType(259)->m_bNoFocusEvents, 1);
  EXPECT_EQ(FindObjectType(260)->m_bNoFocusEvents, 1);
  EXPECT_EQ(std::u16string(FindObjectType(267)->m_szSection), u"INTERFACES_ITEMS_LIST");
  for (u32 missing : {0u, 266u, 512u, 269u, 526u}) EXPECT_EQ(FindObjectType(missing), nullptr) << missing;
}

TEST(ObjectTypes, EveryRowIsConsistent) {
  std::set<u32> ids;
  for (const CObjectTypeInfo& row : g_aObjectTypes) {
    SCOPED_TRACE(row.m_nType);
    // insert reports false for a number already in the set, so a duplicate type fails here.
    EXPECT_TRUE(ids.insert(row.m_nType).second);
    // Compares addresses: the lookup must return the table's own row, not an equal one.
    EXPECT_EQ(FindObjectType(row.m_nType), &row);
    EXPECT_EQ(std::u16string(row.m_szShortName).size(), 10u);
    const std::u16string category = row.m_szCategory;
    const std::u16string section = row.m_szSection;
    if (category == u"ITF") {
      EXPECT_TRUE(row.m_nType & OBJECT_TYPE_INTERFACE);
      // rfind from position 0 can match only at the start, so this tests for the prefix.
      EXPECT_EQ(section.rfind(u"INTERFACES_", 0), 0u);
    } else {
      EXPECT_EQ(category, u"LVL");
      EXPECT_TRUE(row.m_nType & OBJECT_TYPE_LEVEL);
      EXPECT_EQ(section.rfind(u"LEVELS_", 0), 0u);
    }
    // The four types whose switches the first test checks; in the other rows both must be zero.
    const bool switches = row.m_nType == 258 || row.m_nType == 264 || row.m_nType == 259 || row.m_nType == 260;
    if (!switches) {
      EXPECT_EQ(row.m_bAutoLoad + row.m_bNoFocusEvents, 0);
    }
  }
}

}  // namespace
