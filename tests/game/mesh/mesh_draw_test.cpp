/*
 * Lays a four-vertex mesh and its material into guest memory, draws it and compares the logged
 * graphics calls and the vertex data streamed after them. The material decides between four paths:
 * a static quad, a movie, a textured mesh and an untextured one, and each path has its own exact
 * call list. Draws share a few globals, namely the last mode, frame and movie and the once-built
 * quad drawable with its ready byte, so the tests set these before drawing and look at them after.
 * Texture, movie and frame functions are fakes whose answers steer the choice of path.
 */
#include "game/mesh/mesh_draw.h"

#include <bit>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/flow/main_module.h"
#include "game/flow/view_setup.h"
#include "game/math/view_state.h"
#include "game/video/frame.h"
#include "game/video/movie_frames.h"
#include "game/video/movie_names.h"
#include "game/video/movie_quad_draw.h"
#include "runtime/mmio.h"
#include "sdk/crt/crt.h"
#include "sdk/gx/gx.h"
#include "sdk/mtx/mtx.h"
#include "tests/game/mesh/mesh_fixture.h"
#include "tests/support/gx_log.h"

namespace {
namespace mo = mesh::mesh_object;
namespace mm = mesh::mesh_material;

using Call = GxLoggedCall;
// Places in guest memory far enough apart not to overlap: the four vertices take 48 bytes, and the
// next block starts 0x1000 further on.
constexpr uint32_t kMesh = 0x80500000u, kMat = 0x80500100u, kIdx = 0x80501000u,
                   kVerts = 0x80502000u, kUvs = 0x80503000u, kMovie = 0x80504000u,
                   kSource = 0x80505000u, kMatrix = 0x80506000u;
constexpr uint32_t kFrame = 77;
constexpr int32_t kTex = 5;

// Expected entries of the vertex stream, each a value with its width in bytes. w32f holds the bits
// of the float, so coordinates are compared exactly.
GatherWrite w8(uint32_t v) { return {v, 1}; }
GatherWrite w16(uint32_t v) { return {v, 2}; }
GatherWrite w32f(float v) { return {f32_bits(v), 4}; }

// Four vertices, their coordinates and two triangles that use them out of order.
const float kPositions[4][3] = {{-1, 2, 0.5f}, {3, 4, -5}, {6.25f, -7, 8}, {9, 10, 11}};
// These values are exact in binary, and so is 1 - u in the mirrored movie test: 0.375 becomes
// 0.625.
const float kCoords[4][2] = {{0, 0.25f}, {0.5f, 0.75f}, {1, 0.125f}, {0.375f, 1}};
// Six indices for four vertices, with 0 and 3 used twice, so a draw that streams the vertices in
// array order cannot pass.
const std::vector<uint16_t> kTriangles = {2, 0, 3, 3, 0, 1};

// The plain path's calls: depth test with update, positions from their array by 16-bit index and
// the colour direct, with their formats; then `rest`.
std::vector<Call> plain_path_calls(std::initializer_list<Call> rest) {
  // Attribute 9 is the position, read by index from an array with a stride of 12 bytes (three
  // floats), and 11 is the colour, sent in the stream. Tests compare the entire list, so order
  // counts as well as content.
  std::vector<Call> calls = {
      {"GXSetZMode", {1, 3, 1}},
      {"gx_clear_vertex_descriptors", {}},
      {"gx_set_vertex_array", {9, kVerts, 12}},
      {"gx_set_vertex_descriptor", {9, 3}},
      {"gx_set_vertex_descriptor", {11, 1}},
      {"gx_set_vertex_attribute_format", {0, 9, 1, 4, 0}},
      {"gx_set_vertex_attribute_format", {0, 11, 1, 5, 0}},
  };
  calls.insert(calls.end(), rest);
  return calls;
}

// Holds the fakes and the test mesh for all tests below. The defaults lead to a plain draw: the
// texture is a palette texture, a movie frame is ready and the quad drawable is already built.
class MeshDrawTest : public MeshTest {
 protected:
  Fake frames_{video::video_frame_count}, flags_{draw2d::texture_get_flags},
      check_{draw2d::texture_entry_check}, bind_{draw2d::texture_bind},
      accessor_a_{video::movie_accessor_a}, accessor_b_{video::movie_accessor_b},
      set_frame_{video::movie_object_set_frame}, quad3d_{video::movie_quad3d_draw},
      prepare_{video::movie_prepare_draw}, restore_{video::movie_tev_restore};

