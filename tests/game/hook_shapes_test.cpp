// The shapes of the hooks the game's tables hold, checked at compile time against their
// declarations.
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "game/frontend/language_texts.h"
#include "game/frontend/save_messages.h"
#include "game/scenes/intro_scene.h"
#include "game/scenes/play_modes.h"
#include "game/scenes/play_scene_hooks.h"
#include "game/scenes/play_scene_update.h"
#include "game/scenes/ranking_scene.h"
#include "game/scenes/scene_hooks.h"
#include "game/scenes/select_scene.h"
#include "game/scenes/session_end_scene.h"
#include "game/text/loading_screen.h"
#include "game/video/remote_input.h"

namespace {
// The scene table and the boot-file mode table hold hooks of one shape each.
template <class H>
constexpr bool kUpdateHook = std::is_same_v<typename H::Result, int32_t>&&
    std::is_same_v<typename H::Params, std::tuple<float>>;
// Enter and exit hooks return nothing and take nothing, so the parameter tuple must be empty. No
// type can meet both this and kUpdateHook, since its Result would have to be void and int32_t at
// once. A type with no Result or Params member stops the build instead of giving false.
template <class H>
constexpr bool kPlainHook =
    std::is_void_v<typename H::Result>&& std::is_same_v<typename H::Params, std::tuple<>>;
// The match is exact, with no conversions: a hook declared to return uint32_t or to take a double
// would fail. decltype only looks at the declaration, so no hook runs.
static_assert(kUpdateHook<decltype(scenes::scene9_update)> &&
              kUpdateHook<decltype(scenes::scene8_update)> &&
              kUpdateHook<decltype(scenes::scene10_update)> &&
              kUpdateHook<decltype(scenes::scene12_update)> &&
              kUpdateHook<decltype(scenes::ranking_scene_update)> &&
              kUpdateHook<decltype(scenes::session_end_scene_update)> &&
              kUpdateHook<decltype(scenes::play_scene_update)> &&
              kUpdateHook<decltype(scenes::scene6_update)> &&
              kUpdateHook<decltype(scenes::select_scene_update)>);
// Some scenes are listed for one side only, such as enter for scene 12 and exit for the ranking
// scene.
static_assert(kPlainHook<decltype(scenes::scene9_enter)> &&
              kPlainHook<decltype(scenes::scene9_exit)> &&
              kPlainHook<decltype(scenes::scene12_enter)> &&
              kPlainHook<decltype(scenes::play_scene_enter)> &&
              kPlainHook<decltype(scenes::play_scene_exit)> &&
              kPlainHook<decltype(scenes::intro_scene_enter)> &&
              kPlainHook<decltype(scenes::select_scene_exit)> &&
              kPlainHook<decltype(scenes::ranking_scene_exit)>);
// Mode steps are held to the same shape as scene updates, one float in and an int32_t out,
// although they are declared in four namespaces.
static_assert(kUpdateHook<decltype(scenes::play_mode_step)> &&
              kUpdateHook<decltype(scenes::stage_test_mode_step)> &&
              kUpdateHook<decltype(video::input_test_step)> &&
              kUpdateHook<decltype(text::text_test_mode_step)> &&
              kUpdateHook<decltype(frontend::language_test_mode_step)> &&
              kUpdateHook<decltype(frontend::load_screen_test_step)> &&
              kUpdateHook<decltype(frontend::save_screen_test_step)>);
}  // namespace
