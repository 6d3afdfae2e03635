/*
 * Checks the shape builders behind MakePrimitive on a headless engine: a lit object builds a shape
 * from a parameter record, and the vertices, indexes and entry records are then read back through
 * the object's getters. Parameterised suites cover counts, refused records and cull modes, while
 * the later tests trace positions, normals, texture coordinates and colours of single shapes.
 * MakePrimitive may write into the record it is given, so a test that reuses a record starts from
 * its clamped values. A successful build replaces the object's earlier geometry, which lets one
 * object serve several shapes in a row.
 */
#include "Orvane3D/3DObjectPrimitive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObject.h"
#include "OrvaneUtils/ResultCodes.h"
#include "OrvaneUtils/UtilsMemory.h"

namespace {

// Absolute tolerance per component. The shapes here stay within about ten units, where
// neighbouring floats are about 1e-6 apart or closer, so this allows some rounding in sines and
// cosines but no visible misplacement.
constexpr f32 kPrimitiveEps = 1e-5f;

class PrimitivesTest : public HeadlessEngineTest {
 protected:
  C3DObject* Lit(u32 renderFlags = 0, u32 creationFlags = 0) {
    return engine->CreateObject(OBJECT_LIT | creationFlags, renderFlags);
  }
  // The getter answers with a pointer, which is dereferenced here so that the caller receives a
  // copy made while the local p still exists. Normal and UV work the same way.
  static vec3 Pos(C3DObject* o, u32 v) {
    vec3 p;
    return *o->GetVertexPosition(&p, v);
  }
  static vec3 Normal(C3DObject* o, u32 v) {
    vec3 n;
    return *o->GetVertexNormal(&n, v);
  }
  static vec2 UV(C3DObject* o, u32 v) {
    vec2 t;
    return *o->GetVertexUV(&t, v);
  }
  // Reads from list position 0, so a test can compare the start of a list with a literal vector;
  // count has to stay within the shape's index count.
  static std::vector<u32> Indexes(C3DObject* o, u32 count) {
    std::vector<u32> out;
    for (u32 i = 0; i < count; ++i) out.push_back(o->GetIndex(i));
    return out;
  }
  static void ExpectVec(const vec3& v, f32 x, f32 y, f32 z) {
    EXPECT_NEAR(v.x, x, kPrimitiveEps);
    EXPECT_NEAR(v.y, y, kPrimitiveEps);
    EXPECT_NEAR(v.z, z, kPrimitiveEps);
  }
};

// ---- Dispatcher and counts ------------------------------------------------------------------

TEST_F(PrimitivesTest, UnknownTypesAndMissingRecordsAreRefused) {
  C3DObject* o = Lit();
  AxesParams axes = {1.0f, 0, 0, 0};
  // A valid record is passed with these types, so the refusal can come from the type alone; the
  // next line turns this round with a known type and no record.
  for (u32 type : {0u, 11u, 0xFFFFFFFFu}) EXPECT_EQ(o->MakePrimitive(type, &axes), ERR_FAILED) << type;
  EXPECT_EQ(o->MakePrimitive(PRIMITIVE_AXES, nullptr), ERR_FAILED);
  // The object is fresh, so a null index list shows that none of the refusals above began to build
  // geometry.
  EXPECT_EQ(o->m_pIndex, nullptr);
  // The base object has no builders.
  C3DObject plain(s);
  EXPECT_EQ(plain.MakePrimitive(PRIMITIVE_AXES, &axes), ERR_FAILED);
}

// One shape and its expected size. The vertex and index counts are for the whole shape, but
// primitives is per entry: the box has 24 indexes over 6 entries, so each entry is a strip of 4
// indexes and 4 - 2 = 2 triangles.
struct CountCase {
  const char* name;
  std::function<i32(C3DObject*)> make;
  u32 vertices, indexes, entries, kind, primitives;
};

class PrimitiveCountTest : public PrimitivesTest, public testing::WithParamInterface<CountCase> {};

TEST_P(PrimitiveCountTest, BuildsTheShapesCounts) {
  const CountCase& c = GetParam();
  C3DObject* o = Lit();
  // Stops the test on a failed build, because the lines below dereference m_pIndex.
  ASSERT_EQ(c.make(o), ERR_OK);
  EXPECT_EQ(o->m_nVertexCount, c.vertices);
  EXPECT_EQ(o->m_pIndex->m_nIndexCount, c.indexes);
  EXPECT_EQ(o->m_nEntryCount, c.entries);
  // One entry spans the whole shape; the box's six each span one face.
  const u32 perEntry = c.vertices / c.entries;
  // The counts divide without remainder: the box gives 24 / 6 = 4 vertices per entry, and the
  // other shapes have one entry. Entry 3 of the box must therefore start at vertex 12 and index
  // 12.
  for (u32 e = 0; e < c.entries; ++e) {
    // Cleared for each entry, so values from the previous entry cannot pass for this one's.
    C3DObjectIndexEntry r = {};
    o->GetEntryRecord(e, &r);
    EXPECT_EQ(r.nSourceEntry, e);
    EXPECT_EQ(r.nBaseVertex, e * perEntry);
    EXPECT_EQ(r.nVertexCount, perEntry);
    EXPECT_EQ(r.nStartIndex, e * (c.indexes / c.entries));
    EXPECT_EQ(r.nIndexCount, c.indexes / c.entries);
    EXPECT_EQ(r.nPrimitiveKind, c.kind);
    EXPECT_EQ(r.nPrimitiveCount, c.primitives);
  }
  // Every index names a vertex of its entry.
  for (u32 i = 0; i < c.indexes; ++i) EXPECT_LT(o->GetIndex(i), perEntry) << i;
}

// Wraps a type and its record into a callable, so that one table can hold shapes whose parameter
// structs differ.
template <class P>
std::function<i32(C3DObject*)> Make(u32 type, P params) {
  // The record is copied into the closure, and mutable lets MakePrimitive take a non-const pointer
  // to that copy and write clamped values into it. The table's temporary records may be gone by
  // the time the test runs.
  return [type, params](C3DObject* o) mutable { return o->MakePrimitive(type, &params); };
}

// The counts follow from the segment numbers. A plane of 3 x 2 cells has 4 x 3 = 12 vertices and 3
// x 2 x 6 = 36 indexes. A fan of n sides has a centre plus n + 1 rim vertices, so disc4 has 6, and
// disc1 has 5 because its single segment is raised to 3. A tube has two vertices for each of its n
// columns, so tube3 has 6. A dish of n segments and r rings has 1 + n(r + 1) vertices: 1 + 4 x 4 =
// 17.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PrimitiveCountTest,
    testing::Values(
        CountCase{"plane1x1", Make(PRIMITIVE_PLANE, PlaneParams{2, 2, 1, 1, 2, 0, 0, 1, 1}), 4, 6, 1, 1, 2},
        CountCase{"plane3x2", Make(PRIMITIVE_PLANE, PlaneParams{3, 2, 3, 2, 0, 0, 0, 1, 1}), 12, 36, 1, 1, 12},
        CountCase{"box", Make(PRIMITIVE_BOX, BoxParams{1, 1, 1, 0, 0, 0, 0, 1}), 24, 24, 6, 0, 2},
        CountCase{"axes", Make(PRIMITIVE_AXES, AxesParams{1, 0, 0, 0}), 6, 6, 1, 3, 3},
        CountCase{"cone4", Make(PRIMITIVE_VIEW_CONE, ViewConeParams{4, 1, 10, 0.5f, 0, 0}), 6, 6, 1, 2, 4},
        CountCase{"cone7", Make(PRIMITIVE_VIEW_CONE, ViewConeParams{7, 1, 10, 0.5f, 0, 0}), 9, 9, 1, 2, 7},
        CountCase{"cone0", Make(PRIMITIVE_VIEW_CONE, ViewConeParams{0, 1, 10, 0.5f, 0, 0}), 2, 2, 1, 2, 0},
        CountCase{"sphere2", Make(PRIMITIVE_SPHERE, SphereParams{1, 2, 0, 0}), 14, 36, 1, 1, 12},
        CountCase{"sphere1000", Make(PRIMITIVE_SPHERE, SphereParams{1, 1000, 0, 0}), 65534, 388620, 1, 1, 129540},
        CountCase{"halfSphere4", Make(PRIMITIVE_HALF_SPHERE, SphereParams{1, 4, 0, 0}), 23, 72, 1, 1, 24},
        CountCase{"disc1", Make(PRIMITIVE_DISC, DiscParams{2, 1, 0, 2, 0, 0, 0, 1, 1}), 5, 5, 1, 2, 3},
        CountCase{"disc4", Make(PRIMITIVE_DISC, DiscParams{2, 4, 0, 2, 0, 0, 0, 1, 1}), 6, 6, 1, 2, 4},
        CountCase{"tube3", Make(PRIMITIVE_TUBE, TubeParams{1, 1, 1, 0, 3, 0, 0, 0, 0, 1, 1}), 6, 6, 1, 0, 4},
        CountCase{"tube0", Make(PRIMITIVE_TUBE, TubeParams{1, 1, 1, 0, 0, 2, 1, 0, 0, 1, 1}), 6, 6, 1, 0, 4},
        CountCase{"dish1ring", Make(PRIMITIVE_DISH, DishParams{2, 5, 1, 0.5f, 1, 0, 0, 0}), 11, 15, 1, 1, 5},
        CountCase{"dish3rings", Make(PRIMITIVE_DISH, DishParams{2, 4, 1, 0.5f, 3, 2, 0, 0}), 17, 60, 1, 1, 20}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// ---- Parameters -----------------------------------------------------------------------------

TEST_F(PrimitivesTest, ClampsAreWrittenBackToTheRecord) {
  C3DObject* o = Lit();
  SphereParams sphere = {1, 2, 0, 0};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_SPHERE, &sphere), ERR_OK);
  // A sphere needs at least three segments; the builder raises the 2 and leaves the value it used
  // in the caller's record.
  EXPECT_EQ(sphere.nSegments, 3u);
  // The same record goes to the half sphere, which shows the upper limit. With n segments the
  // shape has (n + 1)(n - 1) + 2n vertices: 65,534 for 255, while 256 would give 66,047, more than
  // a 16-bit index can name.
  sphere.nSegments = 1000;
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_HALF_SPHERE, &sphere), ERR_OK);
  EXPECT_EQ(sphere.nSegments, 255u);
  DiscParams disc = {2, 0, 0, 2, 0, 0, 0, 1, 1};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_DISC, &disc), ERR_OK);
  EXPECT_EQ(disc.nSegments, 3u);
  TubeParams tube = {1, 1, 1, 0, 2, 0, 0, 0, 0, 1, 1};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_TUBE, &tube), ERR_OK);
  EXPECT_EQ(tube.nSegments, 3u);
  // nBuilt turns to 1 with a successful build; RefusedTubeKeepsItsRecord shows that it stays 0
  // after a refusal.
  EXPECT_EQ(tube.nBuilt, 1u);
}

