/*
 * Tests a list whose nodes carry use counts and a shared mark, with a cursor that searches,
 * insertions and steps move. Removal by item and removal at the cursor both respect the count,
 * while a forced removal and RemoveAll do not.
 */
#include "Orvane3D/FIFOListRef.h"

#include <gtest/gtest.h>

#include "OrvaneUtils/ResultCodes.h"

namespace {

// Only the addresses serve, as distinct items; the values are not used.
int a, b, c;

TEST(FIFOListRef, RemoveDropsOneUseAndUnlinksWithTheLast) {
  CFIFOListRef list;
  ASSERT_EQ(list.AddTail(&a, true), 0);
  EXPECT_EQ(list.AddRef(&a), 2u);
  // The same error covers a use that remains and an item that is absent, so the count has to be
  // asked for separately.
  EXPECT_EQ(list.Remove(&a), ERR_FAILED);
  EXPECT_EQ(list.GetRefCount(&a), 1u);
  EXPECT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.Remove(&a), 0);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.Remove(&a), ERR_FAILED);  // not in the list
}

TEST(FIFOListRef, RemoveCurrentKeepsANodeWithUsesUnlessForced) {
  CFIFOListRef list;
  list.AddTail(&a, false);
  list.AddTail(&b, false);
  list.AddRef(&a);
  list.FindNode(&a);
  EXPECT_EQ(list.RemoveCurrent(0), &b);  // a stays with one use, the cursor moves on
  EXPECT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list.GetRefCount(&a), 1u);
  list.AddRef(&a);
  // The last removal left the cursor on b, so a must be found again before the forced one.
  list.FindNode(&a);
  EXPECT_EQ(list.RemoveCurrent(1), &b);  // forced: gone whatever its count
  EXPECT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.FindNode(&a), nullptr);
}

TEST(FIFOListRef, CountsStopAtZeroAndStartFresh) {
  CFIFOListRef list;
  list.AddHead(&a, false);
  EXPECT_EQ(list.GetRefCount2(&a), 0u);
  EXPECT_EQ(list.DecRef2(&a), 0u);
  EXPECT_EQ(list.AddRef2(&a), 1u);
  EXPECT_EQ(list.DecRef(&a), 0u);
  EXPECT_EQ(list.DecRef(&a), 0u);
  // Items without a node have nothing to count on.
  EXPECT_EQ(list.AddRef(&c), 0u);
  EXPECT_EQ(list.GetRefCount(&c), 0u);
  CFIFOListRef empty;
  EXPECT_EQ(empty.AddRef(nullptr), 0u);
}

TEST(FIFOListRef, SharedMarkFollowsTheCursor) {
  CFIFOListRef list;
  list.AddHead(&b, false);
  EXPECT_FALSE(list.IsShared());
  list.AddTail(&c, true);
  EXPECT_TRUE(list.IsShared());
  list.GetFirst();
  EXPECT_FALSE(list.IsShared());
  list.GetNext();
  // The first step reaches c, the second runs off the end and leaves no cursor.
  list.GetNext();
  EXPECT_FALSE(list.IsShared());  // no cursor
}

TEST(FIFOListRef, RemoveAllFreesNodesWithUses) {
  CFIFOListRef list;
  list.AddTail(&a, true);
  list.AddTail(&b, true);
  list.AddRef(&a);
  list.AddRef(&b);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