  void SetUp() override {
    MeshTest::SetUp();
    gx_reset();
    frames_.returns(kFrame);
    // With this kind a texture is not looked up as a movie, so a test that wants that path has to
    // change the answer.
    flags_.returns(uint32_t(draw2d::texture_entry::kKindPalette));
    prepare_.returns(1);
    // Marked as built, so a draw does not construct the drawable; the test of the first draw
    // clears it again.
    put_u8(mesh::kMeshQuadDrawableReady, 1);
    // The draw reads its zero and unit from these image words. Some tests put other values here to
    // see which results depend on them.
    put_f32(mesh::kImgMeshZero, 0.0f);
    put_f32(mesh::kImgMeshUnit, 1.0f);
    for (uint32_t i = 0; i < 4; ++i) {
      for (uint32_t j = 0; j < 3; ++j) put_f32(kVerts + 12 * i + 4 * j, kPositions[i][j]);
      for (uint32_t j = 0; j < 2; ++j) put_f32(kUvs + 8 * i + 4 * j, kCoords[i][j]);
    }
    put_indices(kIdx, kTriangles);
  }

  // The test mesh: indices, vertices, coordinates when `uvs`, texture `tex`, the material's
  // colour bytes 0x11 0x22 0x33 0x44 and a clean colour word.
  void mesh_with(bool uvs, int32_t tex, uint32_t flags = 0) {
    // An address of 0 for the coordinates is how a mesh says it has none.
    lay_out(kMesh, kMat, kIdx, uint16_t(kTriangles.size()), kVerts, 4, uvs ? kUvs : 0);
    put_u32(kMesh + mo::kFlags, flags);
    put_u32(kMat + mm::kTexture, uint32_t(tex));
    put_bytes(kMat + mm::kRed, {0x11, 0x22, 0x33, 0x44});
  }
  void draw(uint32_t mesh = kMesh) { mesh::mesh_draw(&c, mesh, 1u); }