struct RefusedCase {
  const char* name;
  std::function<i32(C3DObject*)> make;
};

// Runs the same check for each refused record, on an object that already holds a shape.
class PrimitiveRefusedTest : public PrimitivesTest, public testing::WithParamInterface<RefusedCase> {};

// Out-of-range records are refused before anything changes, and shapes whose counts would not
// fit 32 bits fail at once instead of wrapping into a small allocation.
TEST_P(PrimitiveRefusedTest, LeavesTheObjectAsItWas) {
  C3DObject* o = Lit();
  // The axes serve as known contents: 6 vertices, with vertex 1 at (1, 0, 0). A refused build that
  // had begun to replace them would change one of the values checked at the end.
  AxesParams axes = {1, 0, 0, 0};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_AXES, &axes), ERR_OK);
  C3DObjectIndex* list = o->m_pIndex;
  EXPECT_EQ(GetParam().make(o), ERR_FAILED);
  // Compares the list's address, not its contents, to show that the old list was kept and not
  // rebuilt.
  EXPECT_EQ(o->m_pIndex, list);
  EXPECT_EQ(o->m_nVertexCount, 6u);
  ExpectVec(Pos(o, 1), 1, 0, 0);
}

// The huge cases pick sizes whose product or sum wraps. A plane of 0xFFFFFFFF x 0xFFFFFFFF cells
// needs 2^32 x 2^32 vertices, which is 0 in 32 bits, and a disc or cone of 0xFFFFFFFE sides needs
// 0xFFFFFFFE + 2 vertices, again 0. The other cases pass a zero count, or an axis, layout or mode
// one past the highest value that the tests build with.
INSTANTIATE_TEST_SUITE_P(
    Records, PrimitiveRefusedTest,
    testing::Values(
        RefusedCase{"planeNoColumns", Make(PRIMITIVE_PLANE, PlaneParams{1, 1, 0, 1, 2, 0, 0, 1, 1})},
        RefusedCase{"planeNoRows", Make(PRIMITIVE_PLANE, PlaneParams{1, 1, 1, 0, 2, 0, 0, 1, 1})},
        RefusedCase{"planeAxis3", Make(PRIMITIVE_PLANE, PlaneParams{1, 1, 1, 1, 3, 0, 0, 1, 1})},
        RefusedCase{"planeHuge", Make(PRIMITIVE_PLANE, PlaneParams{1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 2, 0, 0, 1, 1})},
        RefusedCase{"boxLayout3", Make(PRIMITIVE_BOX, BoxParams{1, 1, 1, 3, 0, 0, 0, 1})},
        RefusedCase{"discAxis3", Make(PRIMITIVE_DISC, DiscParams{1, 4, 0, 3, 0, 0, 0, 1, 1})},
        RefusedCase{"discHuge", Make(PRIMITIVE_DISC, DiscParams{1, 0xFFFFFFFE, 0, 2, 0, 0, 0, 1, 1})},
        RefusedCase{"coneHuge", Make(PRIMITIVE_VIEW_CONE, ViewConeParams{0xFFFFFFFE, 1, 1, 1, 0, 0})},
        RefusedCase{"tubeAxis3", Make(PRIMITIVE_TUBE, TubeParams{1, 1, 1, 0, 4, 3, 0, 0, 0, 1, 1})},
        RefusedCase{"tubeMode2", Make(PRIMITIVE_TUBE, TubeParams{1, 1, 1, 0, 4, 0, 2, 0, 0, 1, 1})},
        RefusedCase{"dishNoSegments", Make(PRIMITIVE_DISH, DishParams{1, 0, 1, 0.5f, 2, 0, 0, 0})},
        RefusedCase{"dishNoRings", Make(PRIMITIVE_DISH, DishParams{1, 4, 1, 0.5f, 0, 0, 0, 0})},
        RefusedCase{"dishAxis3", Make(PRIMITIVE_DISH, DishParams{1, 4, 1, 0.5f, 2, 3, 0, 0})},
        RefusedCase{"dishHuge", Make(PRIMITIVE_DISH, DishParams{1, 0xFFFF, 1, 0.5f, 0x80000000, 0, 0, 0})}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(PrimitivesTest, RefusedTubeKeepsItsRecord) {
  C3DObject* o = Lit();
  // Two segments would be raised to 3 in an accepted record, but axis 7 is refused. The 2 that
  // remains shows that the checks come before the clamp is written back.
  TubeParams tube = {1, 1, 1, 0, 2, 7, 0, 0, 0, 1, 1};
  EXPECT_EQ(o->MakePrimitive(PRIMITIVE_TUBE, &tube), ERR_FAILED);
  EXPECT_EQ(tube.nSegments, 2u);
  EXPECT_EQ(tube.nBuilt, 0u);
}

TEST_F(PrimitivesTest, FailedGeometryFailsTheBuilder) {
  C3DObject* o = Lit();
  PlaneParams plane = {1, 1, 1, 1, 2, 0, 0, 1, 1};
  // Makes an allocation fail during the next build. The call with 0 below turns this off again,
  // and it must come before the second build, which uses the same object and record to show that a
  // failed build leaves both usable.
  UtilsFailAllocationAfter(1);
  EXPECT_EQ(o->MakePrimitive(PRIMITIVE_PLANE, &plane), ERR_FAILED);
  UtilsFailAllocationAfter(0);
  EXPECT_EQ(o->MakePrimitive(PRIMITIVE_PLANE, &plane), ERR_OK);
}

// Render flags for the object and the cull mode its filled shapes must get.
struct CullCase {
  u32 renderFlags;
  u32 cull;
};

class PrimitiveCullTest : public PrimitivesTest, public testing::WithParamInterface<CullCase> {};

// Filled shapes take their cull mode from the render flags, "none" first, then clockwise before
// counter-clockwise; the axes and the view cone always use -1.
TEST_P(PrimitiveCullTest, FilledShapesFollowTheRenderFlags) {
  C3DObject* o = Lit(GetParam().renderFlags);
  BoxParams box = {1, 1, 1, 1, 0, 0, 0, 1};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_BOX, &box), ERR_OK);
  // The box is checked entry by entry because each face carries a cull mode of its own.
  for (u32 e = 0; e < 6; ++e) EXPECT_EQ(o->GetEntryCullMode(e), GetParam().cull);
  SphereParams sphere = {1, 4, 0, 0};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_SPHERE, &sphere), ERR_OK);
  EXPECT_EQ(o->GetEntryCullMode(0), GetParam().cull);
  ViewConeParams cone = {4, 0, 1, 0.5f, 0, 0};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_VIEW_CONE, &cone), ERR_OK);
  // The entry field is unsigned, so the -1 of the view cone reads back as 0xFFFFFFFF, whatever the
  // render flags say.
  EXPECT_EQ(o->GetEntryCullMode(0), 0xFFFFFFFFu);
}

