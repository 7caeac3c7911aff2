// Boot-time settings, the scene table's installation and the screen modules' set-up.
// The game module runs on through scene_frame.cpp and view_setup.cpp (the per-frame scene
// routines, the settings defaults and the view), in consecutive address ranges.
#include "game/flow/scene_table.h"

#include "runtime/guest.h"

namespace {
constexpr uint32_t kMemset = 0x8000443C;
constexpr uint32_t kGameRecordsClear = 0x80012A80;
constexpr uint32_t kInstanceTableCreate = 0x800211F8;
constexpr uint32_t kOverlayListInit = 0x80021AA0;
constexpr uint32_t kGameSettingsDefaults = 0x80023D08;
constexpr uint32_t kTimedOverlayInit = 0x80033700;
constexpr uint32_t kNameRecordsReset = 0x80035B44;
constexpr uint32_t kScreenDataAlloc = 0x8003FEE4;
constexpr uint32_t kUtilityStateClear = 0x8007F490;
constexpr uint32_t kPlayersBootInit = 0x800863C0;
constexpr uint32_t kPopupTableInit = 0x800A5888;
constexpr uint32_t kImpactMarksInit = 0x800A62C0;
constexpr uint32_t kSoundBankLoad = 0x800A6F5C;
constexpr uint32_t kClockNow = 0x800A8CEC;
constexpr uint32_t kScreenElementsInit = 0x800A952C;
constexpr uint32_t kLoadableSlotsInit = 0x800AA2FC;
constexpr uint32_t kSessionInit = 0x800AA9EC;
constexpr uint32_t kHudLayoutLoad = 0x800B1C5C;

constexpr uint32_t kMainSoundBank = 0x80190538;  // name of the main sound definition file
constexpr uint32_t kHudLayoutFile = 0x8019054B;
constexpr uint32_t kRecordFloat24 = 0x80389D80;  // f32 initial game_record +0x24

constexpr uint32_t kTimedOverlayReady = 0x80388848;  // u8
constexpr uint32_t kInstanceTables = 0x8038884C;     // 4 x u32
constexpr uint32_t kBootByte = 0x803889C8;           // u8 copy of game_settings +0x50

// The installed hooks {enter, update, draw, exit} per scene; zero rows stay zero.
struct SceneRow {
  uint32_t scene, enter, update, draw, exit;
};
constexpr SceneRow kScenes[] = {
    {1, 0, 0x80023AA4, 0, 0},                             // boot_scene_update
    {2, 0x8000F188, 0x8000F414, 0x8000F878, 0x8000F87C},  // attract: tasks, empty draw
    {3, 0, 0x8002BBC8, 0, 0},                             // end of a play
    {4, 0x800309A0, 0x80030EC8, 0, 0x80030D7C},
    {5, 0x8002BDF8, 0x8002C47C, 0x8002DCFC, 0x8002E188},  // the play scene
    {6, 0x80030404, 0x800304E0, 0, 0x8003089C},
    {7, 0x80028F50, 0x80029434, 0, 0x8002925C},
    {8, 0x80028200, 0x800282BC, 0, 0x80028464},
    {9, 0x80027860, 0x8002789C, 0, 0x80028010},
    {10, 0x800284B0, 0x80028784, 0, 0x80028ED0},
    {12, 0x800280C8, 0x800280CC, 0, 0},
};
}  // namespace

// Start-up defaults: the settings and the graphics start-up sizes. r3 = 1.
GUEST_FN(80023074, 136, flow::boot_settings_init) {
  call(c, kGameSettingsDefaults);
  uint32_t g = graphics_config::addr;
  W32(g + graphics_config::size_a, 0x8000);
  W32(g + graphics_config::size_b, 0x2000);
  W32(g + graphics_config::size_c, 0x2000);
  W32(g + graphics_config::width, 640);
  W32(g + graphics_config::height, 480);
  W8(kBootByte, R8(game_settings::addr + game_settings::byte_50));
  c->r[3] = 1;
}

// Installs every scene's hooks and resets the shared records for a new run; scene 1 becomes
// current without an enter hook. r3 = 1.
GUEST_FN(800230FC, 984, flow::scene_table_install) {
  call(c, kGameSettingsDefaults);
  call(c, kNameRecordsReset);
  call(c, kGameRecordsClear);
  call(c, kMemset, scene_table::addr, 0, scene_table::size);
  for (const SceneRow& s : kScenes) {
    uint32_t e = scene_table::entry(s.scene);
    W32(e + scene_hooks::enter, s.enter);
    W32(e + scene_hooks::update, s.update);
    W32(e + scene_hooks::draw, s.draw);
    W32(e + scene_hooks::exit, s.exit);
  }
  W8(kTimedOverlayReady, uint8_t(call<uint32_t>(c, kTimedOverlayInit)));
  W32(kCurrentScene, 1);
  call(c, kUtilityStateClear);
  call(c, kPopupTableInit);
  call(c, kPlayersBootInit);
  call(c, kSoundBankLoad, kMainSoundBank);
  const uint8_t flags[4] = {1, 1, 0, 1};
  for (uint32_t i = 0; i < 4; ++i)
    W32(kInstanceTables + 4 * i, call<uint32_t>(c, kInstanceTableCreate, uint32_t(flags[i])));
  uint32_t r = game_record::addr;
  mem_fill(r, 0, game_record::cleared);
  W32(r + game_record::selector_a, 0xFFFFFFFF);
  W32(r + game_record::selector_b, 0xFFFFFFFF);
  W8(r + game_record::byte_31, 0);
  call(c, kClockNow, r + game_record::stopwatch);
  W8(r + game_record::status_hold, 0);
  W8(r + game_record::byte_2b, 0);
  W32(r + game_record::texture_a, 0);
  W32(r + game_record::texture_b, 0);
  W32(r + game_record::float_24, R32(kRecordFloat24));
  call(c, kSessionInit);
  c->r[3] = 1;
}

// Boot-time set-up of the screen-side modules; r3 = the last set-up's result.
GUEST_FN(800234D4, 64, flow::screen_modules_init) {
  call(c, kOverlayListInit);
  call(c, kHudLayoutLoad, kHudLayoutFile);
  call(c, kScreenDataAlloc);
  call(c, kLoadableSlotsInit);
  call(c, kScreenElementsInit);
  c->r[3] = call<uint32_t>(c, kImpactMarksInit);
}