  // The positions the draw's 16-bit position indices select through the recorded array.
  static std::vector<std::vector<float>> drawn_positions(const GxDraw& d, uint32_t stride_words) {
    std::vector<std::vector<float>> out;
    const GxVtxArray a = gx_state().vtx_array[kGxAttrPos];
    // stride_words is the number of writes per vertex, and the position index is the first of each
    // group: 5 untextured, 6 textured, 9 on the movie path. A wrong number would take colour bytes
    // for indices.
    for (size_t i = 0; i < d.words.size(); i += stride_words) {
      // Follows the array as the hardware would: index 2 with a stride of 12 gives kVerts + 24,
      // the third vertex.
      uint32_t p = a.base + a.stride * d.words[i].value;
      out.push_back({RF32(p), RF32(p + 4), RF32(p + 8)});
    }
    return out;
  }
  static std::vector<std::vector<float>> expected_positions() {
    std::vector<std::vector<float>> out;
    // One position per index, not per vertex, so six entries with repeats.
    for (uint16_t i : kTriangles)
      out.push_back({kPositions[i][0], kPositions[i][1], kPositions[i][2]});
    return out;
  }
};

// ---- The plain paths ----

TEST_F(MeshDrawTest, TexturedMeshStreamsIndexColourAndCoordinateIndex) {
  // Bit 0x200 alone picks the destination factor: 0x201 behaves like 0x200, and 0x100 like 0.
  struct Case {
    uint32_t flags, dst;  // flags word, the blend's destination factor
  } cases[] = {{0, 5}, {0x200, 1}, {0x201, 1}, {0x100, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    // Empties the call and draw logs, so each case can count its calls and draws from zero.
    gx_reset();
    mesh_with(true, kTex, k.flags);
    // The fakes are not reset with the graphics log, so the bind is counted from here.
    const size_t binds = bind_.count();
    draw();
    // The coordinates come by index as well, with a stride of 8 bytes (two floats). The last
    // number of GXBegin is the index count, 6.
    const std::vector<Call> expect = plain_path_calls({
        {"gx_set_vertex_descriptor", {13, 3}},
        {"gx_set_vertex_attribute_format", {0, 13, 1, 4, 0}},
        {"gx_set_tex_gen_count", {1}},
        {"GXSetNumTevStages", {1}},
        {"gx_set_vertex_array", {13, kUvs, 8}},
        {"GXSetTevOp", {0, 0}},
        {"GXSetBlendMode", {1, 4, k.dst, 0}},
        {"GXBegin", {0x90, 0, 6}},
    });
    EXPECT_EQ(gx_logged_calls(), expect);
    ASSERT_EQ(bind_.count(), binds + 1);
    EXPECT_EQ(bind_.calls().back().arg(0), uint32_t(kTex));

    ASSERT_EQ(gx_draws().size(), 1u);
    const GxDraw& d = gx_draws()[0];
    std::vector<GatherWrite> words;
    // The same index is sent twice per vertex, at the start for the position and at the end for
    // the coordinate, with the four colour bytes between.
    for (uint16_t i : kTriangles) {
      for (GatherWrite w : {w16(i), w8(0x11), w8(0x22), w8(0x33), w8(0x44), w16(i)})
        words.push_back(w);
    }
    EXPECT_EQ(d.words, words);
    // 2 bytes of index, 4 of colour and 2 of index; complete() then checks the stream against the
    // count announced by GXBegin.
    EXPECT_EQ(d.vertex_size, 8u);
    EXPECT_TRUE(d.complete());
    EXPECT_EQ(drawn_positions(d, 6), expected_positions());
    const GxVtxArray t = gx_state().vtx_array[kGxAttrTex0];
    for (size_t v = 0; v < kTriangles.size(); ++v) {
      // Write 5 of each group of six is the coordinate index.
      const uint32_t p = t.base + t.stride * d.words[6 * v + 5].value;
      EXPECT_EQ(RF32(p), kCoords[kTriangles[v]][0]);
      EXPECT_EQ(RF32(p + 4), kCoords[kTriangles[v]][1]);
    }
    EXPECT_EQ(R32(mesh::kMeshDrawLastMode), mesh::kModeTextured);
    EXPECT_EQ(R32(mesh::kMeshDrawLastFrame), kFrame);
  }
}

// Without coordinates or without a texture the mesh is drawn untextured: back faces culled, no
// coordinate generator, the pass-colour stage, 6 bytes per index.
TEST_F(MeshDrawTest, MeshWithoutTextureOrCoordinatesIsDrawnUntextured) {
  // Both a texture and coordinates are needed for the textured path; either one alone is not
  // enough.
  struct Case {
    bool uvs;
    int32_t tex;
  } cases[] = {{false, kTex}, {true, 0}, {false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.uvs);
    gx_reset();
    // The flag that changes the blend of a textured mesh is set here, yet the expected list has no
    // blend call, so the flag has no effect on this path.
    mesh_with(k.uvs, k.tex, 0x200);
    draw();
    const std::vector<Call> expect = plain_path_calls({
        {"GXSetCullMode", {2}},
        {"gx_set_tex_gen_count", {0}},
        {"GXSetTevOp", {0, 4}},
        {"GXBegin", {0x90, 0, 6}},
    });
    EXPECT_EQ(gx_logged_calls(), expect);
    ASSERT_EQ(gx_draws().size(), 1u);
    const GxDraw& d = gx_draws()[0];
    // Five writes a vertex but six bytes, since the index takes two: 30 writes and 36 bytes for
    // the six indices.
    EXPECT_EQ(d.words.size(), 5 * kTriangles.size());
    EXPECT_EQ(d.bytes, 6 * kTriangles.size());
    EXPECT_TRUE(d.complete());
    EXPECT_EQ(drawn_positions(d, 5), expected_positions());
    EXPECT_EQ(R32(mesh::kMeshDrawLastMode), mesh::kModeUntextured);
  }
  // This includes the case that has a texture but no coordinates: a texture that cannot be used is
  // not bound either.
  EXPECT_EQ(bind_.count(), 0u);
}

TEST_F(MeshDrawTest, AChangedColourIsSentInTheNextDraw) {
  // Dirty: the colour word goes to the material bytes (red, green, blue, alpha) first.
  mesh_with(false, 0);
  // The colour word keeps alpha in its top byte: 0x80AABBCC is alpha 0x80, red 0xAA, green 0xBB,
  // blue 0xCC. The material stores alpha last, so the bytes are reordered on the way and not
  // copied as a word.
  put_u32(kMesh + mo::kColour, 0x80AABBCCu);
  put_u8(kMesh + mo::kColourDirty, 1);
  draw();
  EXPECT_EQ(get_bytes(kMat + mm::kRed, 4), (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0x80}));
  // Clearing the mark makes the copy happen once; the next draw leaves the material's bytes alone.
  EXPECT_EQ(R8(kMesh + mo::kColourDirty), 0u);
  const GxDraw& d = gx_draws().back();
  // The new colour is already in the draw that found the mark, right after the first index, 2.
  EXPECT_EQ((std::vector<GatherWrite>{d.words[0], d.words[1], d.words[2], d.words[3], d.words[4]}),
            (std::vector<GatherWrite>{w16(2), w8(0xAA), w8(0xBB), w8(0xCC), w8(0x80)}));

  // Clean: the material's bytes are sent as they stand, whatever the colour word says.
  put_bytes(kMat + mm::kRed, {1, 2, 3, 4});
  // Changing the word without setting the dirty byte has no effect on what is drawn, so code that
  // sets the colour must set both.
  put_u32(kMesh + mo::kColour, 0xFFFFFFFFu);
  draw();
  const GxDraw& e = gx_draws().back();
  EXPECT_EQ((std::vector<GatherWrite>{e.words[1], e.words[2], e.words[3], e.words[4]}),
            (std::vector<GatherWrite>{w8(1), w8(2), w8(3), w8(4)}));
}

TEST_F(MeshDrawTest, AnEmptyIndexListBeginsAnEmptyDraw) {
  mesh_with(true, kTex);
  // The draw is still begun, with a count of 0, and the frame is still recorded, so an empty mesh
  // counts as drawn.
  put_u16(kMesh + mo::kIndexCount, 0);
  draw();
  ASSERT_EQ(gx_draws().size(), 1u);
  EXPECT_EQ(gx_draws()[0].nverts, 0u);
  EXPECT_TRUE(gx_draws()[0].words.empty());
  EXPECT_EQ(R32(mesh::kMeshDrawLastFrame), kFrame);
}

TEST_F(MeshDrawTest, NoMeshDrawsNothing) {
  // With the ready byte clear, a draw that tested the mesh too late would build the quad drawable
  // first, and the checks below would show it.
  put_u8(mesh::kMeshQuadDrawableReady, 0);
  draw(0);
  EXPECT_TRUE(gx_calls().empty());
  EXPECT_EQ(frames_.count(), 0u);
  EXPECT_EQ(accessor_a_.count(), 0u);
  EXPECT_EQ(R8(mesh::kMeshQuadDrawableReady), 0u);
}

// ---- The static drawable and the frame globals ----

TEST_F(MeshDrawTest, TheFirstDrawSetsUpTheQuadDrawableAndRegistersItsDestruction) {
  put_u8(mesh::kMeshQuadDrawableReady, 0);
  // A value other than zero shows that the five floats come from this image word and are not
  // literal zeros.
  put_f32(mesh::kImgMeshZero, 0.125f);
  mesh_with(false, 0);
  draw();
  ASSERT_EQ(accessor_a_.count(), 1u);
  const FakeCall& a = accessor_a_.call(0);
  EXPECT_EQ(a.arg(0), mesh::kMeshQuadDrawable);
  EXPECT_EQ(a.arg(1), 0u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.farg(i), 0.125) << i;
  EXPECT_EQ(R8(mesh::kMeshQuadDrawableReady), 1u);
  // The registration record holds the destructor at offset 4 and its object at offset 8; the exit
  // code needs both to destroy the drawable.
  EXPECT_EQ(R32(mesh::kMeshQuadDrawableRegistration + 4), uint32_t(video::movie_quad_destroy));
  EXPECT_EQ(R32(mesh::kMeshQuadDrawableRegistration + 8), mesh::kMeshQuadDrawable);

  // The second draw finds the ready byte set and must not construct the drawable again, nor
  // register it twice.
  draw();
  EXPECT_EQ(accessor_a_.count(), 1u);

  // At exit the drawable's destructor runs on it.
  Fake destroy(video::movie_quad_destroy);
  // Runs the registered destructors, which proves that the record was linked in and not just
  // filled.
  crt_destroy_global_objects(&c);
  ASSERT_EQ(destroy.count(), 1u);
  EXPECT_EQ(destroy.call(0).arg(0), mesh::kMeshQuadDrawable);
}

TEST_F(MeshDrawTest, TheFirstDrawOfANewFrameForgetsTheLastMovie) {
  // Frame 77 is current. A last frame of 76 makes the draw forget the movie, while 77 keeps it, as
  // the same frame is still being drawn.
  struct Case {
    uint32_t last_frame, movie_after;
  } cases[] = {{kFrame - 1, 0}, {kFrame, 0x1234}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.last_frame);
    gx_reset();
    // A quad material while the boot flag is clear draws nothing and writes nothing else.
    mesh_with(true, kTex);
    put_u32(kMat + mm::kQuad, 1);
    put_u8(flow::kBootWord2Flag, 0);
    put_u32(mesh::kMeshDrawLastMovie, 0x1234);
    put_u32(mesh::kMeshDrawLastMode, 9);
    put_u32(mesh::kMeshDrawLastFrame, k.last_frame);
    draw();
    EXPECT_EQ(R32(mesh::kMeshDrawLastMovie), k.movie_after);
    EXPECT_EQ(R32(mesh::kMeshDrawLastMode), 9u);
    // A draw that puts nothing out does not record its frame, so after the first case the word
    // still says 76.
    EXPECT_EQ(R32(mesh::kMeshDrawLastFrame), k.last_frame);
    EXPECT_TRUE(gx_calls().empty());
    EXPECT_EQ(quad3d_.count(), 0u);
  }
}

