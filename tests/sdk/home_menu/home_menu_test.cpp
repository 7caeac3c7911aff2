/*
 * Drives a scripted home menu through its entry points, on guest memory the tests lay out by hand.
 * The fixture writes one set-up object, create reads it, a script fixes how long the menu stays
 * open and with what result, and begin opens it. Updates then answer -1 while it is open and 0
 * once it has closed, after which the result is read. The checks look at return values and at the
 * recorded state, including the vertices drawn. The last test turns to the console's answers for
 * remotes and mixer, and to what a runtime reset clears.
 */
#include "sdk/home_menu/home_menu.h"

#include <bit>
#include <vector>

#include "runtime/mmio.h"
#include "runtime/runtime.h"
#include "sdk/gx/gx.h"
#include "tests/support/guest_test.h"

namespace {
constexpr uint32_t kObject = 0x80500000u, kMode = 0x80510000u, kStatus = 0x80520000u;
constexpr uint32_t kCallback = 0x817E0200u;

class HomeMenuStandInTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    gx_reset();
    // Eight consecutive words from +0: four resources, the work area at +16, the sound callback at
    // +20, a zero, and the language at +28. The create test repeats these values, so the two
    // change together.
    put_words(kObject,
              {0x90080000u, 0x90100000u, 0x90200000u, 0x90300000u, 0x90400000u, kCallback, 0, 3});
    put_u32(kObject + 40, 0x1234);
    put_u32(kObject + 44, 0x80000);
    put_floats(kObject + 48, {0.75f, 1.25f, 1.0f});
    put_u32(kObject + 144, kMode);
    // Half of 640 and half of 456 give the 320 and 228 that the draw test expects at the
    // backdrop's corners.
    put_u16(kMode + 4, 640);
    put_u16(kMode + 8, 456);
  }
  // Channel i of the controller data at +64: status record, cursor, device type.
  void channel(uint32_t i, uint32_t status, float x, float y, uint32_t type) {
    // Records are 16 bytes apart: channel 2 has its status at +96, its cursor at +100 and +104 and
    // its type at +108. Four channels end at +128, below the render mode pointer at +144.
    put_u32(kObject + 64 + 16 * i, status);
    put_floats(kObject + 68 + 16 * i, {x, y});
    put_u32(kObject + 76 + 16 * i, type);
  }
  int32_t update() { return hle_home_menu_update(&c, kObject + 64); }
};

TEST_F(HomeMenuStandInTest, CreateKeepsTheSetUpValues) {
  hle_home_menu_create(kObject);
  const HomeMenuSetup& s = home_menu_state().setup;
  EXPECT_EQ(home_menu_state().creates, 1u);
  EXPECT_EQ(s.object, kObject);
  EXPECT_EQ(s.resources,
            (std::array<uint32_t, 4>{0x90080000u, 0x90100000u, 0x90200000u, 0x90300000u}));
  EXPECT_EQ(s.work, 0x90400000u);
  EXPECT_EQ(s.sound_callback, kCallback);
  EXPECT_EQ(s.language, 3u);
  EXPECT_EQ(s.resource4_size, 0x1234u);
  EXPECT_EQ(s.work_size, 0x80000u);
  EXPECT_EQ(s.factor, 0.75f);
  EXPECT_EQ(s.adjust_x, 1.25f);
  EXPECT_EQ(s.adjust_y, 1.0f);
  EXPECT_EQ(s.render_mode, kMode);
}

// With 3 open updates, updates 0, 1 and 2 answer -1 and the fourth closes the menu; with 0 the
// first one does. The runs share one create, so they also show that begin reopens a closed menu.
TEST_F(HomeMenuStandInTest, ARunStaysOpenForTheScriptAndClosesWithItsResult) {
  struct Case {
    uint32_t open_updates;
    int32_t result;
  } cases[] = {{0, kHomeMenuBackToGame},
               {1, kHomeMenuBackToGame},
               {3, kHomeMenuRestart},
               {2, kHomeMenuToSystem}};
  hle_home_menu_create(kObject);
  EXPECT_EQ(update(), 0) << "closed before any begin";
  for (const Case& k : cases) {
    home_menu_script({k.open_updates, k.result, {}});
    hle_home_menu_begin();
    EXPECT_TRUE(home_menu_state().open);
    for (uint32_t n = 0; n < k.open_updates; ++n) EXPECT_EQ(update(), -1) << n;
    EXPECT_EQ(update(), 0);
    EXPECT_FALSE(home_menu_state().open);
    EXPECT_EQ(update(), 0) << "stays closed";
    EXPECT_EQ(hle_home_menu_get_result(), k.result);
  }
  hle_home_menu_set_adjust(1);
  EXPECT_EQ(home_menu_state().adjust, 1);
  EXPECT_EQ(home_menu_state().begins, 4u);
}

