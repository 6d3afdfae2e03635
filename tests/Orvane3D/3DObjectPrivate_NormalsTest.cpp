#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HeadlessEngine.h"
#include "Orvane3D/3DObject.h"
#include "Orvane3D/3DObjectPrimitive.h"

namespace {

constexpr f32 kNormalEps = 1e-5f;

struct EntryWords {
  u32 base, vertexCount, start, indexCount, primitives, kind;
};

class NormalsTest : public HeadlessEngineTest {
 protected:
  // A lit object from positions, an index list and entries; every normal starts at (9, 9, 9) so
  // that untouched normals show.
  C3DObject* Mesh(const std::vector<vec3>& positions, const std::vector<u32>& indexes,
                  const std::vector<EntryWords>& entries) {
    C3DObject* o = engine->CreateObject(OBJECT_LIT, 0);
    EXPECT_EQ(o->InitConstruct(static_cast<u32>(entries.size()), static_cast<u32>(positions.size()),
                               static_cast<u32>(indexes.size())),
              0);
    o->LockIndices();
    for (u32 v = 0; v < positions.size(); ++v) {
      o->SetVertex(v, positions[v].x, positions[v].y, positions[v].z, 0, 0, 0, 9, 9, 9, 0);
    }
    for (u32 i = 0; i < indexes.size(); ++i) o->SetIndex(i, indexes[i]);
    for (u32 e = 0; e < entries.size(); ++e) {
      const EntryWords& s = entries[e];
      o->SetEntry(e, s.base, s.vertexCount, s.start, s.indexCount, s.primitives, s.kind, 0, -1);
    }
    o->Update(0);
    return o;
  }
  static void Compute(C3DObject* o, bool smooth) {
    if (smooth) {
      o->ComputeSmoothNormals();
    } else {
      o->ComputeNormals();
    }
  }
  static void ExpectNormal(C3DObject* o, u32 v, vec3 expected) {
    vec3 n;
    o->GetVertexNormal(&n, v);
    EXPECT_NEAR(n.x, expected.x, kNormalEps) << "vertex " << v;
    EXPECT_NEAR(n.y, expected.y, kNormalEps) << "vertex " << v;
    EXPECT_NEAR(n.z, expected.z, kNormalEps) << "vertex " << v;
  }
  static vec3 Unit(f32 x, f32 y, f32 z) {
    const f32 l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l};
  }

  // Three faces about the origin, in this order: A (0, 1, 2) with normal +z, B (0, 2, 3) with
  // +x, C (0, 3, 1) with +y.
  const std::vector<vec3> corner = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<u32> threeFaces = {0, 1, 2, 0, 2, 3, 0, 3, 1};
};

class NormalsModeTest : public NormalsTest, public testing::WithParamInterface<bool> {};

TEST_P(NormalsModeTest, OneTriangleGetsItsFaceNormal) {
  C3DObject* o = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {{0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST}});
  Compute(o, GetParam());
  for (u32 v = 0; v < 3; ++v) ExpectNormal(o, v, {0, 0, 1});
}

// A strip exchanges the first two corners of every second triangle, so a flat quad faces one way.
TEST_P(NormalsModeTest, StripKeepsItsWinding) {
  C3DObject* o = Mesh({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2, 3},
                      {{0, 4, 0, 4, 2, PRIMITIVE_TRIANGLE_STRIP}});
  Compute(o, GetParam());
  for (u32 v = 0; v < 4; ++v) ExpectNormal(o, v, {0, 0, -1});
}

// The fan's centre is its own first index, wherever the entry starts; the smooth weights count
// the centre too, so it gets a finite normal.
TEST_P(NormalsModeTest, FanCentreIsItsFirstIndex) {
  C3DObject* o = Mesh({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}}, {0, 1, 3, 0, 1, 2},
                      {{0, 4, 0, 2, 1, PRIMITIVE_LINE_LIST}, {0, 4, 2, 4, 2, PRIMITIVE_TRIANGLE_FAN}});
  Compute(o, GetParam());
  for (u32 v = 0; v < 4; ++v) ExpectNormal(o, v, {0, 0, 1});
}

TEST_P(NormalsModeTest, LineAndPointEntriesAreSkipped) {
  for (u32 kind : {PRIMITIVE_LINE_LIST, PRIMITIVE_LINE_STRIP, PRIMITIVE_POINT_LIST}) {
    C3DObject* o =
        Mesh(corner, {0, 1, 2, 3, 0, 1, 2}, {{0, 4, 0, 4, 2, kind}, {0, 4, 4, 3, 1, PRIMITIVE_TRIANGLE_LIST}});
    Compute(o, GetParam());
    ExpectNormal(o, 0, {0, 0, 1});
    ExpectNormal(o, 3, {0, 0, 0});  // only the line or point entry uses it
  }
}