// The path by the material: quad word 1 first; then a movie of the first binding, or of a
// movie texture; else plain.
TEST_F(MeshDrawTest, ThePathFollowsTheMaterial) {
  // The source's movie differs from the movie of the binding by 8, so the recorded movie tells
  // which of the two was used.
  put_u32(kSource + draw2d::movie_source::kMovie, kMovie + 8);
  put_u8(flow::kBootWord2Flag, 1);
  // A movie in the binding wins, and the texture entry is then not checked. A movie texture whose
  // check answers 0 falls back to the textured path, and a quad word of 2 does not select the
  // quad.
  struct Case {
    uint32_t quad, binding_movie, source;
    int32_t kind;
    uint32_t mode;   // kMode* of the path taken
    size_t checks;   // texture_entry_check calls
    uint32_t movie;  // the movie drawn on the movie path
  } cases[] = {
      {0, 0, 0, draw2d::texture_entry::kKindPalette, mesh::kModeTextured, 0, 0},
      {0, kMovie, 0, draw2d::texture_entry::kKindPalette, mesh::kModeMovie, 0, kMovie},
      {0, 0, kSource, draw2d::texture_entry::kKindMovie, mesh::kModeMovie, 1, kMovie + 8},
      {0, 0, 0, draw2d::texture_entry::kKindMovie, mesh::kModeTextured, 1, 0},
      {0, kMovie, kSource, draw2d::texture_entry::kKindMovie, mesh::kModeMovie, 0, kMovie},
      {1, kMovie, 0, draw2d::texture_entry::kKindPalette, mesh::kModeQuad, 0, 0},
      {2, 0, 0, draw2d::texture_entry::kKindPalette, mesh::kModeTextured, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(&k - cases));
    // A new fake for each case, so its call count starts at zero.
    Fake check(draw2d::texture_entry_check);
    check.returns(k.source);
    flags_.returns(uint32_t(k.kind));
    mesh_with(true, kTex);
    put_u32(kMat + mm::kQuad, k.quad);
    put_u32(kMat + mm::kMovieA, k.binding_movie);
    // Cleared so that the value found after the draw was written by this draw and not by the case
    // before.
    put_u32(mesh::kMeshDrawLastMovie, 0);
    draw();
    EXPECT_EQ(flags_.calls().back().arg(0), uint32_t(kTex));
    EXPECT_EQ(R32(mesh::kMeshDrawLastMode), k.mode);
    EXPECT_EQ(check.count(), k.checks);
    if (k.mode == mesh::kModeMovie) {
      EXPECT_EQ(R32(mesh::kMeshDrawLastMovie), k.movie);
    }
  }
}

