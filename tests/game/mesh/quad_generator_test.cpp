/*
 * Checks the generator and regenerator of a textured quad by comparing the guest memory they write
 * with values worked out separately in single precision. One helper recomputes width, corners,
 * texture coordinates and squared radius, and most checks compare bit patterns, so a different
 * rounding order fails. The first fixture puts the generator's constants into guest memory before
 * a test runs, and a creation fake records the meshes asked for. The second fixture adds a
 * hand-built mesh and a recorded memcpy, so that rewriting in place can be compared with fresh
 * generation from the same inputs.
 */
#include "game/mesh/quad_generator.h"

#include <cmath>
#include <limits>
#include <vector>

#include "sdk/crt/crt.h"
#include "tests/game/mesh/mesh_shape_fakes.h"
#include "tests/support/mem_fakes.h"

namespace {
namespace mo = mesh::mesh_object;
namespace qm = mesh::quad_pixel_map;

// The mesh's arrays lie 0x1000 apart, so the 64-byte fills in the regeneration fixture cannot run
// into each other.
constexpr uint32_t kMap = 0x80500000, kName = 0x80500100;
constexpr uint32_t kMesh = 0x80510000, kMeshVerts = 0x80511000, kMeshIndices = 0x80512000,
                   kMeshUvs = 0x80513000;
// All three are exact in binary, which lets the first test compare with plain literals.
constexpr float kA = 0.5f, kZ0 = 0.0f, kQ = 0.25f;

// The quad the generators are documented to build, in single precision and that order.
struct Expected {
  float w, xyz[12], uv[8], r2;
};
// With 4x3 pixels and h = 1.5, w = 2, x = 1 and ha = 0.75. Centred, y runs from -0.75 to 0.75;
// with bottom set it runs from 0 to 1.5.
Expected expected(int32_t pw, int32_t ph, float h, bool bottom, float a = kA, float z0 = kZ0,
                  float q = kQ) {
  Expected e;
  // The product is rounded before the division; dividing first could change the last bit.
  e.w = (float(pw) * h) / float(ph);
  const float x = a * e.w, ha = h * a;
  // The shift is ha, not h / 2, so the top follows the extent constant. -ha + ha gives +0, and the
  // sign matters because bits are compared.
  const float top = bottom ? ha + ha : ha, low = bottom ? -ha + ha : -ha;
  // Coordinates end one pixel short of 1: 4 pixels give u = 0.75, and 1 pixel gives 0.
  const float u = float(pw - 1) / float(pw), v = float(ph - 1) / float(ph);
  const float xyz[12] = {-x, top, z0, x, top, z0, -x, low, z0, x, low, z0};
  // z0 also serves as the starting texture coordinate, so a z0 of 0.125 shows up here as well as
  // in the depth.
  const float uv[8] = {z0, z0, u, z0, z0, v, u, v};
  std::copy(xyz, xyz + 12, e.xyz);
  std::copy(uv, uv + 8, e.uv);
  // With q = 0.25 this is the squared distance from the origin to the farthest corner. For w = 2
  // and h = 1.5 it is 2.25 + 1 = 3.25 when standing on y = 0, and 1.5625 when centred.
  e.r2 = bottom ? h * h + q * (e.w * e.w) : q * (h * h + e.w * e.w);
  return e;
}
std::vector<uint32_t> bits(const float* v, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(f32_bits(v[i]));
  return out;
}

class QuadGeneratorTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(mesh::kImgGenExtent, kA);
    put_f32(mesh::kImgGenZero, kZ0);
    put_f32(mesh::kImgQuadRadiusFactor, kQ);
    put_str(mesh::kQuadDefaultName, "quad");
    put_str(kName, "billboard");
    // The fill is non-zero so that the zeros expected for mode 0 must really have been written.
    mem_fill(kMap, 0xEE, qm::kSize + 4);
  }
  uint32_t generate(uint32_t name, int32_t pw, int32_t ph, int8_t mode, uint32_t map, int8_t origin,
                    float h) {
    return mesh::mesh_generate(&c, name, pw, ph, mode, map, origin, h);
  }
  // The origin byte is left out here; callers check it themselves. The mode sizes repeat the pixel
  // sizes when mode is on and are 0 otherwise.
  void expect_map(const Expected& e, int32_t pw, int32_t ph, bool mode, float h) {
    EXPECT_EQ(R32(kMap + qm::kQuadWidth), f32_bits(e.w));
    EXPECT_EQ(R32(kMap + qm::kQuadHeight), f32_bits(h));
    EXPECT_EQ(RS32(kMap + qm::kModeWidth), mode ? pw : 0);
    EXPECT_EQ(RS32(kMap + qm::kModeHeight), mode ? ph : 0);
    EXPECT_EQ(RS32(kMap + qm::kPixelWidth), pw);
    EXPECT_EQ(RS32(kMap + qm::kPixelHeight), ph);
    EXPECT_EQ(R32(kMap + qm::kScaleX), f32_bits(float(pw) / e.w));
    EXPECT_EQ(R32(kMap + qm::kScaleY), f32_bits(float(ph) / h));
  }
  MeshCreateFake create;
};

