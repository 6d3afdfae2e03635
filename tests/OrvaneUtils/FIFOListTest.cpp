/*
 * Tests a doubly linked list of pointers that has one cursor, which walking, inserting, removing
 * and moving all use. The results are read back as letters, forwards and backwards, because a
 * wrong back link shows only in the backward walk. Both walks move the cursor, so a test checks
 * the cursor before walking and places it again afterwards. The last test derives from the list to
 * check larger nodes and the overridden removal.
 */
#include "OrvaneUtils/FIFOList.h"

#include <gtest/gtest.h>

#include <string>

#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// The list holds the addresses of these and finds items by address; the letters serve only to make
// the results readable.
char A = 'A', B = 'B', C = 'C', D = 'D';

// The items as letters, walking forwards from the head (or backwards from the tail).
std::string Forward(CFIFOList& list) {
  std::string s;
  // The walk uses the list's own cursor and runs it off the end, so no node is current afterwards.
  for (void* p = list.GetFirst(); p; p = list.GetNext()) s += *static_cast<char*>(p);
  return s;
}
std::string Backward(CFIFOList& list) {
  std::string s;
  for (void* p = list.GetLast(); p; p = list.GetPrev()) s += *static_cast<char*>(p);
  return s;
}

class FIFOListTest : public testing::Test {
 protected:
  // An ASSERT that fails in here leaves only this function; the test that called it goes on.
  void Fill() {
    for (char* item : {&A, &B, &C}) ASSERT_EQ(list.AddTail(item, false), ERR_OK);
  }
  CFIFOList list;
};

TEST_F(FIFOListTest, WalksBothWays) {
  Fill();
  EXPECT_EQ(Forward(list), "ABC");
  EXPECT_EQ(list.GetNext(), nullptr);  // past the end: no cursor, still safe
  EXPECT_EQ(Backward(list), "CBA");
  EXPECT_EQ(list.GetCount(), 3u);
  EXPECT_FALSE(list.IsEmpty());
  // The second argument true makes the new node the current one, as the next line checks.
  ASSERT_EQ(list.AddHead(&D, true), ERR_OK);
  EXPECT_EQ(list.GetCurrentNode()->data, &D);
  EXPECT_EQ(Forward(list), "DABC");
}

TEST_F(FIFOListTest, RemovingTheOnlyNodeEmptiesTheList) {
  ASSERT_EQ(list.AddTail(&A, true), ERR_OK);
  // RemoveCurrent returns the item the cursor moves to, not the one removed; here no node is left,
  // hence null.
  EXPECT_EQ(list.RemoveCurrent(), nullptr);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetCurrentNode(), nullptr);
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);
}

TEST_F(FIFOListTest, RemoveCurrentMovesTheCursorOnEitherSide) {
  Fill();
  list.GetFirst();
  list.GetNext();  // on B
  // Removing B moves the cursor on to C. RemoveCurrentBackward below goes the other way, from the
  // removed C back to A.
  EXPECT_EQ(list.RemoveCurrent(), &C);
  EXPECT_EQ(Forward(list), "AC");
  list.GetLast();
  EXPECT_EQ(list.RemoveCurrentBackward(), &A);
  EXPECT_EQ(Backward(list), "A");
}

struct InsertCase {
  const char* name;
  int cursorSteps;  // -1: no cursor; else steps after GetFirst
  bool before;
  const char* expected;
};

TEST_F(FIFOListTest, InsertBesideTheCursor) {
  // Without a cursor both calls append at the tail, so even "before" gives ABCD.
  const InsertCase cases[] = {
      {"before head", 0, true, "DABC"},  {"before middle", 1, true, "ADBC"}, {"before, no cursor", -1, true, "ABCD"},
      {"after tail", 2, false, "ABCD"},  {"after middle", 1, false, "ABDC"}, {"after, no cursor", -1, false, "ABCD"},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    CFIFOList l;
    for (char* item : {&A, &B, &C}) l.AddTail(item, false);
    if (c.cursorSteps >= 0) {
      l.GetFirst();
      for (int i = 0; i < c.cursorSteps; ++i) l.GetNext();
    } else {
      l.SetCurrentNode(nullptr);
    }
    ASSERT_EQ(c.before ? l.InsertBefore(&D) : l.InsertAfter(&D), ERR_OK);
    // The inserted node becomes the current one. This has to be checked before Forward moves the
    // cursor.
    EXPECT_EQ(l.GetCurrentNode()->data, &D);
    EXPECT_EQ(Forward(l), c.expected);
    const std::string expected = c.expected;
    EXPECT_EQ(Backward(l), std::string(expected.rbegin(), expected.rend()));
  }
}

TEST_F(FIFOListTest, InsertIntoAnEmptyList) {
  ASSERT_EQ(list.InsertBefore(&A), ERR_OK);
  EXPECT_EQ(Forward(list), "A");
  CFIFOList other;
  ASSERT_EQ(other.InsertAfter(&B), ERR_OK);
  EXPECT_EQ(Backward(other), "B");
}

