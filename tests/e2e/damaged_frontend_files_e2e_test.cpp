// Front-end runs on the synthetic game folder with one of the files start-up and the loader's
// set-up read damaged (removed, emptied, zeroed to its full size, cut short or its first byte
// flipped), on the virtual
// clock: the front end keeps producing frames, and the log names the file once, with what is
// wrong with it. A sound file that does not load makes the file layer read the drive's probe
// file, which the folder holds: nothing of the probe is logged.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/entry.h"
#include "runtime/frames.h"
#include "runtime/program.h"
#include "runtime/table.h"
#include "sdk/vi/vi.h"
#include "tests/e2e/boot_context.h"
#include "tests/e2e/synthetic_folder_test.h"
#include "tests/support/guest_test.h"
#include "tools/synthetic_game.h"

namespace {
namespace fs = std::filesystem;

// The run ends there: the front end never ends by itself without presses. Past the loader thread's
// one-time set-up, which loads the sound files and the session's files.
constexpr uint64_t kFrameLimit = 320;

enum class Harm { Remove, Cut, Zero, Flip };
struct Damage {
  const char* name;  // the case's name in the test's
  const char* file;
  Harm harm;
  size_t keep;      // the bytes left of a cut file
  const char* log;  // the line that names it; "{bytes}" stands for the file's size
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedFrontendFilesE2eTest : public SyntheticFolderTest,
                                    public testing::WithParamInterface<Damage> {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    write_folder("dm_damaged_fe_e2e");
  }