TEST_F(HomeMenuStandInTest, AHomePressClosesTheMenuBackToTheGame) {
  hle_home_menu_create(kObject);
  // Ten open updates and a different scripted result, so neither the early close nor the
  // back-to-game answer can come from the script.
  home_menu_script({10, kHomeMenuRestart, {}});
  hle_home_menu_begin();
  channel(2, kStatus, 0.5f, -0.5f, 1);
  put_u32(kStatus + 4, 0x0800);  // A: not Home
  EXPECT_EQ(update(), -1);
  put_u32(kStatus + 4, 0x8000);  // Home newly pressed
  EXPECT_EQ(update(), 0);
  EXPECT_EQ(hle_home_menu_get_result(), kHomeMenuBackToGame);
  // Each update records one frame of all channels, so index 1 is the Home press. Channel 0 was not
  // filled in and compares equal to a default record.
  ASSERT_EQ(home_menu_state().frames.size(), 2u);
  EXPECT_EQ(home_menu_state().frames[1][2], (HomeMenuChannel{kStatus, 0.5f, -0.5f, 1}));
  EXPECT_EQ(home_menu_state().frames[1][0], (HomeMenuChannel{}));
}

TEST_F(HomeMenuStandInTest, StopClosesAnOpenMenu) {
  hle_home_menu_create(kObject);
  home_menu_script({10, kHomeMenuToSystem, {}});
  hle_home_menu_begin();
  hle_home_menu_stop();
  EXPECT_EQ(home_menu_state().stops, 1u);
  EXPECT_EQ(update(), 0);
  EXPECT_EQ(hle_home_menu_get_result(), kHomeMenuBackToGame);
  // Stopping a menu that is already closed still counts.
  hle_home_menu_stop();
  EXPECT_EQ(home_menu_state().stops, 2u);
}

TEST_F(HomeMenuStandInTest, ScriptedSoundsGoThroughTheGamesCallback) {
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  // Arguments arrive in r3 and r4 and the answer returns in r3. Adding 100 to r4 ties each answer
  // to its request: 16 gives 116.
  Fake callback(kCallback, [&](Ctx* k) {
    asked.push_back({k->r[3], k->r[4]});
    k->r[3] = k->r[4] + 100;
  });
  hle_home_menu_create(kObject);
  // The first number of each sound is the update it is due on, counted from 0. The menu closes on
  // update 3, so the sound for update 9 is not asked for; the two due on update 2 keep their
  // order.
  home_menu_script({3, kHomeMenuBackToGame, {{0, 5, 1}, {2, 5, 16}, {2, 4, 3}, {9, 5, 2}}});
  hle_home_menu_begin();
  while (update() < 0) {
  }
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{5, 1}, {5, 16}, {4, 3}}));
  EXPECT_EQ(home_menu_state().sound_answers, (std::vector<int32_t>{101, 116, 103}));
}

