/*
 * Checks the geometry that three mesh generators hand to mesh creation: a textured screen quad, a
 * cross of two quads and a square in a selectable plane. SetUp puts the constants they read into
 * guest memory, and the creation fake records its arguments as a CreatedMesh and answers a mesh
 * address. The tests compare that record, mostly bit for bit, and then the flags and radius in the
 * mesh itself, which the cross and the square fill in after creation and the quad leaves alone.
 * When creation answers 0, the generators return 0 as well.
 */
#include "game/mesh/fixed_generators.h"

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "game/flow/view_setup.h"
#include "game/mesh/mesh_objects.h"
#include "game/mesh/quad_generator.h"
#include "tests/game/mesh/mesh_shape_fakes.h"

namespace {
namespace mo = mesh::mesh_object;

constexpr uint32_t kName = 0x80500100;
constexpr float kZ0 = 0.0f, kOne = 1.0f, kA = 0.5f;

// Comparing bit patterns tells 0.0 from -0.0, which float equality does not.
std::vector<uint32_t> bits(std::initializer_list<float> v) {
  std::vector<uint32_t> out;
  for (float f : v) out.push_back(f32_bits(f));
  return out;
}

class FixedGeneratorTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(mesh::kImgGenZero, kZ0);
    put_f32(mesh::kImgGenOne, kOne);
    put_f32(mesh::kImgGenExtent, kA);
    put_f32(mesh::kImgScreenQuadZ, -5.0f);
    put_f32(mesh::kImgCrossNear, -0.25f);
    put_f32(mesh::kImgCrossFar, 0.25f);
    put_f32(mesh::kImgCrossLength, 4.0f);
    // Chosen apart from the other cross constants, whose farthest corner lies at squared distance
    // 0.25^2 + 4^2 = 16.0625, so a radius computed from the vertices would fail the check.
    put_f32(mesh::kImgCrossRadiusSquared, 6.25f);
    put_f32(flow::kViewWidth, 640.0f);
    put_f32(flow::kViewHeight, 528.0f);
    put_u32(flow::kViewFlags, 0);
    put_str(mesh::kScreenQuadName, "screen");
    put_str(kName, "mark");
  }
  MeshCreateFake create;
};

// ---- Screen quad ------------------------------------------------------------------------------

TEST_F(FixedGeneratorTest, ScreenQuadShowsTheImageInItsPowerOfTwoTexture) {
  // tw and th are the smallest powers of two not below pw and ph: 5 gives 8, while 4 and 1 stay as
  // they are. The last width needs 2^31, which does not fit a signed 32-bit integer, hence the
  // unsigned fields.
  struct Case {
    int32_t pw, ph;
    uint32_t tw, th;
  } cases[] = {{5, 3, 8, 4},
               {4, 4, 4, 4},
               {1, 1, 1, 1},
               {640, 480, 1024, 512},
               {1023, 2, 1024, 2},
               {1024, 1025, 1024, 2048},
               {0x7FFFFFFF, 3, 1u << 31, 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.pw << "x" << k.ph);
    create.made.clear();
    const uint32_t m = mesh::mesh_generate_b(&c, k.pw, k.ph);
    ASSERT_EQ(create.made.size(), 1u);
    const CreatedMesh& q = create.made[0];
    EXPECT_EQ(m, q.mesh);
    // The width 0x7FFFFFFF rounds to 2^31 as a float, so its u comes out as exactly 1.
    const float u = float(k.pw) / float(double(k.tw)), v = float(k.ph) / float(double(k.th));
    EXPECT_EQ(q.uv_bits, bits({kZ0, kZ0, u, kZ0, kZ0, v, u, v}));
  }
  // The edge cases named for it.
  const uint32_t m = mesh::mesh_generate_b(&c, 5, 3);
  EXPECT_EQ(m, create.made.back().mesh);
  EXPECT_EQ(create.made.back().u(3), 0.625f);
  EXPECT_EQ(create.made.back().v(3), 0.75f);
  mesh::mesh_generate_b(&c, 4, 3);
  EXPECT_EQ(create.made.back().u(1), 1.0f);
}