// With both directions set the result is 2 here, but 1 for the terrain and for meshes loaded from
// a raw mesh, whose tests expect counter-clockwise to win. The two orders are separate rules and
// must not be merged.
INSTANTIATE_TEST_SUITE_P(Flags, PrimitiveCullTest,
                         testing::Values(CullCase{0, 0}, CullCase{RENDER_CULL_CCW, 1}, CullCase{RENDER_CULL_CW, 2},
                                         CullCase{RENDER_CULL_CCW | RENDER_CULL_CW, 2},
                                         CullCase{RENDER_CULL_NONE | RENDER_CULL_CW, 0}));

// ---- Flat shapes ----------------------------------------------------------------------------

TEST_F(PrimitivesTest, PlaneGridRunsColumnByColumn) {
  C3DObject* o = Lit();
  // A width of 4 and a depth of 2 put the corners at x = -2 and 2 and z = 1 and -1. The last two
  // values are the texture scales, which the final vertex receives in full.
  PlaneParams one = {4, 2, 1, 1, 2, 0xFF112233, 0xFF445566, 2, 3};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_PLANE, &one), ERR_OK);
  // Vertices 0 and 1 are the left column and 2 and 3 the right one, so both triangles start at the
  // right column's first vertex.
  EXPECT_EQ(Indexes(o, 6), (std::vector<u32>{2, 0, 1, 2, 1, 3}));
  ExpectVec(Pos(o, 0), -2, 0, 1);
  ExpectVec(Pos(o, 3), 2, 0, -1);
  ExpectVec(Normal(o, 0), 0, 1, 0);
  EXPECT_EQ(o->GetVertexColor(3), 0xFF112233u);
  EXPECT_EQ(o->GetVertexSpecular(3), 0xFF445566u);
  EXPECT_FLOAT_EQ(UV(o, 3).x, 2.0f);
  EXPECT_FLOAT_EQ(UV(o, 3).y, 3.0f);

  PlaneParams two = {2, 2, 2, 2, 2, 0, 0, 1, 1};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_PLANE, &two), ERR_OK);
  // In a 2 x 2 grid, column c and row r give vertex 3c + r. The vertices run down the columns, but
  // the quads run across them: after the quad on vertices 0, 1, 3 and 4 comes the one on 3, 4, 6
  // and 7, still in row 0.
  EXPECT_EQ(Indexes(o, 12), (std::vector<u32>{3, 0, 1, 3, 1, 4, 6, 3, 4, 6, 4, 7}));
}