// Entries that name positions or vertices beyond the object: only whole triangles inside both
// count, and nothing outside the object is read or written.
TEST_P(NormalsModeTest, EntriesBeyondTheObjectAreBounded) {
  const std::vector<EntryWords> bad = {
      {0, 3, 0, 300, 100, PRIMITIVE_TRIANGLE_LIST},   // index count past the list
      {0, 3, 1, 5, 0xFFFFFFF0, PRIMITIVE_TRIANGLE_STRIP},  // primitive count past the entry
      {0xFFFFFFFE, 50, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST},  // base vertex wraps past the vertices
      {2, 9, 0, 6, 4, PRIMITIVE_TRIANGLE_FAN},        // vertices past the end through the base
      {0, 3, 0xFFFFFFFF, 6, 2, PRIMITIVE_TRIANGLE_FAN},    // start past the list
      {0, 3, 3, 3, 1, PRIMITIVE_TRIANGLE_LIST},       // index value 7 names no vertex
  };
  for (const EntryWords& e : bad) {
    C3DObject* o = Mesh(corner, {0, 1, 2, 7, 2, 3}, {{0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST}, e});
    Compute(o, GetParam());
    vec3 n;
    for (u32 v = 0; v < 4; ++v) EXPECT_FALSE(std::isnan(o->GetVertexNormal(&n, v)->x));
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndSmooth, NormalsModeTest, testing::Bool());

// Plain normals are renormalised after every face: each face weighs as much as all before it.
TEST_F(NormalsTest, PlainNormalsDependOnFaceOrder) {
  C3DObject* o = Mesh(corner, threeFaces, {{0, 4, 0, 9, 3, PRIMITIVE_TRIANGLE_LIST}});
  o->ComputeNormals();
  const f32 h = std::sqrt(0.5f);
  ExpectNormal(o, 0, {0.5f, h, 0.5f});      // normalize(normalize(+z + +x) + +y)
  ExpectNormal(o, 1, Unit(0, 1, 1));       // A then C
  ExpectNormal(o, 3, Unit(1, 1, 0));       // B then C
}

// A degenerate face adds nothing.
TEST_F(NormalsTest, DegenerateFaceLeavesNormals) {
  C3DObject* o = Mesh(corner, {0, 1, 2, 0, 1, 1}, {{0, 4, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST}});
  o->ComputeNormals();
  ExpectNormal(o, 0, {0, 0, 1});
  ExpectNormal(o, 1, {0, 0, 1});
}

// Smooth weights scale the running sum: three faces of a list weigh 1/27, 1/9 and 1/3.
TEST_F(NormalsTest, SmoothWeightsScaleTheRunningSum) {
  C3DObject* o = Mesh(corner, threeFaces, {{0, 4, 0, 9, 3, PRIMITIVE_TRIANGLE_LIST}});
  o->ComputeSmoothNormals();
  ExpectNormal(o, 0, Unit(1.0f / 9, 1.0f / 3, 1.0f / 27));
  ExpectNormal(o, 1, Unit(0, 0.5f, 0.25f));  // A then C, count 2
  ExpectNormal(o, 2, Unit(0.5f, 0, 0.25f));  // A then B, count 2
}

// Vertices of one entry at one position share the mean of their normals; the same vertices in
// different entries keep their own.
TEST_F(NormalsTest, SmoothNormalsWeldWithinAnEntry) {
  // -0 and 0 are one position.
  const std::vector<vec3> seam = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.0f, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<u32> twoFaces = {0, 1, 2, 0, 1, 2};
  C3DObject* one = Mesh(seam, {0, 1, 2, 3, 4, 5}, {{0, 6, 0, 6, 2, PRIMITIVE_TRIANGLE_LIST}});
  one->ComputeSmoothNormals();
  ExpectNormal(one, 0, Unit(1, 0, 1));
  ExpectNormal(one, 3, Unit(1, 0, 1));
  ExpectNormal(one, 1, {0, 0, 1});

  C3DObject* two = Mesh(seam, twoFaces,
                        {{0, 3, 0, 3, 1, PRIMITIVE_TRIANGLE_LIST}, {3, 3, 3, 3, 1, PRIMITIVE_TRIANGLE_LIST}});
  two->ComputeSmoothNormals();
  ExpectNormal(two, 0, {0, 0, 1});
  ExpectNormal(two, 3, {1, 0, 0});
}

// A large grid welds in reasonable time: every vertex of a flat plane faces up.
TEST_F(NormalsTest, LargeGridGetsSmoothNormals) {
  C3DObject* o = engine->CreateObject(OBJECT_LIT, 0);
  PlaneParams plane = {10, 10, 256, 256, 2, 0, 0, 1, 1};
  ASSERT_EQ(o->MakePrimitive(PRIMITIVE_PLANE, &plane), 0);
  o->ComputeSmoothNormals();
  for (u32 v = 0; v < o->m_nVertexCount; v += 997) ExpectNormal(o, v, {0, 1, 0});
}

// Update meets a smooth request and drops it.
TEST_F(NormalsTest, UpdateComputesTheRequestedNormals) {
  C3DObject* o = engine->CreateObject(OBJECT_LIT | OBJECT_SMOOTH_NORMALS, 0);
  ASSERT_EQ(o->InitConstruct(1, 4, 9), 0);
  o->LockIndices();
  for (u32 v = 0; v < 4; ++v) o->SetVertex(v, corner[v].x, corner[v].y, corner[v].z, 0, 0, 0);
  for (u32 i = 0; i < 9; ++i) o->SetIndex(i, threeFaces[i]);
  o->SetEntry(0, 0, 4, 0, 9, 3, PRIMITIVE_TRIANGLE_LIST, 0, -1);
  o->Update(0);
  EXPECT_FALSE(o->m_nCreationFlags & OBJECT_SMOOTH_NORMALS);
  ExpectNormal(o, 0, Unit(1.0f / 9, 1.0f / 3, 1.0f / 27));
}

}  // namespace