// ---- The movie path ----

TEST_F(MeshDrawTest, MoviePathStreamsColourAndCoordinatesTwice) {
  for (uint32_t mirror : {0u, 1u}) {
    SCOPED_TRACE(mirror);
    gx_reset();
    mesh_with(true, kTex);
    put_u32(kMat + mm::kMovieA, kMovie);
    // The bit lies above the low byte, so the mirror word has to be tested as a whole and not as a
    // byte.
    put_u32(kMat + mm::kMirror, mirror ? 0x100u : 0u);
    const size_t restores = restore_.count();
    draw();
    // Depth update is off here, unlike on the plain path, and both coordinate sets, 13 and 14, are
    // sent directly instead of by index. The descriptors are cleared twice: once before the movie
    // is prepared and again before the final layout, so nothing from the first setup stays in it.
    const std::vector<Call> expect = {
        {"GXSetZMode", {1, 3, 0}},
        {"GXSetNumChans", {1}},
        {"gx_clear_vertex_descriptors", {}},
        {"gx_set_vertex_array", {9, kVerts, 12}},
        {"GXSetTevOp", {0, 1}},
        {"GXSetTevOrder", {0, 0, 0, 4}},
        {"gx_clear_vertex_descriptors", {}},
        {"gx_set_vertex_attribute_format", {0, 9, 1, 4, 0}},
        {"gx_set_vertex_descriptor", {9, 3}},
        {"gx_set_vertex_attribute_format", {0, 11, 1, 5, 0}},
        {"gx_set_vertex_descriptor", {11, 1}},
        {"gx_set_vertex_attribute_format", {0, 13, 1, 4, 0}},
        {"gx_set_vertex_descriptor", {13, 1}},
        {"gx_set_vertex_attribute_format", {0, 14, 1, 4, 0}},
        {"gx_set_vertex_descriptor", {14, 1}},
        {"GXBegin", {0x90, 0, 6}},
    };
    EXPECT_EQ(gx_logged_calls(), expect);
    // The movie code gets the addresses of the material's fields, not their values.
    const FakeCall& p = prepare_.calls().back();
    EXPECT_EQ(p.arg(0), kMat + mm::kMovieA);
    EXPECT_EQ(p.arg(1), kMat + mm::kMovieB);
    EXPECT_EQ(p.arg(2), kMat + mm::kPlaneBuffer);

    const GxDraw& d = gx_draws().back();
    std::vector<GatherWrite> words;
    for (uint16_t i : kTriangles) {
      // Mirroring turns u into 1 - u and leaves v alone, so the coordinate (0.375, 1) goes out as
      // (0.625, 1).
      const float u = mirror ? 1.0f - kCoords[i][0] : kCoords[i][0], v = kCoords[i][1];
      for (GatherWrite w :
           {w16(i), w8(0x11), w8(0x22), w8(0x33), w8(0x44), w32f(u), w32f(v), w32f(u), w32f(v)})
        words.push_back(w);
    }
    EXPECT_EQ(d.words, words);
    // 2 bytes of index, 4 of colour and two pairs of floats at 8 bytes each, in nine writes.
    EXPECT_EQ(d.vertex_size, 22u);
    EXPECT_TRUE(d.complete());
    EXPECT_EQ(drawn_positions(d, 9), expected_positions());
    // Each movie draw undoes its texture stage setup once, after streaming.
    EXPECT_EQ(restore_.count(), restores + 1);
    EXPECT_EQ(R32(mesh::kMeshDrawLastMovie), kMovie);
    EXPECT_EQ(R32(mesh::kMeshDrawLastMode), mesh::kModeMovie);
    EXPECT_EQ(R32(mesh::kMeshDrawLastFrame), kFrame);
  }
  EXPECT_EQ(bind_.count(), 0u);
}