TEST_F(HomeMenuStandInTest, DrawsTheBackdropAndTheCursorsOfChannelsWithRecords) {
  hle_home_menu_create(kObject);
  channel(0, kStatus, 0, 0, 0);
  channel(3, kStatus + 132, 0, 0, 0);
  put_floats(kObject + 180, {10.0f, 20.0f});
  // Cursor positions are 8 bytes apart, so channel 3's is 24 bytes on.
  put_floats(kObject + 180 + 24, {-30.0f, 40.0f});
  // The state the game prepares: format 4, two float coordinates and an RGB8 colour.
  hle_gx_clear_vertex_descriptors();
  hle_gx_set_vertex_attribute_format(4, kGxAttrPos, 0, 4, 0);
  hle_gx_set_vertex_attribute_format(4, kGxAttrClr0, 0, 1, 0);
  hle_gx_set_vertex_descriptor(kGxAttrPos, 1);
  hle_gx_set_vertex_descriptor(kGxAttrClr0, 1);
  hle_home_menu_draw();
  EXPECT_EQ(home_menu_state().draws, 1u);
  ASSERT_EQ(gx_draws().size(), 1u);
  const GxDraw& d = gx_draws()[0];
  EXPECT_EQ(d.primitive, kGxQuads);
  EXPECT_EQ(d.vtx_fmt, 4u);
  // Four vertices for the backdrop and four for each of the two channels with a status record;
  // channels 1 and 2 add none.
  EXPECT_EQ(d.nverts, 12u);
  EXPECT_TRUE(d.complete());
  // A vertex is five writes: x and y as 4-byte floats, then three colour bytes. Vertex v therefore
  // starts at word 5 * v, with its first colour byte at 5 * v + 2.
  auto vertex_x = [&](size_t v) { return std::bit_cast<float>(d.words[5 * v].value); };
  auto vertex_y = [&](size_t v) { return std::bit_cast<float>(d.words[5 * v + 1].value); };
  EXPECT_EQ(vertex_x(0), -320.0f);
  EXPECT_EQ(vertex_y(0), -228.0f);
  EXPECT_EQ(vertex_x(2), 320.0f);
  EXPECT_EQ(vertex_y(2), 228.0f);
  // Cursor quads reach 8 units from their centre: 10 - 8 = 2, 20 + 8 = 28 and -30 - 8 = -38.
  EXPECT_EQ(vertex_x(4), 2.0f);  // channel 0's cursor quad around (10, 20)
  EXPECT_EQ(vertex_y(6), 28.0f);
  EXPECT_EQ(vertex_x(8), -38.0f);  // channel 3's around (-30, 40)
  EXPECT_EQ(d.words[2], (GatherWrite{0x40, 1}));
  EXPECT_EQ(d.words[5 * 4 + 2], (GatherWrite{0xFF, 1}));
  EXPECT_EQ(d.words[3 * 5 + 1], (GatherWrite{f32_bits(228.0f), 4}));
}

TEST_F(HomeMenuStandInTest, ConsoleAnswersAsScriptedAndResets) {
  HomeMenuConsole& con = home_menu_console();
  EXPECT_EQ(home_menu_console_wpad_probe(0, kStatus), -1) << "no remote by default";
  EXPECT_EQ(home_menu_console_kpad_read(0, kStatus, 16), 0);
  con.probe[1] = 0;
  con.device_type[1] = 2;
  con.records[1] = 20;
  con.record_bytes[1] = {1, 2, 3, 4};
  put_u32(kStatus + 4, 0xEEEEEEEEu);
  EXPECT_EQ(home_menu_console_wpad_probe(1, kStatus + 64), 0);
  EXPECT_EQ(R32(kStatus + 64), 2u);
  EXPECT_EQ(home_menu_console_wpad_probe(4, kStatus + 64), -1);
  EXPECT_EQ(home_menu_console_kpad_read(1, kStatus, 16), 16) << "at most the buffer's records";
  EXPECT_EQ(home_menu_console_kpad_read(1, kStatus, 0), 0);
  EXPECT_EQ(R32(kStatus), 0x01020304u);
  EXPECT_EQ(R32(kStatus + 4), 0xEEEEEEEEu) << "only the given bytes are written";
  home_menu_console_mixer_store(1, 0x12345);
  home_menu_console_mixer_store(3, 7);
  // Only the low 16 bits are kept, so 0x12345 reads back as 0x2345. The store to channel 3 is
  // neither kept nor counted.
  EXPECT_EQ(home_menu_console_mixer_get(1), 0x2345u);
  EXPECT_EQ(home_menu_console_mixer_get(3), 0u);
  EXPECT_EQ(con.mixer_stores, 1u);
  // Gives the reset a create count and a script to clear; the updates below would stay open for
  // seven calls if the script survived.
  hle_home_menu_create(kObject);
  home_menu_script({7, kHomeMenuRestart, {}});
  runtime_reset();
  EXPECT_EQ(home_menu_console().probe[1], -1);
  EXPECT_EQ(home_menu_console_mixer_get(1), 0u);
  EXPECT_EQ(home_menu_state().creates, 0u);
  hle_home_menu_begin();
  EXPECT_EQ(update(), -1) << "the default script keeps the menu open for one update";
  EXPECT_EQ(update(), 0);
  EXPECT_EQ(hle_home_menu_get_result(), kHomeMenuBackToGame);
}
}  // namespace