TEST_F(PrimitivesTest, PlaneAxisChoosesThePlaneAndNormal) {
  // Expected first vertex and normal for each axis value: 0 gives the xy plane facing -z, 1 the yz
  // plane facing +x, and 2 the xz plane facing +y.
  struct {
    u32 axis;
    vec3 first, normal;
  } const cases[] = {{0, {-1, 1, 0}, {0, 0, -1}}, {1, {0, 1, -1}, {1, 0, 0}}, {2, {-1, 0, 1}, {0, 1, 0}}};
  C3DObject* o = Lit(0, OBJECT_NORMALS);
  for (const auto& c : cases) {
    PlaneParams plane = {2, 2, 1, 1, c.axis, 0, 0, 1, 1};
    // Each build clears the flag, so it has to be set again or the second and third axes would be
    // tested without a normal request.
    o->m_nCreationFlags |= OBJECT_NORMALS;
    ASSERT_EQ(o->MakePrimitive(PRIMITIVE_PLANE, &plane), ERR_OK);
    ExpectVec(Pos(o, 0), c.first.x, c.first.y, c.first.z);
    // The normal request is dropped: the builder's normals stay.
    ExpectVec(Normal(o, 3), c.normal.x, c.normal.y, c.normal.z);
    EXPECT_FALSE(o->m_nCreationFlags & OBJECT_NORMALS);
  }
}