  void run() {
    EXPECT_TRUE(run_to_frame_limit(kFrameLimit)) << "main returned before the frame limit";
  }
};

TEST_P(DamagedFrontendFilesE2eTest, TheFrontEndRunsOnAndTheLogNamesTheFileOnce) {
  const Damage& d = GetParam();
  const fs::path file = fs::path(folder()) / d.file;
  ASSERT_TRUE(fs::exists(file)) << d.file;
  std::string expected = d.log;
  if (const size_t at = expected.find("{bytes}"); at != std::string::npos)
    expected.replace(at, 7, std::to_string(fs::file_size(file)));
  switch (d.harm) {
    case Harm::Remove:
      fs::remove(file);
      break;
    case Harm::Cut:
      ASSERT_LT(d.keep, fs::file_size(file));
      fs::resize_file(file, d.keep);
      break;
    case Harm::Zero: {
      const size_t bytes = size_t(fs::file_size(file));
      std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(bytes, '\0');
      break;
    }
    case Harm::Flip: {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      const char first = char(f.get());
      f.seekp(0);
      f.put(char(first ^ 0xFF));
      break;
    }
  }
  run();
  const std::string log = log_text();
  EXPECT_EQ(frames_produced(), kFrameLimit);
  EXPECT_NE(log.find("[loader] one-time set-up done"), std::string::npos) << log;
  EXPECT_EQ(log.find("[dispatch]"), std::string::npos) << log;
  EXPECT_EQ(log.find("[status]"), std::string::npos) << log;
  const std::string line = "\n" + expected + "\n";
  const size_t at = log.find(line);
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged once\n" << log;
  EXPECT_EQ(log.find("probe file"), std::string::npos) << log;
  EXPECT_EQ(log.find("(an empty name)"), std::string::npos) << log;
}

// The synthetic folder's files: its sounds are a tenth of a second at 32 kHz (6,444 bytes, 3,200
// frames), its background movie 30 frames, its menu textures 24 x 8 RGBA8 texels after a 0x60-byte
// header.
const Damage kDamages[] = {
    {"SoundEmptied", "fe_move.wav", Harm::Cut, 0,
     "[audio_kit] fe_move.wav: the file is empty: it plays for no time"},
    {"SoundFlipped", "fe_ok.wav", Harm::Flip, 0,
     "[audio_kit] fe_ok.wav: not a sound file libsndfile reads (Format not recognised.): it plays "
     "for no time"},
    {"SoundCut", "hit.wav", Harm::Cut, 3222,
     "[audio_kit] hit.wav: the file holds 1589 of the 3200 frames its header describes: it plays "
     "for the header's length"},
    {"SoundRemoved", "shot.wav", Harm::Remove, 0,
     "[sound] sound list sounds.lst: sound file shot.wav not loaded"},
    {"SoundListCut", "sounds_fe.lst", Harm::Cut, 15,
     "[sound] sound list sounds_fe.lst: sound file fe_ not loaded"},
    {"SoundListEmptied", "sounds.lst", Harm::Cut, 0,
     "[sound] sound list sounds.lst is empty: it loads no sound file"},
    {"SizeListEmptied", "sizes.txt", Harm::Cut, 0,
     "[sound] the sound size list sizes.txt names no sound file: no sizes are known"},
    {"SizeListCut", "sizes.txt", Harm::Cut, 30,
     "[sound] the sound size list sizes.txt has no size for hit.wav: its size counts as 0"},
    {"SoundDefinitionsEmptied", "sounds.def", Harm::Cut, 0,
     "[sound] sound definition file sounds.def is empty: its bank holds no sounds"},
    {"FontMetricsCut", "fnt/font1.met", Harm::Cut, 512,
     "[text] fnt/font1.met: the metrics file of screen font 1 ends within glyph 64: font not "
     "loaded"},
    {"MovieEmptied", "title.avi", Harm::Cut, 0, "[video_kit] title.avi: the file is empty"},
    {"MovieCut", "title.avi", Harm::Cut, 32510,
     "[video_kit] title.avi: the file holds 7 of the 30 frames its header describes: the movie "
     "ends early"},
    {"TextureFlipped", "default.tpl", Harm::Flip, 0,
     "[scenes] tpl_file_load: palette file \"default.tpl\" (352 bytes) refused: another version"},
    {"HudLayoutEmptied", "hud.txt", Harm::Cut, 0,
     "[hud] layout file hud.txt is empty: no HUD element, layout not loaded"},
    {"SpawnerDefinitionsEmptied", "spawn.txt", Harm::Cut, 0,
     "[spawner] spawn.txt: the definition file is empty: nothing is defined"},
    // Zero bytes of the file's full size read as no text: the line of an empty file.
    {"SoundListZeroed", "sounds.lst", Harm::Zero, 0,
     "[sound] sound list sounds.lst is empty (its {bytes} bytes are all zero): it loads no sound "
     "file"},
    {"FrontEndSoundListZeroed", "sounds_fe.lst", Harm::Zero, 0,
     "[sound] sound list sounds_fe.lst is empty (its {bytes} bytes are all zero): it loads no "
     "sound file"},
    {"SizeListZeroed", "sizes.txt", Harm::Zero, 0,
     "[sound] the sound size list sizes.txt names no sound file: no sizes are known"},
    {"SoundDefinitionsZeroed", "sounds.def", Harm::Zero, 0,
     "[sound] sound definition file sounds.def is empty (its {bytes} bytes are all zero): its bank "
     "holds no sounds"},
    {"SpawnerDefinitionsZeroed", "spawn.txt", Harm::Zero, 0,
     "[spawner] spawn.txt: the definition file is empty (its {bytes} bytes are all zero): nothing "
     "is defined"},
    {"ItemSetZeroed", "items.set", Harm::Zero, 0,
     "[files] set file items.set is empty (its {bytes} bytes are all zero): the set holds nothing "
     "from it"},
    {"FileSetListZeroed", "sets.txt", Harm::Zero, 0,
     "[files] file-set list sets.txt is empty (its {bytes} bytes are all zero): it names no "
     "session's files"},
    {"FontMetrics0Zeroed", "fnt/font0.met", Harm::Zero, 0,
     "[text] fnt/font0.met: the metrics file of screen font 0 holds only zeros for its 128 "
     "glyphs: they have no width, and its texts show nothing"},
    {"FontMetrics1Zeroed", "fnt/font1.met", Harm::Zero, 0,
     "[text] fnt/font1.met: the metrics file of screen font 1 holds only zeros for its 128 "
     "glyphs: they have no width, and its texts show nothing"},
    {"FontMetrics2Zeroed", "fnt/font2.met", Harm::Zero, 0,
     "[text] fnt/font2.met: the metrics file of screen font 2 holds only zeros for its 128 "
     "glyphs: they have no width, and its texts show nothing"},
    {"FontMetrics3Zeroed", "fnt/font3.met", Harm::Zero, 0,
     "[text] fnt/font3.met: the metrics file of screen font 3 holds only zeros for its 128 "
     "glyphs: they have no width, and its texts show nothing"},
    {"FontMetrics4Zeroed", "fnt/font4.met", Harm::Zero, 0,
     "[text] fnt/font4.met: the metrics file of screen font 4 holds only zeros for its 128 "
     "glyphs: they have no width, and its texts show nothing"},
    // A text file cut inside a line says what the cut loses.
    {"ItemSetCut", "items.set", Harm::Cut, 9,
     "[files] set file items.set ends inside line 1, as a file cut there does: that line may be "
     "cut short, and what followed it is missing from the set"},
    {"FileSetListCut", "sets.txt", Harm::Cut, 20,
     "[files] file-set list sets.txt ends inside line 1, as a file cut there does: every record "
     "is empty"},
};
INSTANTIATE_TEST_SUITE_P(Files, DamagedFrontendFilesE2eTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& i) { return i.param.name; });
}  // namespace