TEST_F(QuadGeneratorTest, FourByThreeImageAtOneAndAHalf) {
  const uint32_t m = generate(kName, 4, 3, 0, kMap, 0, 1.5f);
  ASSERT_EQ(create.made.size(), 1u);
  const CreatedMesh& q = create.made[0];
  EXPECT_EQ(m, q.mesh);
  EXPECT_EQ(q.vertex_count, mesh::kQuadVertexCount);
  EXPECT_EQ(q.index_count, mesh::kQuadIndexCount);
  EXPECT_EQ(q.colour, 0xFFFFFFFFu);
  EXPECT_EQ(q.flags, 0x103u);
  EXPECT_EQ(q.name, kName);
  // Corners run top left, top right, bottom left, bottom right, so the two triangles share the
  // edge between 1 and 2.
  EXPECT_EQ(q.index_list, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
  // w = 4 x 1.5 / 3 = 2: x from -1 to 1, y from -0.75 to 0.75.
  const float xyz[12] = {-1, 0.75f, 0, 1, 0.75f, 0, -1, -0.75f, 0, 1, -0.75f, 0};
  EXPECT_EQ(q.xyz_bits, bits(xyz, 12));
  EXPECT_EQ(q.u(1), 0.75f);
  EXPECT_EQ(q.v(2), 2.0f / 3.0f);
  EXPECT_EQ(RF32(kMap + qm::kQuadWidth), 2.0f);
  EXPECT_EQ(RF32(kMap + qm::kQuadHeight), 1.5f);
  EXPECT_EQ(RS32(kMap + qm::kPixelWidth), 4);
  EXPECT_EQ(RS32(kMap + qm::kPixelHeight), 3);
  EXPECT_EQ(RF32(kMap + qm::kScaleX), 2.0f);
  EXPECT_EQ(RF32(kMap + qm::kScaleY), 2.0f);
  // r^2 = q (h^2 + w^2) = 0.25 x 6.25.
  EXPECT_EQ(RF32(m + mo::kRadiusSquared), 1.5625f);
  EXPECT_EQ(RF32(m + mo::kRadius), 1.25f);
}

TEST_F(QuadGeneratorTest, OriginAndModeBytesAcrossSizes) {
  // The odd bytes are deliberate: any non-zero mode, even -1, counts as on, while only origin 1
  // moves the quad up, so 2 and -1 stay centred.
  struct Case {
    int32_t pw, ph;
    float h;
    int8_t mode, origin;
  } cases[] = {
      {4, 3, 1.5f, 0, 0},  {4, 3, 1.5f, 1, 1},     {640, 480, 3.3f, -1, 2}, {7, 13, 0.37f, 5, 1},
      {1, 1, 1.0f, 0, -1}, {333, 17, 10.1f, 0, 1}, {2048, 1, 0.01f, 1, 0},  {1, 999, 123.0f, 2, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.pw << "x" << k.ph << " h " << k.h << " mode "
                                    << int(k.mode) << " origin " << int(k.origin));
    create.made.clear();
    const bool bottom = k.origin == 1;
    const Expected e = expected(k.pw, k.ph, k.h, bottom);
    const uint32_t m = generate(0, k.pw, k.ph, k.mode, kMap, k.origin, k.h);
    ASSERT_EQ(create.made.size(), 1u);
    const CreatedMesh& q = create.made[0];
    // Name 0 was passed, so the default name's address is expected.
    EXPECT_EQ(q.name, mesh::kQuadDefaultName);
    EXPECT_EQ(q.xyz_bits, bits(e.xyz, 12));
    EXPECT_EQ(q.uv_bits, bits(e.uv, 8));
    expect_map(e, k.pw, k.ph, k.mode != 0, k.h);
    // The byte is stored as given, even when it selects no special placement.
    EXPECT_EQ(RS8(kMap + qm::kOrigin), k.origin);
    EXPECT_EQ(R32(m + mo::kRadiusSquared), f32_bits(e.r2));
    // The root is taken in double and then rounded once to single.
    EXPECT_EQ(R32(m + mo::kRadius), f32_bits(float(std::sqrt(double(e.r2)))));
  }
}

TEST_F(QuadGeneratorTest, ConstantsOfTheImageAreRead) {
  // Operands that do not divide evenly, so that w and r^2 round apart under another grouping
  // or with a product formed in double; the bits are worked out step by step in single.
  struct Case {
    float a, z0, q;
    int32_t pw, ph;
    float h;
    int8_t origin;
    uint32_t w_bits, r2_bits;
  } cases[] = {
      // q (h^2 + w^2), not q h^2 + q w^2 (0x40C00A07).
      {0.75f, 0.125f, 3.0f, 3, 7, 1.3f, 0, 0x3F0EA0EA, 0x40C00A06},
      // w = single(17 x 1.3) / 5, not the double quotient (0x408D70A4).
      {0.75f, 0.125f, 0.3f, 17, 5, 1.3f, 0, 0x408D70A3, 0x40CBC5FF},
      // Standing on y = 0: h^2 + q single(w^2), each product rounded.
      {0.75f, 0.125f, 0.3f, 17, 5, 1.3f, 1, 0x408D70A3, 0x40F1A120},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.pw << "x" << k.ph << " q " << k.q << " origin " << int(k.origin));
    create.made.clear();
    // Replacing the constants before each call makes a generator with built-in values fail.
    put_f32(mesh::kImgGenExtent, k.a);
    put_f32(mesh::kImgGenZero, k.z0);
    put_f32(mesh::kImgQuadRadiusFactor, k.q);
    const Expected e = expected(k.pw, k.ph, k.h, k.origin == 1, k.a, k.z0, k.q);
    const uint32_t m = generate(kName, k.pw, k.ph, 0, kMap, k.origin, k.h);
    EXPECT_EQ(create.made.at(0).xyz_bits, bits(e.xyz, 12));
    EXPECT_EQ(create.made.at(0).uv_bits, bits(e.uv, 8));
    // These literals do not come from expected(), so a grouping mistake shared by the helper and
    // the generator still shows.
    EXPECT_EQ(R32(kMap + qm::kQuadWidth), k.w_bits);
    EXPECT_EQ(R32(m + mo::kRadiusSquared), k.r2_bits);
  }
  // Without a map nothing but the mesh is written.
  mem_fill(kMap, 0xEE, qm::kSize);
  generate(kName, 10, 4, 0, 0, 0, 2.0f);
  EXPECT_EQ(get_bytes(kMap, qm::kSize), std::vector<uint8_t>(qm::kSize, 0xEE));
}