TEST_F(FIFOListTest, MoveCurrentToEitherEnd) {
  Fill();
  list.GetFirst();
  // Returns the item moved, not a neighbour as the removing calls do.
  EXPECT_EQ(list.MoveCurrentToTail(), &A);
  EXPECT_EQ(Forward(list), "BCA");
  EXPECT_EQ(Backward(list), "ACB");

  CFIFOList other;
  for (char* item : {&A, &B, &C}) other.AddTail(item, false);
  other.GetLast();
  EXPECT_EQ(other.MoveCurrentToHead(), &C);
  // The cursor stays on the node that was moved.
  EXPECT_EQ(other.GetCurrentNode()->data, &C);
  EXPECT_EQ(Forward(other), "CAB");
  EXPECT_EQ(Backward(other), "BAC");
  // Already at the end: nothing changes.
  other.GetFirst();
  EXPECT_EQ(other.MoveCurrentToHead(), &C);
  EXPECT_EQ(Forward(other), "CAB");
}

TEST_F(FIFOListTest, RemoveAndFindByItem) {
  Fill();
  EXPECT_EQ(list.Remove(&D), ERR_FAILED);
  EXPECT_EQ(Forward(list), "ABC");
  EXPECT_EQ(list.FindNode(&D), nullptr);
  FIFONode* node = list.FindNode(&B);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(list.GetCurrentNode(), node);
  // Null stands for the current node, here B, which the search before it made current. Remove
  // treats null the same way.
  EXPECT_EQ(list.FindNode(nullptr), node);
  EXPECT_EQ(list.Remove(&B), ERR_OK);
  EXPECT_EQ(list.GetCurrentNode()->data, &C);  // the following node
  EXPECT_EQ(list.Remove(nullptr), ERR_OK);     // removes the cursor node, C
  EXPECT_EQ(Forward(list), "A");
}

TEST_F(FIFOListTest, NoCursorAndNullItemsAreRefused) {
  Fill();
  list.SetCurrentNode(nullptr);
  EXPECT_EQ(list.GetNext(), nullptr);
  EXPECT_EQ(list.GetPrev(), nullptr);
  EXPECT_EQ(list.RemoveCurrent(), nullptr);
  EXPECT_EQ(list.RemoveCurrentBackward(), nullptr);
  // Null means the current node, and there is none, so this fails rather than removing some other
  // node.
  EXPECT_EQ(list.Remove(nullptr), ERR_FAILED);
  EXPECT_EQ(list.MoveCurrentToHead(), nullptr);
  EXPECT_EQ(list.MoveCurrentToTail(), nullptr);
  EXPECT_EQ(list.AddHead(nullptr, false), ERR_FAILED);
  EXPECT_EQ(list.AddTail(nullptr, false), ERR_FAILED);
  EXPECT_EQ(list.InsertBefore(nullptr), ERR_FAILED);
  EXPECT_EQ(list.InsertAfter(nullptr), ERR_FAILED);
  EXPECT_EQ(Forward(list), "ABC");
}

TEST_F(FIFOListTest, FailedAllocationChangesNothing) {
  Fill();
  // The node for D cannot be allocated. Both walks then show that no link was changed.
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(list.AddTail(&D, true), ERR_FAILED);
  EXPECT_EQ(Forward(list), "ABC");
  EXPECT_EQ(Backward(list), "CBA");
}

// A derived list with a larger node, as the reference-counted list builds it.
struct CountedNode : FIFONode {
  u32 uses;
};
class CountedList : public CFIFOList {
 public:
  // RemoveAll has to be called here: once the base destructor runs, virtual calls no longer reach
  // the override of RemoveCurrent.
  ~CountedList() override { RemoveAll(); }
  void* RemoveCurrent(u32 ignored) override {
    ++removals;
    return CFIFOList::RemoveCurrent(ignored);
  }
  // Sets how many bytes the list allocates for a node. Without it the nodes would be too small for
  // uses, and the casts in the test below would reach past them.
  u32 GetNodeSize() override { return sizeof(CountedNode); }
  int removals = 0;
};

TEST(FIFOListDerived, LargerNodesStartZeroedAndRemoveAllUsesTheOverride) {
  CountedList list;
  ASSERT_EQ(list.AddTail(&A, true), ERR_OK);
  ASSERT_EQ(list.InsertAfter(&B), ERR_OK);
  EXPECT_EQ(static_cast<CountedNode*>(list.GetCurrentNode())->uses, 0u);
  static_cast<CountedNode*>(list.GetCurrentNode())->uses = 5;
  list.RemoveAll();
  // One call for each of the two nodes, which shows that RemoveAll removes through the virtual
  // RemoveCurrent.
  EXPECT_EQ(list.removals, 2);
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
