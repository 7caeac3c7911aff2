#include "tools/synthetic_road.h"

#include <iterator>
#include <vector>

#include "formats/game/definitions/deffile_files.h"
#include "formats/game/play/event_handlers.h"
#include "formats/sdk/audio_kit/sound_images.h"
#include "game/behaviours/object_groups.h"
#include "game/behaviours/procedural_effect_hit.h"
#include "game/definitions/deffile.h"
#include "game/flow/game_mode.h"
#include "game/flow/resource_sets_entry.h"
#include "game/play/loadable_slots.h"
#include "game/play/screen_elements.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/named_resources.h"
#include "game/pools/shared_utilities.h"
#include "game/scenes/intro_scene.h"
#include "game/scenes/name_entry_pieces.h"
#include "game/scenes/page_set_loader.h"
#include "game/scenes/ranking_names.h"
#include "game/scenes/ranking_scene.h"
#include "game/system/file_sets.h"

namespace {
namespace fsr = sys::file_set_record;

// The page set's timeline suffixes, by row (selector B).
constexpr uint32_t kTimelineSuffixes[] = {
    scenes::kImgTimelineVariant0, scenes::kImgTimelineVariant1, scenes::kImgTimelineVariant2};

// The area of the road's strings and records: above the play session's asset area, below the
// image's end.
constexpr uint32_t kRoadArea = 0x803B1000u;

uint32_t record(int32_t a, int32_t b) {
  return sys::kFileSetTable + fsr::kSize * uint32_t(3 * a + b);
}
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The definition reader's texts: tokens split at spaces, tabs and commas, files opened for
// reading, the running time starting at 0, the statement head words. The command table takes the
// first letter of the cleared word to the reader's case of command code 15 (the other letters
// to its unknown command), and the session script's handler table takes kind 15 to the
// session-cleared event (the other kinds to the event that does nothing).
void definition_reader(SyntheticImage& m) {
  m.str(defs::kDeffileDelimiters, " \t,");
  m.str(defs::kDeffileFileMode, "r");
  m.f32(defs::kDeffileTimeSeed, 0.0f);
  m.str(defs::kStatementWordCondition, "IF");
  m.str(defs::kStatementWordKindA, "ONCE");
  m.str(defs::kStatementWordKindB, "EACH");
  for (uint32_t ch = defs::kCommandFirst; ch <= defs::kCommandLast; ++ch)
    m.u32(defs::kDeffileCommandTable + 4 * (ch - defs::kCommandFirst),
          ch == uint8_t(kSyntheticRoadClearedWord[0]) ? deffile_files::kCaseEnd
                                                      : deffile_files::kCaseUnknown);
  // Command code 15 makes an event of kind 15.
  constexpr uint32_t kClearedKind = 15;
  namespace eh = event_handlers;
  for (uint32_t k = 0; k < play::kEventKindCount; ++k)
    m.u32(play::kEventHandlers + 4 * k,
          eh::kHandlers[k == kClearedKind ? eh::kCleared : eh::kNothing]);
}

// The screen transitions of the selection scene: kinds 1-3 are wipes, 4-7 short movies. The
// folder has none of the movies' pictures, so a movie ends in its first step: its switch point
// is its start. A step of at most a tenth of a second; a wipe of a fifth, switching halfway.
void transitions(SyntheticImage& m) {
  for (uint32_t kind = 1; kind <= 7; ++kind)
    m.u32(play::kScreenElementKinds + 4 * kind,
          kind <= 3 ? play::screen_element_wipe.addr : play::screen_element_movie.addr);
  m.f32(play::kImgSeZero, 0.0f);
  m.f32(play::kImgSeMaxStep, 0.1f);
  m.f32(play::kImgWipeCallbackTime, 0.1f);
  m.f32(play::kImgWipeEndTime, 0.2f);
  m.f32(play::kImgSeHalf, 0.0f);
  m.f32(play::kImgMovie6CallbackTime, 0.0f);
  m.f32(play::kImgMovie7CallbackTime, 0.0f);
}

static_assert(std::size(kSyntheticRoadGroupQuotas) == behaviours::kGroupCount);

// The object groups: a node whose mesh name begins with the prefix and two digits is in the group
// of that number. The kind table holds one kind, the panel (a node named with the panel prefix
// breaks into shards when hit, counting a panel break), then its terminator: every other node
// takes the default step. Group g of each road selection is complete after its quota of hits;
// group 2's quota of selections (1, 0), (1, 1) and (2, 1) is also their panel-break threshold.
void object_groups(SyntheticImage& m) {
  namespace kr = behaviours::object_kind_record;
  m.str(behaviours::kGroupPrefix, kSyntheticRoadGroupPrefix);
  m.str(behaviours::kKindTableEnd, "end");
  const uint32_t panel = behaviours::kObjectKindTable;
  m.str(panel + kr::kName, kSyntheticRoadPanelPrefix);
  m.u32(panel + kr::kHitRoutine, behaviours::procedural_effect_hit.addr);
  m.u32(panel + kr::kStepRoutine, behaviours::group_object_default_step.addr);
  m.u8(panel + kr::kKindByte, 0);
  m.u32(panel + kr::kCategory, 0);
  m.str(panel + kr::kSize + kr::kName, "end");
  for (const SyntheticRoadSelection& s : kSyntheticRoadSelections)
    for (uint32_t g = 0; g < behaviours::kGroupCount; ++g)
      m.u8(behaviours::kGroupQuotaCounts + behaviours::kQuotaRowA * uint32_t(s.a) +
               behaviours::kQuotaRowB * uint32_t(s.b) + g,
           s.quotas[g]);
}

// The page set a road selection shows while its session loads: its timeline is named by the
// column's page-name prefix (none: the folder has no page files, so the pages load nothing) and
// the row's timeline suffix. The timeline is read as "time slot" and "command" items; its one
// event ends it at the first step, as the page set ended without one.
void page_set(SyntheticImage& m, SyntheticFiles& files) {
  m.str(play::kSlotsTimelineMode, "r");
  m.str(play::kSlotsFmtEvent, "%f %d");
  m.str(play::kSlotsFmtCommand, "%d");
  for (const SyntheticRoadSelection& s : kSyntheticRoadSelections) {
    m.str(kTimelineSuffixes[s.b], synthetic_road_timeline(s.b));
    files[synthetic_road_timeline(s.b)] = bytes("0 255 0\n");
  }
}

// The sound lists the game mode loads: the menu's on entering scene 4, each selection's (its name
// formatted with the two selectors) on entering the play scene; each names one short sound.
void sound_lists(SyntheticImage& m, SyntheticFiles& files) {
  auto list = [&](const std::string& name, const std::string& wav) {
    files[name] = bytes(wav + "\n");
    files[wav] = sound_images::make(32000, 1, 3200);
  };
  m.str(flow::kMenuSoundFile, "menu.snd");
  list("menu.snd", "menu.wav");
  m.str(flow::kStageSoundFormat, "sel%d%d.snd");
  for (const SyntheticRoadSelection& s : kSyntheticRoadSelections) {
    const std::string sel = "sel" + std::to_string(s.a) + std::to_string(s.b);
    list(sel + ".snd", sel + ".wav");
  }
}

// Scene 6 after a cleared session: a frame time of at most a tenth of a second, the quad fading
// from full to its dim level over the first half second (K2 + (end - time) K1), phase 0 ending
// at kSyntheticScene6Phase0End.
void scene6(SyntheticImage& m) {
  using namespace scenes;
  m.f32(kScene6PhaseStart, 0.0f);
  m.f32(kScene6FrameCap, 0.1f);
  m.f32(kScene6FadeBase, 85.0f);
  m.f32(kScene6FadeSlope, 340.0f);
  m.f32(kScene6FadeEnd, 0.5f);
  m.f32(kScene6Phase0End, kSyntheticScene6Phase0End);
  m.f32(kScene6Phase2Fade, 510.0f);
}

// The ranking scene and its name entry: the five pictures (the panel, the erase and end keys,
// the strip of digits, the banner), the timers, the panel's slide, the banner's fades, the four
// forbidden words, the texts; and the names the ranking lists hold by default.
void ranking(SyntheticImage& m, SyntheticFiles& files) {
  using namespace scenes;
  struct Picture {
    uint32_t name_at;
    const char* name;
    uint16_t w, h;
  };
  const Picture pictures[] = {{kRankingTexture0, "rkpanel.tpl", kSyntheticRankingPanelWidth, 192},
                              {kRankingTexture1, "rkerase.tpl", 40, 40},
                              {kRankingTexture2, "rkend.tpl", 40, 40},
                              {kRankingTexture3, "rkdigits.tpl", 160, 16},
                              {kRankingTexture4, "rkbanner.tpl", 256, 64}};
  for (const Picture& p : pictures) {
    m.str(p.name_at, p.name);
    files[p.name] = synthetic_palette_file(p.w, p.h, 0xC0);
  }
  m.f32(kRankingTimerStart, 30.0f);
  m.f32(kRankingElapsedStart, 0.0f);
  m.f32(kImgPieceTimerStart, 0.0f);
  m.f32(kRankingInputThreshold, 0.0f);
  m.f32(kImgPanelWait, 0.25f);
  m.f32(kImgPanelRest, float(kSyntheticRankingPanelTop));
  m.f32(kImgPanelSlide, 400.0f);
  m.f32(kImgBannerDoneTime, 1.0f);
  m.f32(kImgBannerFull, 1.0f);
  m.f32(kImgBannerRate, 1.0f);
  m.f32(kImgBannerFadeIn, 4.0f);
  m.f32(kImgBannerFadeOut, 4.0f);
  const char* forbidden[kRankingForbiddenWordCount] = {"BAD", "EVIL", "UGH", "ZAP"};
  for (uint32_t i = 0; i < kRankingForbiddenWordCount; ++i)
    m.str(kRankingForbiddenWords + kRankingForbiddenWordSize * i, forbidden[i]);
  m.str(kImgNameEntryCellFormat, "%c");
  m.str(kRankingPanelTitle, "ENTER YOUR NAME");
  m.str(kRankingPanelName, "%s");
  m.str(kRankingPanelHint, "%d LEFT");
  m.str(kRankingPlatePrefix, "NAME ");
  const std::pair<uint32_t, const char*> names[] = {{pools::kImgDefaultName0, "ACE"},
                                                    {pools::kImgDefaultName1, "BEAM"},
                                                    {pools::kImgDefaultName2, "CORE"},
                                                    {pools::kImgDefaultName3, "DUSK"},
                                                    {pools::kImgDefaultName3Alt, "DAWN"}};
  for (const auto& [at, name] : names) m.str(at, name);
}
}  // namespace