// The map does not depend on the mesh: creation fails and 0 is returned, yet every map field is
// filled.
TEST_F(QuadGeneratorTest, FailedCreateStillFillsTheMap) {
  create.fail = true;
  EXPECT_EQ(generate(kName, 4, 3, 1, kMap, 1, 1.5f), 0u);
  expect_map(expected(4, 3, 1.5f, true), 4, 3, true, 1.5f);
  EXPECT_EQ(R8(kMap + qm::kOrigin), 1u);
}

TEST_F(QuadGeneratorTest, ZeroSizesGiveInfinitiesAndNaN) {
  generate(kName, 4, 0, 0, kMap, 0, 1.0f);  // w = 4 / 0
  EXPECT_TRUE(std::isinf(RF32(kMap + qm::kQuadWidth)));
  EXPECT_EQ(RF32(kMap + qm::kScaleY), 0.0f);
  generate(kName, 0, 3, 0, kMap, 0, 1.0f);  // w = 0: pixels per unit 0 / 0
  EXPECT_EQ(RF32(kMap + qm::kQuadWidth), 0.0f);
  EXPECT_TRUE(std::isnan(RF32(kMap + qm::kScaleX)));
  generate(kName, 4, 3, 0, kMap, 0, 0.0f);  // height 0: w = 0 and both scales infinite
  EXPECT_EQ(RF32(kMap + qm::kQuadWidth), 0.0f);
  EXPECT_TRUE(std::isinf(RF32(kMap + qm::kScaleX)));
  EXPECT_TRUE(std::isinf(RF32(kMap + qm::kScaleY)));
  // The list is not cleared between calls, so 3 means that no zero size was turned away.
  EXPECT_EQ(create.made.size(), 3u);
}