// A movie mesh without coordinates takes the pass-colour stage and sends the pair (0, 0),
// mirrored as any other.
TEST_F(MeshDrawTest, MoviePathWithoutCoordinatesSendsZeroPairs) {
  for (uint32_t mirror : {0u, 1u}) {
    gx_reset();
    mesh_with(false, kTex);
    put_u32(kMat + mm::kMovieA, kMovie);
    put_u32(kMat + mm::kMirror, mirror);
    draw();
    const std::vector<Call> calls = gx_logged_calls();
    // The two checks below index into the list, so it must be long enough first.
    ASSERT_GE(calls.size(), 6u);
    // Op 4 stands here where a movie mesh with coordinates has op 1; the calls around it keep
    // their places.
    EXPECT_EQ(calls[4], (Call{"GXSetTevOp", {0, 4}}));
    EXPECT_EQ(calls[5], (Call{"gx_clear_vertex_descriptors", {}}));
    const GxDraw& d = gx_draws().back();
    ASSERT_EQ(d.words.size(), 9 * kTriangles.size());
    // The zero pair is mirrored too: 1 - 0 = 1, while v stays 0.
    const float u = mirror ? 1.0f : 0.0f;
    for (size_t v = 0; v < kTriangles.size(); ++v) {
      EXPECT_EQ(d.words[9 * v + 5], w32f(u));
      EXPECT_EQ(d.words[9 * v + 6], w32f(0.0f));
      EXPECT_EQ(d.words[9 * v + 7], w32f(u));
    }
  }
}