std::string synthetic_road_timeline(int32_t b) { return "pages" + std::to_string(b) + ".tl"; }
std::string synthetic_road_definition(int32_t a, int32_t b) {
  return "road" + std::to_string(a) + std::to_string(b) + ".def";
}
std::string synthetic_road_set(int32_t a, int32_t b) {
  return "road" + std::to_string(a) + std::to_string(b) + ".set";
}

void synthetic_road_data(SyntheticImage& m, SyntheticFiles& files) {
  definition_reader(m);
  // No session reset is under way when the game starts.
  m.u8(play::kSessionResetIdle, 1);
  // No named-resource step runs when the game starts: the steps' ready flag is up.
  m.u8(pools::kNamedResourceLoadState, 1);
  // A resource set is loaded by its path's base name with this suffix.
  m.str(flow::kSetNameFormat, "%s%s");
  m.str(flow::kSetNameSuffix, ".set");
  transitions(m);
  object_groups(m);
  scene6(m);
  ranking(m, files);
  page_set(m, files);
  sound_lists(m, files);
  uint32_t next = kRoadArea;
  for (const SyntheticRoadSelection& s : kSyntheticRoadSelections) {
    // The group record names the session's resource set: the groups are its nodes.
    const uint32_t name = next, group = next + 32;
    next += 48;
    m.str(name, synthetic_road_set(s.a, s.b));
    m.u32(group, name);
    m.u32(record(s.a, s.b) + fsr::kGroupRecord, group);
    m.u32(record(s.a, s.b) + fsr::kGroupCheck, 1);
    std::string script = "; the session of the road\n";
    if (s.cleared_at >= 0.0f)
      script += std::to_string(s.cleared_at) + " " + kSyntheticRoadClearedWord + "\n";
    files[synthetic_road_definition(s.a, s.b)] = bytes(script);
    files[synthetic_road_set(s.a, s.b)] = bytes("road set\n");
  }
}

SyntheticOptions synthetic_road_options() {
  SyntheticOptions o;
  o.requested_scene = 0;
  // One line per file-set record, in record order: selector A 0 has no session of the road.
  std::string list = "; stage sessions: definition, shared file, names\n";
  for (int32_t k = 0; k < 12; ++k) {
    const int32_t a = k / 3, b = k % 3;
    bool road = false;
    for (const SyntheticRoadSelection& s : kSyntheticRoadSelections) road |= s.a == a && s.b == b;
    if (road)
      list += synthetic_road_definition(a, b) + " shared" + std::to_string(k) + " " +
              synthetic_road_set(a, b) + "\n";
    else
      list += "none.def\n";  // no resource set: an empty entry
  }
  o.file_sets = list;
  return o;
}