TEST_F(PrimitivesTest, BoxFacesAreStripsOfTheirOwnVertices) {
  C3DObject* o = Lit();
  // The first three values are half sizes: the corners lie at x = ±1, y = ±2 and z = ±3. The last
  // two are the texture bounds A = 0.25 and B = 0.75.
  BoxParams box = {1, 2, 3, 0, 0, 0, 0.25f, 0.75f};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_BOX, &box), ERR_OK);
  // Indexes count from the entry's base vertex, so each face repeats 0, 1, 2, 3 instead of running
  // on to 23.
  for (u32 i = 0; i < 24; ++i) EXPECT_EQ(o->GetIndex(i), i % 4);
  // Face 0 is z = +Z seen from outside; face 3 (x = -X) starts at (-X, Y, Z) with (A, A).
  ExpectVec(Pos(o, 0), -1, 2, 3);
  ExpectVec(Normal(o, 0), 0, 0, 1);
  EXPECT_FLOAT_EQ(UV(o, 0).x, 0.75f);
  EXPECT_FLOAT_EQ(UV(o, 0).y, 0.25f);
  // Vertex 12 opens face 3 (3 x 4) and lies on the same corner as vertex 0. The corner is stored
  // once per face because normal and texture coordinates differ between the faces.
  ExpectVec(Pos(o, 12), -1, 2, 3);
  EXPECT_FLOAT_EQ(UV(o, 12).x, 0.25f);
  // Layout 2 looks from inside: face 0 is x = +X with its normal inwards.
  box.nLayout = 2;
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_BOX, &box), ERR_OK);
  ExpectVec(Pos(o, 0), 1, 2, -3);
  ExpectVec(Normal(o, 0), -1, 0, 0);
  ExpectVec(Normal(o, 23), 0, -1, 0);

  // Draws the last box built through the null device, which logs one record for each entry drawn.
  o->Render();
  ASSERT_EQ(Device().drawLog.size(), 6u);
  for (const DrawRecordNULL& r : Device().drawLog) {
    EXPECT_EQ(r.nPrimitiveKind, PRIMITIVE_TRIANGLE_STRIP);
    EXPECT_EQ(r.nPrimitiveCount, 2u);
    // The six faces share one index list, so face e starts at position 4e.
    EXPECT_EQ(r.nStartIndex, 4 * r.nEntry);
  }
}