TEST_F(MeshDrawTest, MoviePathWithoutAFrameReadyDrawsNothing) {
  prepare_.returns(0);
  mesh_with(true, kTex);
  put_u32(kMat + mm::kMovieA, kMovie);
  // With the current frame stored, the draw has no reason to clear the last movie, so any change
  // to 0x999 would come from the movie path itself.
  put_u32(mesh::kMeshDrawLastFrame, kFrame);
  put_u32(mesh::kMeshDrawLastMovie, 0x999);
  put_u32(mesh::kMeshDrawLastMode, 4);
  draw();
  EXPECT_TRUE(gx_draws().empty());
  // The setup ends with the second of the two clears seen in a full draw or before it, so no
  // formats are set when no frame is ready.
  EXPECT_EQ(gx_logged_calls().back(), (Call{"gx_clear_vertex_descriptors", {}}));
  // The restore belongs to a finished movie draw and is left out when the preparation answers 0.
  EXPECT_EQ(restore_.count(), 0u);
  EXPECT_EQ(R32(mesh::kMeshDrawLastMovie), 0x999u);
  EXPECT_EQ(R32(mesh::kMeshDrawLastMode), 4u);
}

// ---- The static quad ----

TEST_F(MeshDrawTest, QuadPathDrawsTheStaticQuadAndRestoresTheProjection) {
  // With this flag clear, a quad material draws nothing at all.
  put_u8(flow::kBootWord2Flag, 1);
  // Unusual values for zero and unit, so each place where the quad path uses them can be
  // recognised in the results.
  put_f32(mesh::kImgMeshZero, 0.5f);
  put_f32(mesh::kImgMeshUnit, 1.5f);
  put_f32(mesh::kImgQuadFar, 900.0f);
  put_f32(flow::kViewWidth, 640.0f);
  put_f32(flow::kViewHeight, 480.0f);
  const float place[5] = {320, 240, 10, 20, -30};
  const uint32_t place_at[5] = {mesh::kImgQuadWidth, mesh::kImgQuadHeight, mesh::kImgQuadX,
                                mesh::kImgQuadY, mesh::kImgQuadZ};
  for (int i = 0; i < 5; ++i) put_f32(place_at[i], place[i]);
  put_floats(mesh::kImgQuadEye, {0, 0, 100});
  put_floats(mesh::kImgQuadUp, {0, 1, 0});
  put_f32(mesh::kImgQuadUp + 12, 7.0f);  // the image word past the up vector is not copied
  // A perspective projection in place before the draw.
  const uint32_t persp = 0x80507000u;
  mem_fill(persp, 0, 64);
  put_f32(persp, 2.0f), put_f32(persp + 8, 0.25f), put_f32(persp + 20, 3.0f);
  put_f32(persp + 24, 0.5f), put_f32(persp + 40, -1.0f), put_f32(persp + 44, -2.0f);
  hle_GXSetProjection(persp, 0);
  // Kept for comparison: after the draw the projection must hold these same values again.
  const GxState before = gx_state();
  gx_reset();
  // Set again after the reset, so a projection is in place and this call becomes entry 0 of the
  // log.
  hle_GXSetProjection(persp, 0);

  Fake ortho(mtx::C_MTXOrtho), look(mtx::C_MTXLookAt);
  std::vector<float> eye, up, target;
  // The three vectors are read while the call runs, because the memory that r4 to r6 point to need
  // not keep them once the draw returns.
  look.body([&](Ctx* k) {
    for (uint32_t i = 0; i < 3; ++i) {
      eye.push_back(RF32(k->r[4] + 4 * i));
      up.push_back(RF32(k->r[5] + 4 * i));
      target.push_back(RF32(k->r[6] + 4 * i));
    }
  });
  mesh_with(true, kTex);
  put_u32(kMat + mm::kQuad, 1);
  put_u32(kMat + mm::kMovieA, kMovie);
  put_u32(kMat + mm::kMovieAFrame, 42);
  fake_call_order().clear();
  draw();

  std::vector<uint32_t> order;
  // The frame count and the texture kind are asked on other paths too and say nothing about the
  // quad, so they are left out of the order.
  for (uint32_t a : fake_call_order())
    if (a != video::video_frame_count && a != draw2d::texture_get_flags) order.push_back(a);
  EXPECT_EQ(order,
            (std::vector<uint32_t>{mtx::C_MTXOrtho, mtx::C_MTXLookAt, video::movie_object_set_frame,
                                   video::movie_accessor_b, video::movie_quad3d_draw}));
  const std::vector<Call> calls = gx_logged_calls();
  // The test's own GXSetProjection and five calls from the draw.
  ASSERT_EQ(calls.size(), 6u);
  // The draw chooses where it saves the projection, so the address is taken from the log. The
  // restore must name the same place.
  const uint32_t saved = calls[1].second[0];
  const uint32_t proj = ortho.call(0).arg(0);
  EXPECT_EQ(calls[1], (Call{"GXGetProjectionv", {saved}}));
  // The depth test and depth update are both off while the quad is drawn.
  EXPECT_EQ(calls[2], (Call{"GXSetZMode", {0, 7, 0}}));
  EXPECT_EQ(calls[3], (Call{"GXSetProjection", {proj, 1}}));
  // The old projection must come back before the draw ends, or whatever is drawn next would use
  // the flat one.
  EXPECT_EQ(calls[4], (Call{"GXSetProjectionv", {saved}}));
  EXPECT_EQ(calls[5], (Call{"GXSetBlendMode", {1, 1, 0, 0}}));
  EXPECT_EQ(gx_state().proj_type, 0u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gx_state().proj[i], before.proj[i]) << i;

  const FakeCall& o = ortho.call(0);
  // The zero word gives top and left (0.5) and the unit word gives near (1.5). The view height is
  // the bottom, the view width the right side, and far has a word of its own.
  const double box[6] = {0.5, 480, 0.5, 640, 1.5, 900};  // top, bottom, left, right, near, far
  for (int i = 0; i < 6; ++i) EXPECT_EQ(o.farg(i), box[i]) << i;
  EXPECT_EQ(eye, (std::vector<float>{0, 0, 100}));
  EXPECT_EQ(up, (std::vector<float>{0, 1, 0}));
  // The target is a true zero although the zero word holds 0.5, so it does not come from that
  // word.
  EXPECT_EQ(target, (std::vector<float>{0, 0, 0}));

  // The drawable is shared by all quad meshes, so its movie, frame and place are set on each draw
  // before it is shown.
  EXPECT_EQ(R32(mesh::kMeshQuadDrawable + video::movie_quad::kMovie), kMovie);
  EXPECT_EQ(set_frame_.call(0).arg(0), mesh::kMeshQuadDrawable);
  EXPECT_EQ(set_frame_.call(0).arg(1), 42u);
  const FakeCall& b = accessor_b_.call(0);
  EXPECT_EQ(b.arg(0), mesh::kMeshQuadDrawable);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.farg(i), place[i]) << i;
  const FakeCall& q = quad3d_.call(0);
  EXPECT_EQ(q.arg(0), mesh::kMeshQuadDrawable);
  // The quad is drawn with the very matrix that the look-at call was given to fill.
  EXPECT_EQ(q.arg(1), look.call(0).arg(0));
  EXPECT_EQ((std::vector<uint32_t>{q.arg(2), q.arg(3), q.arg(4), q.arg(5)}),
            (std::vector<uint32_t>{255, 255, 255, 80}));
  EXPECT_EQ(q.farg(0), 0.5);
  EXPECT_EQ(q.farg(1), 0.5);
  // The mesh's own triangles are not streamed on this path; the quad stands in for them.
  EXPECT_TRUE(gx_draws().empty());
  EXPECT_EQ(R32(mesh::kMeshDrawLastMode), mesh::kModeQuad);
  EXPECT_EQ(R32(mesh::kMeshDrawLastFrame), kFrame);
}