// ---- Regeneration -------------------------------------------------------------------------------

class QuadRegenerateTest : public QuadGeneratorTest {
 protected:
  // The base set-up must run first, as it supplies the constants and the map. Zeroing the mesh
  // clears its copied flags and radius, so later non-zero values come from the call under test.
  // Each array gets 64 bytes of 0xDD, more than a quad needs, to expose an overrun.
  void SetUp() override {
    QuadGeneratorTest::SetUp();
    mem_fill(kMesh, 0, mo::kSize);
    put_str(kMesh + mo::kName, "kept");
    put_u32(kMesh + mo::kColour, 0x11223344);
    put_u16(kMesh + mo::kVertexCount, 4);
    put_u16(kMesh + mo::kIndexCount, 6);
    put_u32(kMesh + mo::kVertices, kMeshVerts);
    put_u32(kMesh + mo::kIndices, kMeshIndices);
    put_u32(kMesh + mo::kUvs, kMeshUvs);
    for (uint32_t a : {kMeshVerts, kMeshIndices, kMeshUvs}) mem_fill(a, 0xDD, 64);
  }
  // No origin is passed: it is taken from the map, which must already hold it.
  uint8_t regenerate(int32_t pw, int32_t ph, int8_t mode, float h) {
    return mesh::mesh_regenerate(&c, kMesh, kMap, pw, ph, mode, h);
  }
  Fake memcpy{crt::memcpy, fake_memcpy_body};
};