TEST_F(PrimitivesTest, AxesAreThreeColouredLines) {
  C3DObject* o = Lit();
  // Each line has two vertices of its own, with the origin at 0, 2 and 4. Repeating the origin
  // lets both ends of a line carry its colour, which is why vertex 2 is already green.
  AxesParams axes = {5, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_AXES, &axes), ERR_OK);
  EXPECT_EQ(Indexes(o, 6), (std::vector<u32>{0, 1, 2, 3, 4, 5}));
  ExpectVec(Pos(o, 1), 5, 0, 0);
  ExpectVec(Pos(o, 3), 0, 5, 0);
  ExpectVec(Pos(o, 5), 0, 0, 5);
  ExpectVec(Pos(o, 4), 0, 0, 0);
  EXPECT_EQ(o->GetVertexColor(2), 0xFF00FF00u);
  EXPECT_EQ(o->GetVertexColor(5), 0xFF0000FFu);
}

TEST_F(PrimitivesTest, FourSidedViewConeHasTheScreensShape) {
  C3DObject* o = Lit();
  ViewConeParams cone = {4, 2, 10, 0.5f, 0xFF000001, 0xFF000002};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_VIEW_CONE, &cone), ERR_OK);
  // The second value moves the cone back along z: the apex lies at -2 and the rim at 10 - 2 = 8.
  ExpectVec(Pos(o, 0), 0, 0, -2);
  EXPECT_EQ(o->GetVertexColor(0), 0xFF000001u);
  const f32 r = std::tan(0.5f) * 10.0f;
  // With an angle of 0.5 and a length of 10, r is about 5.46, so c is about 3.86 and sy about
  // 5.15. The corners sit at 45 degrees, and the factor 4/3 applies to the height alone.
  const f32 c = r * std::cos(0.78539816f);
  const f32 sy = r * std::sin(0.78539816f) * (4.0f / 3.0f);
  ExpectVec(Pos(o, 1), -c, sy, 8);  // upper left first
  ExpectVec(Pos(o, 2), -c, -sy, 8);
  ExpectVec(Pos(o, 3), c, -sy, 8);
  ExpectVec(Pos(o, 4), c, sy, 8);
  // Rim vertex 5 repeats vertex 1, because a fan joins neighbouring rim vertices and needs the
  // first one again to draw its last side.
  ExpectVec(Pos(o, 5), -c, sy, 8);
  EXPECT_EQ(o->GetVertexColor(5), 0xFF000002u);
}

TEST_F(PrimitivesTest, RoundViewConeClosesItsRim) {
  C3DObject* o = Lit();
  ViewConeParams cone = {3, 0, 4, 0.5f, 0, 0};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_VIEW_CONE, &cone), ERR_OK);
  // Radius angle x length / 2 = 1; the first rim vertex is one step (2 pi / 3) round.
  const f32 phi = 6.2831855f / 3.0f + 1.5707964f;
  // phi is 120 + 90 = 210 degrees, so the first rim vertex lies near (-0.866, -0.5). Three steps
  // later vertex 4 is back at the same place and closes the rim.
  ExpectVec(Pos(o, 1), std::cos(phi), std::sin(phi), 4);
  ExpectVec(Pos(o, 4), Pos(o, 1).x, Pos(o, 1).y, 4);
  // No sides: one finite rim vertex and nothing drawn.
  cone.nSides = 0;
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_VIEW_CONE, &cone), ERR_OK);
  // With no sides there is no step to divide the circle into, and the vertex stays at the start
  // angle of 90 degrees, which is (0, 1).
  ExpectVec(Pos(o, 1), 0, 1, 4);
}

// ---- Curved shapes --------------------------------------------------------------------------