// ---- With a model matrix ----

TEST_F(MeshDrawTest, DrawWithMatrixLoadsTheMatrixThenDraws) {
  // mesh_draw is a fake as well, so this test sees the wrapper alone. The local name hides the
  // fixture's draw().
  Fake empty(math::empty_function_d), load(math::model_matrix_load), draw(mesh::mesh_draw);
  mesh_with(false, 0, 0x1234);
  fake_call_order().clear();
  mesh::mesh_draw_with_matrix(&c, kMesh, kMatrix);
  // The matrix has to be loaded before the mesh is drawn, or the mesh would appear with the matrix
  // of the one before.
  EXPECT_EQ(fake_call_order(), (std::vector<uint32_t>{math::empty_function_d,
                                                      math::model_matrix_load, mesh::mesh_draw}));
  EXPECT_EQ(empty.call(0).arg(0), 0x1234u);
  EXPECT_EQ(load.call(0).arg(0), kMatrix);
  EXPECT_EQ(draw.call(0).arg(0), kMesh);
  EXPECT_EQ(draw.call(0).arg(1), 1u);

  fake_call_order().clear();
  // Without a mesh even the matrix is left unloaded, so the current one stays in use.
  mesh::mesh_draw_with_matrix(&c, 0, kMatrix);
  EXPECT_TRUE(fake_call_order().empty());
}
}  // namespace