TEST_F(FixedGeneratorTest, ScreenQuadCoversTheViewAndMovesRightWithTheFlag) {
  // Bit 0x8 alone decides. With it the quad runs from x 640 to 1280; 0xFFFFFFF7 sets all the other
  // bits and still leaves the quad at 0.
  struct Case {
    uint32_t flags;
    float x0;
  } cases[] = {{0, kZ0}, {0x8, 640.0f}, {0xFFFFFFF7u, kZ0}, {0x18, 640.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    create.made.clear();
    put_u32(flow::kViewFlags, k.flags);
    mesh::mesh_generate_b(&c, 16, 16);
    ASSERT_EQ(create.made.size(), 1u);
    const CreatedMesh& q = create.made[0];
    const float x1 = 640.0f + k.x0;
    EXPECT_EQ(q.xyz_bits, bits({k.x0, kZ0, -5, x1, kZ0, -5, k.x0, 528, -5, x1, 528, -5}));
    EXPECT_EQ(q.vertex_count, 4u);
    // The two triangles walk their shared edge 1-2 in opposite directions, so both face the same
    // way. Unlike the cross, no reversed copies follow.
    EXPECT_EQ(q.index_list, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(q.colour, 0xFFFFFFFFu);
    EXPECT_EQ(q.name, mesh::kScreenQuadName);
    EXPECT_EQ(q.flags, 0x80B3u);
    EXPECT_EQ(q.unused, 0u);
    // Nothing is written into the mesh afterwards.
    EXPECT_EQ(R32(q.mesh + mo::kFlags), 0x80B3u);
    EXPECT_EQ(R8(q.mesh + mo::kRadius), MeshCreateFake::kRecordFill);
  }
}

TEST_F(FixedGeneratorTest, ScreenQuadRefusesSizesNotAboveZero) {
  struct Case {
    int32_t pw, ph;
  } cases[] = {{0, 3}, {5, 0}, {-1, 3}, {5, -7}, {std::numeric_limits<int32_t>::min(), 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.pw << "x" << k.ph);
    EXPECT_EQ(mesh::mesh_generate_b(&c, k.pw, k.ph), 0u);
  }
  // Sizes are checked before creation is tried, and the cases with a single bad side show that
  // width and height are both tested.
  EXPECT_EQ(create.create.count(), 0u);
}

TEST_F(FixedGeneratorTest, ScreenQuadFailedCreateGivesZero) {
  create.fail = true;
  EXPECT_EQ(mesh::mesh_generate_b(&c, 8, 8), 0u);
  EXPECT_EQ(create.create.count(), 1u);
}

// ---- Cross ------------------------------------------------------------------------------------

TEST_F(FixedGeneratorTest, CrossIsTwoDoubleSidedQuads) {
  const uint32_t m = mesh::mesh_generate_c(&c, kName);
  ASSERT_EQ(create.made.size(), 1u);
  const CreatedMesh& q = create.made[0];
  ASSERT_EQ(m, q.mesh);
  const float n = -0.25f, f = 0.25f, l = 4.0f;
  // Vertices 0, 1, 4 and 5 lie in the plane y = 0, and 2, 3, 6 and 7 in x = 0. Both quads run from
  // z 0 to 4 and cross along the z axis.
  EXPECT_EQ(q.xyz_bits, bits({n, kZ0, kZ0, f, kZ0, kZ0, kZ0, n, kZ0, kZ0, f, kZ0,
                              n, kZ0, l,   f, kZ0, l,   kZ0, n, l,   kZ0, f, l}));
  EXPECT_EQ(q.uv_bits, bits({kZ0, kZ0, kZ0, kOne, kZ0, kZ0, kZ0, kOne, kOne, kZ0, kOne, kOne, kOne,
                             kZ0, kOne, kOne}));
  // In each row the last six indices are the first six read backwards, which gives the back faces
  // their opposite winding.
  EXPECT_EQ(q.index_list, (std::vector<uint16_t>{0, 1, 4, 4, 1, 5, 5, 1, 4, 4, 1, 0,
                                                 2, 3, 6, 6, 3, 7, 7, 3, 6, 6, 3, 2}));
  EXPECT_EQ(q.vertex_count, 8u);
  EXPECT_EQ(q.colour, 0xFFFFFFFFu);
  EXPECT_EQ(q.name, kName);
  EXPECT_EQ(q.flags, 0x113u);
  EXPECT_EQ(R32(m + mo::kFlags), 0x113u | mesh::kFixedShapeFlagBit);
  EXPECT_EQ(RF32(m + mo::kRadiusSquared), 6.25f);
  EXPECT_EQ(RF32(m + mo::kRadius), 2.5f);
  // A name of 0 is handed on for mesh_create's default.
  mesh::mesh_generate_c(&c, 0);
  EXPECT_EQ(create.made.back().name, 0u);
}

TEST_F(FixedGeneratorTest, CrossAddsTheFixedShapeBitToWhatTheMeshHolds) {
  // The mesh the create answers already carries other bits: they stay.
  create.create.body([](Ctx* c) {
    mem_fill(0x80600000u, 0, mo::kSize);
    // The 0x113 of the cross already contains bit 0x2, so only flags that lack it, like these, can
    // show the bit being added. The result 0x40000002 also shows that the stored word is updated,
    // not rewritten from the creation argument.
    put_u32(0x80600000u + mo::kFlags, 0x40000000u);
    c->r[3] = 0x80600000u;
  });
  EXPECT_EQ(mesh::mesh_generate_c(&c, kName), 0x80600000u);
  EXPECT_EQ(R32(0x80600000u + mo::kFlags), 0x40000002u);
}

TEST_F(FixedGeneratorTest, CrossAndSquareWriteNothingWhenCreateFails) {
  // With address 0 as the answer, the flag and radius writes have to be skipped, since they would
  // land in low guest memory.
  create.fail = true;
  EXPECT_EQ(mesh::mesh_generate_c(&c, kName), 0u);
  EXPECT_EQ(mesh::mesh_generate_d(&c, kName, 0x100u, 1, 0, 2.0f), 0u);
  EXPECT_EQ(create.create.count(), 2u);
}

// ---- Square -----------------------------------------------------------------------------------

TEST_F(FixedGeneratorTest, SquareInThePlaneTheSelectorsChoose) {
  const float h = kA * 3.0f;
  const std::vector<uint32_t> xy = bits({h, h, kZ0, -h, h, kZ0, -h, -h, kZ0, h, -h, kZ0});
  const std::vector<uint32_t> yz = bits({kZ0, h, h, kZ0, -h, h, kZ0, -h, -h, kZ0, h, -h});
  const std::vector<uint32_t> xz = bits({h, kZ0, h, -h, kZ0, h, -h, kZ0, -h, h, kZ0, -h});
  // a is looked at first: a nonzero low byte gives XY whatever b holds. Otherwise b gives XZ when
  // its low byte is nonzero and YZ when it is zero. 0x100 has a zero low byte and so counts as 0.
  struct Case {
    uint32_t a, b;  // as the registers hold them: only the low bytes count
    const std::vector<uint32_t>& plane;
  } cases[] = {{1, 0, xy},         {1, 1, xy},        {0xFF, 0, xy},  {0, 0, yz},
               {0, 1, xz},         {0, 0x80, xz},     {0x100, 0, yz}, {0x100, 1, xz},
               {0x200, 0x300, yz}, {0x101, 0x100, xy}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.a << " " << k.b);
    create.made.clear();
    // Filling the registers by hand lets bits above the low byte reach the function: name in r3,
    // flags in r4, selectors in r5 and r6, scale in f1.
    c.r[3] = kName;
    c.r[4] = 0x100;
    c.r[5] = k.a;
    c.r[6] = k.b;
    c.f[1][0] = c.f[1][1] = 3.0;
    const uint32_t m = mesh::mesh_generate_d.tail(&c);
    ASSERT_EQ(create.made.size(), 1u);
    const CreatedMesh& q = create.made[0];
    EXPECT_EQ(m, q.mesh);
    EXPECT_EQ(q.xyz_bits, k.plane);
    EXPECT_EQ(q.uv_bits, bits({kZ0, kZ0, kZ0, kOne, kOne, kOne, kOne, kZ0}));
    EXPECT_EQ(q.index_list, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 0, 3, 2, 2, 1, 0}));
    EXPECT_EQ(q.colour, 0xFFFFFFFFu);
    EXPECT_EQ(q.name, kName);
    EXPECT_EQ(q.flags, 0x100u);
    EXPECT_EQ(R32(m + mo::kFlags), 0x102u);
    // r^2 = a s^2.
    EXPECT_EQ(RF32(m + mo::kRadiusSquared), 4.5f);
    EXPECT_EQ(R32(m + mo::kRadius), f32_bits(float(std::sqrt(4.5))));
  }
}