TEST_F(PrimitivesTest, SphereRingsPolesAndCaps) {
  C3DObject* o = Lit();
  SphereParams three = {1, 3, 0, 0};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_SPHERE, &three), ERR_OK);
  // Three segments give three top pole vertices, 0 to 2, so the first ring starts at 3. The first
  // triangle joins pole 0 to ring vertices 4 and 3.
  EXPECT_EQ(Indexes(o, 3), (std::vector<u32>{0, 4, 3}));

  SphereParams four = {1, 4, 0, 0};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_SPHERE, &four), ERR_OK);
  // Ring 2 (phi = pi) lies in y = 0; its vertex 0 is number (n+1)2 - 1 = 9.
  ExpectVec(Pos(o, 9), -1, 0, 0);
  // The sphere has radius 1, so a vertex's normal equals its position.
  ExpectVec(Normal(o, 9), -1, 0, 0);
  // A pole is stored once per segment, at 0 to 3 on top and 19 to 22 below. The position is the
  // same, but each copy has its own u, so every cap triangle gets a separate strip of the texture.
  for (u32 i = 0; i < 4; ++i) {
    ExpectVec(Pos(o, i), 0, 1, 0);
    EXPECT_FLOAT_EQ(UV(o, i).x, static_cast<f32>(i) / 4.0f);
    EXPECT_FLOAT_EQ(UV(o, i).y, 0.0f);
    ExpectVec(Pos(o, 19 + i), 0, -1, 0);
    ExpectVec(Normal(o, 19 + i), 0, -1, 0);
    EXPECT_FLOAT_EQ(UV(o, 19 + i).y, 1.0f);
  }
  // The ring's last vertex repeats its first with u = 1.
  ExpectVec(Pos(o, 13), Pos(o, 9).x, Pos(o, 9).y, Pos(o, 9).z);
  EXPECT_FLOAT_EQ(UV(o, 13).x, 1.0f);
  // The bottom cap ends on the bottom pole.
  EXPECT_EQ(o->GetIndex(71), 22u);

  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_HALF_SPHERE, &four), ERR_OK);
  // The half sphere uses the same vertex numbers as the sphere, but a ring covers half a turn, so
  // its last vertex lies opposite the first instead of on it.
  ExpectVec(Pos(o, 9), 1, 0, 0);
  ExpectVec(Pos(o, 13), -1, 0, 0);  // half a turn round
}

TEST_F(PrimitivesTest, DiscIsAFanWithAClosedRim) {
  C3DObject* o = Lit();
  DiscParams disc = {2, 4, 0, 2, 0, 0xFF000001, 0, 1, 1};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_DISC, &disc), ERR_OK);
  ExpectVec(Pos(o, 0), 0, 0, 0);
  EXPECT_FLOAT_EQ(UV(o, 0).x, 0.5f);
  // The diameter is 2, so the rim lies at radius 1. The texture maps the disc into a square with
  // the centre at (0.5, 0.5), which puts the rim vertex at z = 1 on the edge v = 0.
  ExpectVec(Pos(o, 4), 0, 0, 1);
  EXPECT_NEAR(UV(o, 4).x, 0.5f, kPrimitiveEps);
  EXPECT_NEAR(UV(o, 4).y, 0.0f, kPrimitiveEps);
  ExpectVec(Pos(o, 5), Pos(o, 1).x, Pos(o, 1).y, Pos(o, 1).z);
  ExpectVec(Normal(o, 3), 0, 1, 0);
  // Another texture mode gives (0, 0); a height puts the centre above the rim on every axis.
  struct {
    u32 axis;
    vec3 centre, normal;
  } const axes[] = {{0, {0, 0, 0.5f}, {0, 0, -1}}, {1, {0.5f, 0, 0}, {1, 0, 0}}, {2, {0, 0.5f, 0}, {0, 1, 0}}};
  // The object and the record type stay the same while the axis changes, so a wrong axis mapping
  // shows in the centre, the normal or the rim.
  for (const auto& a : axes) {
    DiscParams cone = {2, 4, 1, a.axis, 7, 0, 0, 1, 1};
    ASSERT_EQ(o->MakePrimitive(PRIMITIVE_DISC, &cone), ERR_OK);
    ExpectVec(Pos(o, 0), a.centre.x, a.centre.y, a.centre.z);
    ExpectVec(Normal(o, 2), a.normal.x, a.normal.y, a.normal.z);
    const vec3 rim = Pos(o, 2);
    // The product picks out the rim's height along the axis: the centre lies at 0.5 and the rim at
    // -0.5, and 0.5 x -0.5 = -0.25.
    EXPECT_NEAR(rim.x * a.centre.x + rim.y * a.centre.y + rim.z * a.centre.z, -0.25f, kPrimitiveEps);
    EXPECT_FLOAT_EQ(UV(o, 2).x, 0.0f);
  }
}