TEST_F(QuadRegenerateTest, RewritesTheArraysAsTheGeneratorBuildsThem) {
  struct Case {
    int32_t pw, ph;
    float h;
    int8_t mode, origin;
  } cases[] = {{4, 3, 1.5f, 0, 0}, {64, 32, 2.25f, 1, 1}, {5, 9, 0.3f, -3, 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pw);
    create.made.clear();
    generate(kName, k.pw, k.ph, k.mode, kMap, k.origin, k.h);
    ASSERT_EQ(create.made.size(), 1u);
    const CreatedMesh made = create.made[0];
    // From another size to this one: the same arrays, map and radius as generated.
    put_u8(kMap + qm::kOrigin, uint8_t(k.origin));
    // Going through another size first, such as 21x6 at height 3 for the 4x3 case, leaves wrong
    // values in the arrays that the second call has to replace.
    EXPECT_EQ(regenerate(k.pw + 17, k.ph + 3, 0, k.h * 2), 1u);
    // The fill stops before the origin byte, which the next call still has to read.
    mem_fill(kMap, 0xEE, qm::kOrigin);
    EXPECT_EQ(regenerate(k.pw, k.ph, k.mode, k.h), 1u);
    std::vector<uint32_t> xyz, uv;
    for (uint32_t i = 0; i < 12; ++i) xyz.push_back(R32(kMeshVerts + 4 * i));
    for (uint32_t i = 0; i < 8; ++i) uv.push_back(R32(kMeshUvs + 4 * i));
    EXPECT_EQ(xyz, made.xyz_bits);
    EXPECT_EQ(uv, made.uv_bits);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(R16(kMeshIndices + 2 * i), made.index_list[i]);
    const Expected e = expected(k.pw, k.ph, k.h, k.origin == 1);
    expect_map(e, k.pw, k.ph, k.mode != 0, k.h);
    EXPECT_EQ(RS8(kMap + qm::kOrigin), k.origin);  // read, not written
    EXPECT_EQ(R32(kMesh + mo::kRadiusSquared), f32_bits(e.r2));
    EXPECT_EQ(R32(kMesh + mo::kRadius), f32_bits(float(std::sqrt(double(e.r2)))));
  }
  // Exactly one quad's bytes are copied, with their flags set; the rest stays.
  EXPECT_EQ(R8(kMeshVerts + 48), 0xDDu);
  EXPECT_EQ(R8(kMeshIndices + 12), 0xDDu);
  EXPECT_EQ(R8(kMeshUvs + 32), 0xDDu);
  EXPECT_EQ(R8(kMesh + mo::kVerticesCopied), 1u);
  EXPECT_EQ(R8(kMesh + mo::kIndicesCopied), 1u);
  EXPECT_EQ(R8(kMesh + mo::kUvsCopied), 1u);
  const FakeCall& last = memcpy.calls().back();
  // Texture coordinates are copied last.
  EXPECT_EQ(last.arg(0), kMeshUvs);
  EXPECT_EQ(last.arg(2), 32u);
  EXPECT_EQ(get_str(kMesh + mo::kName), "kept");
  EXPECT_EQ(R32(kMesh + mo::kColour), 0x11223344u);
  EXPECT_EQ(R16(kMesh + mo::kVertexCount), 4u);
  EXPECT_EQ(R16(kMesh + mo::kIndexCount), 6u);
}

// The copies write a whole quad: a mesh without room for one is refused untouched.
TEST_F(QuadRegenerateTest, MeshWithoutTheQuadLayoutIsRefused) {
  // Each row breaks one requirement and keeps the other two, so every refusal has a single cause.
  struct Case {
    const char* what;
    uint16_t verts, indices;
    uint32_t uvs;
  } cases[] = {{"three vertices", 3, 6, kMeshUvs},
               {"five indices", 4, 5, kMeshUvs},
               {"no texture coordinates", 4, 6, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    put_u16(kMesh + mo::kVertexCount, k.verts);
    put_u16(kMesh + mo::kIndexCount, k.indices);
    put_u32(kMesh + mo::kUvs, k.uvs);
    EXPECT_EQ(regenerate(4, 3, 1, 1.5f), 0u);
    // No copy, an intact map fill and a radius still at 0 show that the layout is checked before
    // anything is written.
    EXPECT_EQ(memcpy.count(), 0u);
    EXPECT_EQ(R8(kMap), 0xEEu);
    EXPECT_EQ(R32(kMesh + mo::kRadius), 0u);
  }
}
}  // namespace
