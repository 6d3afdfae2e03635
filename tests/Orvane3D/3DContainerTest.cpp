/*
 * Builds small container trees on a headless engine and checks how a change at one node spreads to
 * the rest: root, owner and visibility on attaching and detaching, world matrices on Update, and
 * alpha on SetAlpha. Placement reaches the world matrix through Update, so the tests move
 * containers first, update the root next and read positions or draw last. Drawing is observed from
 * outside: object containers leave entries in the device's draw log, and text containers call a
 * function that records its arguments.
 */
#include "Orvane3D/3DContainer.h"

#include <gtest/gtest.h>

#include <string>

#include "HeadlessEngine.h"
#include "Orvane3D/3DContainerObject.h"
#include "Orvane3D/3DContainerText.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DTexture.h"
#include "OrvaneUtils/ResultCodes.h"

namespace {

class ContainerTest : public HeadlessEngineTest {
 protected:
  // A container at (x, y) with a hit rectangle of half-size r around it.
  C3DContainer* At(u32 id, f32 x, f32 y, f32 r) {
    // The four extents are equal, so the rectangle reaches r to either side of the centre: At(2,
    // 10, 10, 5) covers 5 to 15 on both axes.
    C3DContainer* c = engine->CreateContainer(id, 0);
    const f32 rect[4] = {r, r, r, r};
    c->SetRect(rect);
    c->SetPosition(x, y, 0);
    return c;
  }
};

TEST_F(ContainerTest, AttachingToItselfOrAnAncestorIsRefused) {
  C3DContainer* a = engine->CreateContainer(1, 0);
  C3DContainer* b = engine->CreateContainer(2, 0);
  C3DContainer* c = engine->CreateContainer(3, 0);
  EXPECT_EQ(a->AddChild(a, true), ERR_FAILED);
  // Removing something that is not a direct child is reported as a failure, not passed over.
  EXPECT_EQ(a->RemoveChild(a), ERR_FAILED);
  EXPECT_EQ(a->RemoveChild(b), ERR_FAILED);
  ASSERT_EQ(a->AddChild(b, true), 0);
  ASSERT_EQ(b->AddChild(c, true), 0);
  EXPECT_EQ(c->AddChild(a, true), ERR_FAILED);  // a cycle
  // The refusal comes before any linking, so c gains no child. A half-made link would close a
  // loop, and a recursive search for an absent id would then run for ever.
  EXPECT_EQ(c->m_listChildren.GetCount(), 0u);
  EXPECT_EQ(a->FindById(99), nullptr);  // the walk ends
}

TEST_F(ContainerTest, AddAndRemoveRestoreRootOwnerAndParentCount) {
  C3DContainer* owner = engine->CreateContainer(1, 1);
  C3DContainer* middle = engine->CreateContainer(2, 0);
  C3DContainer* leaf = engine->CreateContainer(3, 0);
  C3DContainer* flagged = engine->CreateContainer(4, 1);
  // The leaf is attached before middle has a parent, so the next AddChild has to carry root, owner
  // and visibility down two levels.
  middle->AddChild(leaf, true);
  ASSERT_EQ(owner->AddChild(middle, false), 0);
  EXPECT_EQ(leaf->m_pRoot, owner);
  EXPECT_EQ(leaf->m_pOwner, owner);
  EXPECT_EQ(middle->GetParentRefCount(), 1u);
  EXPECT_FALSE(leaf->IsVisible());  // visibility goes down the subtree
  // A container created with flag 1 stays its own owner, yet it is counted on the owner above it,
  // here two levels up.
  ASSERT_EQ(middle->AddChild(flagged, true), 0);
  EXPECT_EQ(owner->GetOwnedRefCount(), 1u);
  EXPECT_EQ(flagged->m_pOwner, flagged);
  // Detaching makes middle its own root, and leaf falls back to middle as owner even though middle
  // was created without the owner flag.
  ASSERT_EQ(owner->RemoveChild(middle), 0);
  EXPECT_EQ(middle->m_pRoot, middle);
  EXPECT_EQ(leaf->m_pOwner, middle);
  EXPECT_EQ(middle->GetParentRefCount(), 0u);
  ASSERT_EQ(middle->RemoveChild(flagged), 0);
  EXPECT_EQ(middle->GetOwnedRefCount(), 0u);
}

TEST_F(ContainerTest, FindAtTakesTheLastVisibleAndFindByIdSeesEverything) {
  C3DContainer* root = engine->CreateContainer(1, 0);
  C3DContainer* first = At(2, 10, 10, 5);
  C3DContainer* second = At(3, 12, 12, 5);
  C3DContainer* hidden = At(4, 100, 100, 5);
  C3DContainer* underHidden = At(5, 100, 100, 1);
  hidden->AddChild(underHidden, true);
  root->AddChild(first, true);
  root->AddChild(second, true);
  root->AddChild(hidden, false);
  root->Update();
  // The point (11, 11) lies in both squares, 5 to 15 and 7 to 17, so the child attached later
  // wins. The point (100, 100) lies in hidden and in its child, and neither answers.
  const f32 overlap[2] = {11, 11}, onHidden[2] = {100, 100}, edge[2] = {15, 10};
  EXPECT_EQ(root->FindAt(overlap), second);
  EXPECT_EQ(root->FindAt(onHidden), nullptr);
  EXPECT_EQ(root->FindById(5), underHidden);
  EXPECT_EQ(root->FindById(0x01000005), underHidden);  // cut to 24 bits
  EXPECT_EQ(root->FindById(1), root);
  // The test point has x = 15, exactly 10 + 5.
  EXPECT_FALSE(first->HitTest(edge));  // strict on the edges
}

TEST_F(ContainerTest, WorldMatricesFollowTheParents) {
  C3DContainer* root = engine->CreateContainer(1, 0);
  C3DContainer* child = engine->CreateContainer(2, 0);
  root->AddChild(child, true);
  root->Translate(10, 0, 0);
  child->Translate(0, 5, 0);
  root->Update();
  f32 p[3];
  // GetPosition reads the world position: the child's own (0, 5) goes through the parent's (10, 0)
  // and gives (10, 5).
  child->GetPosition(p);
  EXPECT_EQ(p[0], 10.0f);
  EXPECT_EQ(p[1], 5.0f);
  child->SetVisible(false);
  root->Translate(1, 0, 0);
  root->Update();
  child->GetPosition(p);
  // The root now stands at 11, so the child's world matrix is stale.
  EXPECT_EQ(p[0], 10.0f);  // hidden children are not updated
}

TEST_F(ContainerTest, AlphaReachesOnlyChildrenStillOpaqueWhite) {
  C3DContainer* root = engine->CreateContainer(1, 0);
  C3DContainer* white = engine->CreateContainer(2, 0);
  C3DContainer* whiteGrandchild = engine->CreateContainer(3, 0);
  C3DContainer* red = engine->CreateContainer(4, 0);
  red->SetColor(0xFFFF0000, false, 0);
  white->AddChild(whiteGrandchild, true);
  root->AddChild(white, true);
  root->AddChild(red, true);
  // 128 is 0x80 and replaces the top byte alone, so 0xFFFFFFFF becomes 0x80FFFFFF. The walk goes
  // on below white because white itself matched.
  root->SetAlpha(128);
  EXPECT_EQ(root->GetColor(), 0x80FFFFFFu);
  EXPECT_EQ(white->GetColor(), 0x80FFFFFFu);
  EXPECT_EQ(whiteGrandchild->GetColor(), 0x80FFFFFFu);
  EXPECT_EQ(red->GetColor(), 0xFFFF0000u);
  root->SetAlpha(64);
  EXPECT_EQ(white->GetAlpha(), 128u);  // no longer opaque white: it keeps its colour
}

TEST_F(ContainerTest, BoundsWidenToVisibleChildrenOfTheKind) {
  C3DContainer* root = At(1, 0, 0, 1);
  C3DContainer* near = At(2, 0.5f, 0.5f, 0);
  // A zero-size rectangle still widens the bounds by its position: far pulls the right edge to 7
  // and the low y to -4, while near lies inside the root's own -1 to 1.
  C3DContainer* far = At(3, 7, -4, 0);
  C3DContainer* other = engine->CreateContainerText(4, 0);
  // At x = -50 this would move the left edge if its kind were counted; bounds[0] staying at -1
  // shows that it is not.
  other->SetPosition(-50, 0, 0);
  root->AddChild(near, true);
  root->AddChild(far, true);
  root->AddChild(other, true);
  root->Update();
  f32 bounds[4];
  root->GetBounds(bounds, CONTAINER_KIND_PLAIN);
  EXPECT_EQ(bounds[0], -1.0f);
  EXPECT_EQ(bounds[1], -4.0f);
  EXPECT_EQ(bounds[2], 7.0f);
  EXPECT_EQ(bounds[3], 1.0f);
  EXPECT_EQ(root->ClearRect(), 0);
  root->GetRect(bounds);
  EXPECT_EQ(bounds[2], 0.0f);
}

// ---- Object containers ---------------------------------------------------------------------

TEST_F(ContainerTest, ObjectContainerDrawsItsObjectOrOneEntry) {
  C3DObject* object = engine->CreateObject(OBJECT_LIT, 0);
  ASSERT_EQ(object->InitConstruct(2, 3, 3), 0);
  object->SetEntry(0, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 0, -1);
  object->SetEntry(1, 0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST, 0, -1);
  C3DTexture* texture = engine->CreateTexture(0, 0);
  C3DContainerObject* holder = engine->CreateContainerObject(1, 0);
  holder->SetObject(object);
  holder->SetTexture(texture);
  holder->SetColor(0x40FFFFFF, false, 0);
  holder->Translate(3, 0, 0);
  holder->Update();
  holder->Draw(0);
  // With no entry chosen, Draw walks both entries of the object. The checks look at the second one
  // to show that texture, colour and matrix are applied beyond the first.
  ASSERT_EQ(Device().drawLog.size(), 2u);
  EXPECT_EQ(Device().drawLog[1].apTextures[0], texture);
  EXPECT_EQ(Device().drawLog[1].nColor, 0x40FFFFFFu);
  EXPECT_EQ(Device().drawLog[1].matWorld[12], 3.0f);
  // A chosen entry narrows the draw to one, so the log grows from 2 to 3.
  holder->SetEntry(1);
  holder->Draw(0);
  EXPECT_EQ(Device().drawLog.size(), 3u);
  EXPECT_EQ(Device().drawLog[2].nEntry, 1u);
  f32 other[16];
  math.Identity(other);
  other[13] = 9.0f;
  holder->DrawWithMatrix(other);
  EXPECT_EQ(Device().drawLog.back().matWorld[13], 9.0f);
  // Deleting the container gives the object its own matrix back.
  holder->Draw(0);
  // Draw points the object at the container's world matrix, so the pointer has to be put back
  // before that matrix is freed.
  EXPECT_EQ(engine->ReleaseContainer(holder), 0);
  EXPECT_EQ(object->m_pMatrix, object->m_matOwn);
}

// ---- Text containers -----------------------------------------------------------------------

struct DrawnText {
  f32 position[3];
  u32 color;
  f32 scale[2];
  u16 flags;
  std::u16string text;
  int calls = 0;
};

void RecordText(const f32* position, u32 color, const f32* scale, u16 flags, const wchar* text, void* context) {
  // The cast is unchecked: the draw context set on the label must be a DrawnText. Everything is
  // copied, so the checks do not rely on the arguments outliving the call.
  auto* d = static_cast<DrawnText*>(context);
  std::copy(position, position + 3, d->position);
  d->color = color;
  d->scale[0] = scale[0];
  d->scale[1] = scale[1];
  d->flags = flags;
  d->text = text ? text : u"";
  ++d->calls;
}

TEST_F(ContainerTest, TextContainerDrawsThroughItsFunctionWithTheCombinedScale) {
  C3DContainerText* label = engine->CreateContainerText(1, 0);
  DrawnText drawn;
  label->Draw(0);  // no function yet: nothing
  label->SetDrawFunction(RecordText);
  label->SetDrawContext(&drawn);
  // The answer is in bytes without the terminator: 5 characters of 2 bytes.
  EXPECT_EQ(label->SetText(u"Hello"), 10u);
  label->SetTextScale(0.5f, 0.25f);
  label->SetDrawFlags(3);
  label->Translate(4, 5, 0);
  label->Scale(2.0f);  // in front: scales, then translates
  label->Update();
  label->Draw(0);
  ASSERT_EQ(drawn.calls, 1);
  EXPECT_EQ(drawn.position[0], 4.0f);
  // Text scale times world scale: 0.5 x 2 = 1 and 0.25 x 2 = 0.5.
  EXPECT_EQ(drawn.scale[0], 1.0f);
  EXPECT_EQ(drawn.scale[1], 0.5f);
  EXPECT_EQ(drawn.flags, 3);
  EXPECT_EQ(drawn.text, u"Hello");
  f32 at[16];
  math.Identity(at);
  at[12] = 40.0f;
  label->DrawWithMatrix(at);
  EXPECT_EQ(drawn.position[0], 40.0f);
  EXPECT_EQ(drawn.scale[0], 1.0f);  // still the world matrix's scale
  const wchar borrowed[] = u"Hi";
  // The pointer itself is kept, not a copy, so the array must live as long as the label uses it.
  label->SetTextPointer(borrowed);
  EXPECT_EQ(label->GetText(), borrowed);
  label->SetUserWord(7);
  EXPECT_EQ(label->GetUserWord(), 7);
}

}  // namespace