TEST_F(FixedGeneratorTest, SquareRadiusInSinglePrecisionAndTheDegenerateSquare) {
  // r^2 = 0.7 x single(s^2); for 0.09 both single(0.7 s) s and the double s^2 give 0x3BB9CB69.
  struct Case {
    float s;
    uint32_t r2_bits;
  } cases[] = {{0.09f, 0x3BB9CB68}, {7.3f, 0x42153646}, {123.456f, 0x4626B3E0}, {0.0f, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.s);
    put_f32(mesh::kImgGenExtent, 0.7f);
    const uint32_t m = mesh::mesh_generate_d(&c, 0, 0, 0, 0, k.s);
    EXPECT_EQ(R32(m + mo::kRadiusSquared), k.r2_bits);
    // The root is taken in double from the square already rounded to single, then rounded itself.
    // A scale of 0 gives a radius of 0.
    EXPECT_EQ(R32(m + mo::kRadius),
              f32_bits(float(std::sqrt(double(std::bit_cast<float>(k.r2_bits))))));
    // Selectors 0 and 0: the YZ plane, vertex 0 at (z0, h, h).
    EXPECT_EQ(create.made.back().x(0), kZ0);
    EXPECT_EQ(create.made.back().y(0), 0.7f * k.s);
    EXPECT_EQ(create.made.back().z(0), 0.7f * k.s);
  }
}
}  // namespace