TEST_F(PrimitivesTest, TubeColumnsCloseTheWall) {
  C3DObject* o = Lit();
  // The first two values are the top and bottom diameters, 2 and 4, and the height is 1. Column k
  // holds its top vertex at 2k and its bottom vertex at 2k + 1.
  TubeParams tube = {2, 4, 1, 0, 3, 0, 0, 0, 0, 1, 0.5f};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_TUBE, &tube), ERR_OK);
  // Columns at 0, pi and 2 pi: top radius 1 at y = 0.5, bottom radius 2 at y = -0.5.
  ExpectVec(Pos(o, 0), 0, 0.5f, 1);
  ExpectVec(Pos(o, 1), 0, -0.5f, 2);
  ExpectVec(Pos(o, 2), 0, 0.5f, -1);
  // Column 2 lies on column 0 again but has u = 0 where column 0 has u = 1, so the texture runs
  // once round the wall without jumping back.
  ExpectVec(Pos(o, 4), 0, 0.5f, 1);
  ExpectVec(Normal(o, 3), 0, 1, 0);
  EXPECT_FLOAT_EQ(UV(o, 0).x, 1.0f);
  EXPECT_FLOAT_EQ(UV(o, 1).y, 0.5f);
  EXPECT_FLOAT_EQ(UV(o, 4).x, 0.0f);
  // Along z, texture mode 1.
  tube.nAxis = 2;
  tube.nTextureMode = 1;
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_TUBE, &tube), ERR_OK);
  ExpectVec(Pos(o, 0), 1, 0, 0.5f);
  ExpectVec(Pos(o, 3), -2, 0, -0.5f);
  // In this mode the two vertices of one column, 2 and 3, have u = 1 and u = 0, so u follows the
  // height of the tube.
  EXPECT_FLOAT_EQ(UV(o, 2).x, 1.0f);
  EXPECT_FLOAT_EQ(UV(o, 3).x, 0.0f);
}

TEST_F(PrimitivesTest, TubeHonoursANormalRequest) {
  C3DObject* o = Lit(0, OBJECT_NORMALS);
  TubeParams tube = {2, 2, 1, 0, 8, 0, 0, 0, 0, 1, 1};
  // Unlike the plane, which drops the request and keeps its own normals, the tube has its normals
  // computed from the triangles.
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_TUBE, &tube), ERR_OK);
  EXPECT_FALSE(o->m_nCreationFlags & OBJECT_NORMALS);
  // A cylinder's computed normals are horizontal, not the written (0, 1, 0).
  for (u32 v = 0; v < 16; ++v) EXPECT_NEAR(Normal(o, v).y, 0.0f, kPrimitiveEps) << v;
}

TEST_F(PrimitivesTest, DishRingsRiseTowardTheRim) {
  C3DObject* o = Lit();
  // Four segments and three rings: the centre is vertex 0, and rings 0 to 2 take vertices 1 to 4,
  // 5 to 8 and 9 to 12.
  DishParams dish = {4, 4, 2, 0.5f, 3, 0, 0xFF000001, 0};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_DISH, &dish), ERR_OK);
  EXPECT_EQ(Indexes(o, 12), (std::vector<u32>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));
  // The first quad joins ring 0 and ring 1: A, B, C, D, A, C.
  EXPECT_EQ(Indexes(o, 18), (std::vector<u32>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 5, 6, 2, 1, 6}));
  // Ring 0: R = d / S; ring 1: R grows by half the rest, raised by H(1 - f).
  const f32 r0 = 4.0f / 3.0f, r1 = r0 + (4.0f - r0) * 0.5f;
  const vec3 ring0 = Pos(o, 4), ring1 = Pos(o, 8);
  // The radii are halved because r0 and r1 are diameters: 4/3 and 8/3 give circles of radius 2/3
  // and 4/3.
  EXPECT_NEAR(std::hypot(ring0.x, ring0.y), r0 / 2, kPrimitiveEps);
  EXPECT_NEAR(ring0.z, 0.0f, kPrimitiveEps);
  EXPECT_NEAR(std::hypot(ring1.x, ring1.y), r1 / 2, kPrimitiveEps);
  EXPECT_NEAR(ring1.z, 1.0f, kPrimitiveEps);
  // Ring 1 rises by half of the height 2, and ring 2 by half of what is left: 1 + 0.5 = 1.5.
  EXPECT_NEAR(Pos(o, 12).z, 1.5f, kPrimitiveEps);
  // The last n vertices are never written.
  EXPECT_EQ(o->GetVertexColor(12), 0xFF000001u);
  // The vertex count of 1 + 4 x 4 = 17 includes four more than the 13 that the centre and three
  // rings fill; they read as zero, and the index list must not name them.
  for (u32 v = 13; v < 17; ++v) EXPECT_EQ(o->GetVertexColor(v), 0u) << v;

  // Axes 1 and 2 keep every ring on a circle in ring 0's plane, raised along the axis.
  for (u32 axis : {1u, 2u}) {
    dish.nAxis = axis;
    ASSERT_EQ(o->MakePrimitive(PRIMITIVE_DISH, &dish), ERR_OK);
    const vec3 p = Pos(o, 8);
    const f32 up = axis == 1 ? p.x : p.y;
    // For axis 1 the ring lies in y and z, for axis 2 in x and z. Only the other in-plane
    // component changes, so z can be used for both.
    const f32 a = axis == 1 ? p.y : p.x;
    EXPECT_NEAR(up, 1.0f, kPrimitiveEps);
    EXPECT_NEAR(std::hypot(a, p.z), r1 / 2, kPrimitiveEps);
  }
}

}  // namespace
