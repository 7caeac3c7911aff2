// The screen fonts and the screen text queue: font loading, start-up, the enqueue and printf
// routines, the expiry step with its compaction, and the font queries.
#include "game/text/screen_text.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/system/files.h"
#include "runtime/boot_globals.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "sdk/os/os.h"
#include "tests/game/text/screen_text_fixture.h"
#include "tests/support/log_capture.h"

namespace {
using namespace text_test;
namespace sm = text::screen_font_metrics;
namespace fh = sys::file_handle;
namespace ti = draw2d::texture_info;

// ---- Font loading ---------------------------------------------------------------------------
constexpr int32_t kTex = 9;
// The fake file load builds its handle at kFile and places the contents at kFileData. Its read
// cursor starts at kFileData, so after a load the cursor minus kFileData is the number of bytes
// the loader consumed.
constexpr uint32_t kFile = 0x80600000, kFileData = 0x80601000;

struct Metric {
  int16_t left, bearing, width, trailing;
};
// The metrics of glyph g in the test's file: negative and positive values of every field.
Metric metric_of(uint32_t g) {
  // Each field follows its own cycle, so a swapped field or glyph shows up. Glyph 0 gives -100,
  // -3, 0, -1, and glyph 17 gives -15, 0, 1, 0.
  int32_t k = int32_t(g);
  return {int16_t(k * 5 - 100), int16_t(k % 7 - 3), int16_t(k * 3 % 50), int16_t(k % 4 - 1)};
}
// Serialises the records in glyph order, four 16-bit fields each with the low byte first, so a
// record takes 8 bytes and the 128 glyphs take 1024.
std::vector<uint8_t> metrics_file(size_t size = sm::kFileSize) {
  std::vector<uint8_t> b;
  for (uint32_t g = 0; g < sm::kRows * sm::kColumns; ++g) {
    Metric m = metric_of(g);
    for (int16_t v : {m.left, m.bearing, m.width, m.trailing}) {
      b.push_back(uint8_t(uint16_t(v)));
      b.push_back(uint8_t(uint16_t(v) >> 8));
    }
  }
  // A size below 1024 cuts the file, possibly in the middle of a record. A larger one pads it with
  // 0x5A, and the default size changes nothing.
  b.resize(size, 0x5A);
  return b;
}

// Runs the real font loader against fakes for textures, files and sleep. The fake bodies read the
// members below when they are called, so a test steers a load by changing those members first,
// then checks the guest font record and the recorded calls.
class FontLoadTest : public ScreenTextTest {
 protected:
  void SetUp() override {
    ScreenTextTest::SetUp();
    put_str(text::kImgFontTextureFormat, "%s%s.tex");
    put_str(text::kImgFontFolder, "fnt/");
    put_str(text::kImgFontMetricsFormat, "%s%s.met");
    put_str(text::kImgFontOpenMode, "rb");
    const char* names[] = {"big", "small", "score", "hud", "debug"};
    for (uint32_t i = 0; i < 5; ++i)
      put_str(text::kScreenFontNames + text::kScreenFontNameSize * i, names[i]);
    put_u32(boot::kBusClockWord, 243000000u);
    put_f32(text::kSkOrigin, 0.01f);  // rows start here and step by a non-binary fraction
    put_f32(text::kSkRowStep, 0.1f);
    put_f32(text::kSkUnit, 1.0f);
    put_f32(text::kSkColStep, 0.0625f);
    tex_load.body([this](Ctx* k) {
      tex_names.push_back(get_str(k->r[3]));
      k->r[3] = uint32_t(tex_handle);
    });
    // The size is written even when info_result reports failure. The cases with a result of -1 or
    // 0 therefore prove that the result alone causes the refusal, since the width and height they
    // deliver are usable.
    tex_info.body([this](Ctx* k) {
      put_u32(k->r[4] + ti::kWidth, tex_w);
      put_u32(k->r[4] + ti::kHeight, tex_h);
      k->r[3] = uint32_t(info_result);
    });
    file_load.body([this](Ctx* k) {
      file_names.push_back(get_str(k->r[3]));
      // A missing file is answered with handle 0 before guest memory is touched. The loader must
      // then neither read through the handle nor close it.
      if (!file_present) {
        k->r[3] = 0;
        return;
      }
      mem_fill(kFile, 0, fh::kSize);
      put_bytes(kFileData, file);
      put_u32(kFile + fh::kLoadedSize, uint32_t(file.size()));
      put_u32(kFile + fh::kBuffer, kFileData);
      put_u32(kFile + fh::kData, kFileData);
      put_u32(kFile + fh::kCursor, kFileData);
      k->r[3] = kFile;
    });
  }
  // The result is 1 for a loaded font, 0 when a load was started and failed, and -1 when the index
  // is out of range or the font already holds a texture.
  int32_t load(uint32_t i) { return text::screen_font_load(&c, i); }
  void expect_cleared(uint32_t i) {
    EXPECT_EQ(get_bytes(font_at(i), sf::kSize), std::vector<uint8_t>(sf::kSize, 0));
  }

  int32_t tex_handle = kTex, info_result = 1;
  // Dividing by a width of 3 rarely gives an exact float, so the exact comparisons of the texture
  // coordinates also pin down how the loader rounds.
  uint32_t tex_w = 3, tex_h = 100;
  bool file_present = true;
  std::vector<uint8_t> file = metrics_file();
  std::vector<std::string> tex_names, file_names;
  // The fakes stand after the state their bodies use, so they are destroyed before it. The
  // release, close and sleep fakes get no body in SetUp: the tests only look at their recorded
  // calls.
  Fake tex_load{draw2d::texture_load}, tex_info{draw2d::texture_handle_clear},
      tex_release{draw2d::texture_release}, file_load{sys::file_load}, file_close{sys::file_close},
      sleep{os::OSSleepTicks};
};

TEST_F(FontLoadTest, ReadsTheTextureAndEveryGlyphOfTheMetricsFile) {
  EXPECT_EQ(load(2), 1);
  EXPECT_EQ(tex_names, (std::vector<std::string>{"fnt/score.tex"}));
  ASSERT_EQ(tex_load.count(), 1u);
  EXPECT_EQ(tex_load.call(0).arg(1), 0u);
  EXPECT_EQ(tex_load.call(0).arg(2), 0u);
  EXPECT_EQ(tex_load.call(0).arg(3), 0xFFFFFFFFu);
  ASSERT_EQ(tex_info.count(), 1u);
  EXPECT_EQ(tex_info.call(0).arg(0), uint32_t(kTex));
  EXPECT_EQ(file_names, (std::vector<std::string>{"fnt/score.met"}));
  EXPECT_EQ(file_load.call(0).arg(1), text::kImgFontOpenMode);
  ASSERT_EQ(file_close.count(), 1u);
  EXPECT_EQ(file_close.call(0).arg(0), kFile);
  EXPECT_EQ(tex_release.count(), 0u);
  // The texture is loaded before any other faked call and the file is closed after all of them, so
  // the sleeps between glyphs happen while the file is still open.
  EXPECT_EQ(fake_call_order().front(), draw2d::texture_load);
  EXPECT_EQ(fake_call_order().back(), sys::file_close);
  // The whole record was read: the cursor stands after the last glyph.
  EXPECT_EQ(R32(kFile + fh::kCursor), kFileData + sm::kFileSize);

  const float w = 3.0f, h = 100.0f, step = 0.1f;
  EXPECT_EQ(R32(font_at(2) + sf::kTexture), uint32_t(kTex));
  EXPECT_EQ(RF32(font_at(2) + sf::kCellHeight), h * step);
  EXPECT_EQ(RF32(font_at(2) + sf::kCellWidth), w * 0.0625f);
  // The row coordinate is built by repeated addition, as the loader does it. Computing 0.01f + row
  // * 0.1f instead could round differently in later rows and fail the exact comparison.
  float t = 0.01f;
  for (uint32_t row = 0; row < 8; ++row) {
    for (uint32_t col = 0; col < 16; ++col) {
      uint32_t g = 16 * row + col;
      SCOPED_TRACE(g);
      Metric m = metric_of(g);
      uint32_t a = glyph_at(2, g);
      float s0 = float(m.left) / w;
      EXPECT_EQ(f32_bits(RF32(a + sg::kT0)), f32_bits(t));
      EXPECT_EQ(f32_bits(RF32(a + sg::kT1)), f32_bits(t + step));
      EXPECT_EQ(f32_bits(RF32(a + sg::kS0)), f32_bits(s0));
      // The right edge lies one texel beyond the glyph's width. For glyph 17, left is -15 and
      // width is 1, so s0 = -15 / 3 = -5 and s1 = -5 + 2 / 3.
      EXPECT_EQ(f32_bits(RF32(a + sg::kS1)), f32_bits(s0 + (float(m.width) + 1.0f) / w));
      EXPECT_EQ(RF32(a + sg::kBearing), float(m.bearing));
      EXPECT_EQ(RF32(a + sg::kWidth), float(m.width));
      EXPECT_EQ(RF32(a + sg::kTrailing), float(m.trailing));
    }
    t = t + step;
  }
  // The other fonts are untouched.
  EXPECT_EQ(get_bytes(font_at(1), sf::kSize), std::vector<uint8_t>(sf::kSize, 0));
  EXPECT_EQ(get_bytes(font_at(3), sf::kSize), std::vector<uint8_t>(sf::kSize, 0));
}

TEST_F(FontLoadTest, MetricsAreSigned16BitLittleEndian) {
  // Glyph 3's fields as raw bytes: C8 00 = 200, FE FF = -2, 00 80 = -32768, FF 7F = 32767.
  std::vector<uint8_t> raw = {0xC8, 0x00, 0xFE, 0xFF, 0x00, 0x80, 0xFF, 0x7F};
  // Overwrites one record in place, so the file keeps its length and the neighbouring glyphs their
  // values. Glyph 3 starts at byte 24.
  std::copy(raw.begin(), raw.end(), file.begin() + 3 * sm::kRecordSize);
  ASSERT_EQ(load(0), 1);
  uint32_t a = glyph_at(0, 3);
  EXPECT_EQ(RF32(a + sg::kS0), 200.0f / 3.0f);
  EXPECT_EQ(RF32(a + sg::kBearing), -2.0f);
  EXPECT_EQ(RF32(a + sg::kWidth), -32768.0f);
  EXPECT_EQ(RF32(a + sg::kTrailing), 32767.0f);
}

TEST_F(FontLoadTest, BytesAfterTheGlyphRecordsAreNotRead) {
  // The 100 extra bytes are 0x5A filler. A longer file is accepted, and the cursor must still stop
  // at byte 1024.
  file = metrics_file(sm::kFileSize + 100);
  ASSERT_EQ(load(4), 1);
  EXPECT_EQ(R32(kFile + fh::kCursor), kFileData + sm::kFileSize);
}

TEST_F(FontLoadTest, SleepsThreeHundredMicrosecondsAfterEveryGlyph) {
  ASSERT_EQ(load(1), 1);
  ASSERT_EQ(sleep.count(), 128u);
  for (const FakeCall& k : sleep.calls()) {
    EXPECT_EQ(k.arg(0), 0u);  // high word
    // From the fixture's bus clock: 243000000 / 4 = 60750000, / 125000 = 486, * 300 = 145800, / 8
    // = 18225 ticks.
    EXPECT_EQ(k.arg(1), 18225u);
  }
  // A different bus clock: ((bus / 4) / 125000 * 300) / 8 in integers.
  put_u32(boot::kBusClockWord, 162000000u);
  ASSERT_EQ(load(3), 1);
  // Here 162000000 / 4 / 125000 = 324, and 324 * 300 / 8 = 12150. The divisions truncate, so the
  // order of the steps is part of the expected result for clocks that do not divide evenly.
  EXPECT_EQ(sleep.calls().back().arg(1), (162000000u / 4 / 125000 * 300) / 8);
}

TEST_F(FontLoadTest, TheSleepsMoveTheClock) {
  // The OS stand-in's own sleep (its registration) answers instead of the fixture's fake.
  const FnEntry* sleep_body = lookup(os::OSSleepTicks);
  ASSERT_NE(sleep_body, nullptr);
  // This fake counts the calls and forwards each one to the real body, so the number of sleeps and
  // their effect on the clock can both be checked.
  Fake pass(os::OSSleepTicks, [sleep_body](Ctx* k) { sleep_body->fn(k); });
  uint64_t before = clock_now();
  ASSERT_EQ(load(0), 1);
  EXPECT_EQ(pass.count(), 128u);
  // The 128 sleeps add up to 2332800 ticks. This is a lower bound, because other work during the
  // load may move the clock too.
  EXPECT_GE(clock_now() - before, 128u * 18225u);
}

TEST_F(FontLoadTest, RefusedIndexesAndLoadedFontsChangeNothing) {
  // 5 is the first index past the last font. The values with the top bit set would be negative in
  // a signed comparison, so they show that such an index is refused as well.
  for (uint32_t i : {5u, 6u, 1u << 31, 0xFFFFFFFFu}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(load(i), -1);
  }
  // A nonzero texture handle is what marks a font as loaded. The other fields are set so that a
  // partial overwrite would be seen.
  put_u32(font_at(1) + sf::kTexture, 33);
  put_f32(font_at(1) + sf::kCellHeight, 7.0f);
  std::vector<uint8_t> before = get_bytes(font_at(1), sf::kSize);
  EXPECT_EQ(load(1), -1);
  EXPECT_EQ(get_bytes(font_at(1), sf::kSize), before);
  // No fake was called at all, so both refusals come before the first texture or file access and
  // leave nothing to release.
  EXPECT_TRUE(fake_call_order().empty());
}

TEST_F(FontLoadTest, FailuresReleaseTheTextureAndClearTheRecord) {
  const std::string tex_0_wide =
      "[text] fnt/hud.tex: the glyph texture of screen font 3 is 0x100 texels: font not loaded\n";
  const std::string tex_0_high =
      "[text] fnt/hud.tex: the glyph texture of screen font 3 is 3x0 texels: font not loaded\n";
  // The message names the glyph whose 8-byte record is incomplete: 1023 / 8 = 127, 500 / 8 = 62
  // with 4 bytes left over, and 0 / 8 = 0 for an empty file.
  const auto cut = [](int glyph) {
    return "[text] fnt/hud.met: the metrics file of screen font 3 ends within glyph " +
           std::to_string(glyph) + ": font not loaded\n";
  };
  // released is false only where the texture load itself gave 0, as there is no handle to give
  // back. opened is true only where the file load gave a handle, which then must be closed even
  // though the metrics are refused.
  struct Case {
    const char* what;
    int32_t handle, info;
    uint32_t w, h;
    bool file;
    size_t file_size;
    bool released, opened;
    std::string log;  // what the loader logs: the file and why it is refused
  } cases[] = {
      {"no texture", 0, 1, 3, 100, true, sm::kFileSize, false, false, ""},
      {"no description", kTex, -1, 3, 100, true, sm::kFileSize, true, false, ""},
      {"description 0", kTex, 0, 3, 100, true, sm::kFileSize, true, false, ""},
      {"no metrics file", kTex, 1, 3, 100, false, sm::kFileSize, true, false, ""},
      // Mended: damaged inputs are refused instead of giving broken glyphs.
      {"texture 0 wide", kTex, 1, 0, 100, true, sm::kFileSize, true, false, tex_0_wide},
      {"texture 0 high", kTex, 1, 3, 0, true, sm::kFileSize, true, false, tex_0_high},
      {"metrics file 1023 bytes", kTex, 1, 3, 100, true, sm::kFileSize - 1, true, true, cut(127)},
      {"metrics file 500 bytes", kTex, 1, 3, 100, true, 500, true, true, cut(62)},
      {"empty metrics file", kTex, 1, 3, 100, true, 0, true, true, cut(0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case needs an empty record: a texture handle left over from an earlier case would make
    // the loader answer -1 instead of trying the load.
    mem_fill(font_at(3), 0, sf::kSize);
    tex_handle = k.handle;
    info_result = k.info;
    tex_w = k.w;
    tex_h = k.h;
    file_present = k.file;
    file = metrics_file(k.file_size);
    // The fakes keep counting across cases, so each case compares with the counts taken just
    // before its own load.
    size_t releases = tex_release.count(), closes = file_close.count();
    LogCapture log;
    EXPECT_EQ(load(3), 0);
    EXPECT_EQ(log.text(), k.log);
    expect_cleared(3);
    EXPECT_EQ(tex_release.count() - releases, k.released ? 1u : 0u);
    if (k.released) {
      EXPECT_EQ(tex_release.calls().back().arg(0), uint32_t(kTex));
    }
    // The metrics file is closed whenever it was opened.
    EXPECT_EQ(file_close.count() - closes, k.opened ? 1u : 0u);
  }
}

// ---- Start-up -------------------------------------------------------------------------------
TEST_F(ScreenTextTest, InitClearsFontsAndQueueThenLoadsTheFiveFontsInOrder) {
  // Fills one span from 16 bytes before the fonts to 16 bytes after the queue, including the
  // vertex table between them. Any byte that start-up does not write keeps 0xEE, so both missed
  // and excess clearing show.
  mem_fill(text::kScreenFont - 16, 0xEE, text::kTextQueue + 10752 + 16 - (text::kScreenFont - 16));
  put_u16(text::kTextQueueCount, 12);
  put_u32(text::kScreenTextColour, 0x12345678);
  std::vector<uint32_t> loaded;
  Fake font_load(text::screen_font_load, [&](Ctx* k) {
    loaded.push_back(k->r[3]);
    k->r[3] = 0;  // results are ignored
  });
  // The result is 1 although every font load reported failure, and all five loads were still
  // attempted.
  EXPECT_EQ(text::screen_text_init(&c), 1u);
  EXPECT_EQ(loaded, (std::vector<uint32_t>{0, 1, 2, 3, 4}));
  // 17980 bytes are five fonts of 3596: 128 glyphs of seven floats each, 3584 bytes, plus 12 for
  // the texture handle and the two cell sizes. The queue's 10752 bytes are 64 entries of 168.
  EXPECT_EQ(get_bytes(text::kScreenFont, 17980), std::vector<uint8_t>(17980, 0));
  EXPECT_EQ(get_bytes(text::kTextQueue, 10752), std::vector<uint8_t>(10752, 0));
  EXPECT_EQ(count(), 0u);
  EXPECT_EQ(R32(text::kScreenTextColour), 0xFFFFFFFFu);
  // Nothing around the two cleared blocks: the bytes before the fonts, the vertex table between
  // them, the bytes after the queue.
  EXPECT_EQ(get_bytes(text::kScreenFont - 16, 16), std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(get_bytes(text::kScreenTextVertices - 4, 4), std::vector<uint8_t>(4, 0xEE));
  EXPECT_EQ(get_bytes(text::kScreenTextVertices, 10240), std::vector<uint8_t>(10240, 0xEE));
  EXPECT_EQ(get_bytes(text::kTextQueue + 10752, 16), std::vector<uint8_t>(16, 0xEE));
}

// ---- Enqueue --------------------------------------------------------------------------------
constexpr uint32_t kText = 0x80500000;

// Calls the real enqueue with short forms for the tests. The default position, angle, scales and
// time are all different, and both helpers return the add's own result: 1 queued, 0 queue full, -1
// bad font or text.
class QueueTest : public ScreenTextTest {
 protected:
  int32_t add(uint32_t font, uint32_t colour, uint32_t flags, uint32_t s, float x = 1, float y = 2,
              float angle = 3, float sx = 4, float sy = 5, float time = 6) {
    return text::screen_text_queue_add(&c, font, colour, flags, s, x, y, angle, sx, sy, time);
  }
  int32_t add_text(const std::string& s) {
    put_str(kText, s);
    return add(0, 0xFFFFFFFF, 0, kText);
  }
};

// The queued entry's font, flags, position, angle, scales and time.
struct Placed {
  uint32_t font, flags;
  float x, y, angle, sx, sy, time;
};
void expect_placed(uint32_t e, const Placed& p) {
  EXPECT_EQ(R32(e + qe::kFont), p.font);
  EXPECT_EQ(R32(e + qe::kFlags), p.flags);
  const std::pair<uint32_t, float> fields[] = {{qe::kX, p.x},         {qe::kY, p.y},
                                               {qe::kAngle, p.angle}, {qe::kSx, p.sx},
                                               {qe::kSy, p.sy},       {qe::kTime, p.time}};
  // Each failure message carries the offset of the field, since the loop gives all six the same
  // source line.
  for (const auto& [offset, want] : fields) EXPECT_EQ(RF32(e + offset), want) << "at " << offset;
}

TEST_F(QueueTest, AddStoresEveryField) {
  put_str(kText, "SCORE 100");
  set_count(3);
  // The entry's drawn byte is set beforehand, so the later check for 0 proves that the add clears
  // it and does not merely find it clear.
  put_u8(entry_at(3) + qe::kDrawn, 1);
  EXPECT_EQ(add(4, 0xC0A0B0C0, 0x1F, kText, 10.5f, -20.25f, 0.75f, 2.0f, 3.0f, 1.5f), 1);
  EXPECT_EQ(count(), 4u);
  uint32_t e = entry_at(3);
  EXPECT_EQ(entry_text(3), "SCORE 100");
  EXPECT_EQ(R16(e + qe::kLength), 9u);
  expect_placed(e, {4u, 0x1Fu, 10.5f, -20.25f, 0.75f, 2.0f, 3.0f, 1.5f});
  EXPECT_EQ(R8(e + qe::kDrawn), 0u);
  // The colour argument is ordered alpha, red, green, blue from the top byte down, unlike the
  // fixture's Entry::rgba, which starts with red. Blue equals alpha here, the highest value that
  // passes unchanged.
  EXPECT_EQ(R8(e + qe::kAlpha), 0xC0u);
  EXPECT_EQ(R8(e + qe::kRed), 0xA0u);
  EXPECT_EQ(R8(e + qe::kGreen), 0xB0u);
  EXPECT_EQ(R8(e + qe::kBlue), 0xC0u);
}

TEST_F(QueueTest, ColourComponentsNeverExceedAlpha) {
  // Each component is stored as the smaller of itself and alpha. In 0x80FFFF10 red and green drop
  // from 0xFF to 0x80 while 0x10 stays. In 0x7F7F807E green is one above alpha and is lowered,
  // blue is one below and kept.
  struct Case {
    uint32_t colour;
    uint8_t a, r, g, b;
  } cases[] = {
      {0x80FFFF10, 0x80, 0x80, 0x80, 0x10}, {0xFF123456, 0xFF, 0x12, 0x34, 0x56},
      {0x00FFFFFF, 0x00, 0x00, 0x00, 0x00}, {0x40104080, 0x40, 0x10, 0x40, 0x40},
      {0x7F7F807E, 0x7F, 0x7F, 0x7F, 0x7E},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.colour);
    set_count(0);
    put_str(kText, "x");
    ASSERT_EQ(add(0, k.colour, 0, kText), 1);
    uint32_t e = entry_at(0);
    EXPECT_EQ(R8(e + qe::kAlpha), k.a);
    EXPECT_EQ(R8(e + qe::kRed), k.r);
    EXPECT_EQ(R8(e + qe::kGreen), k.g);
    EXPECT_EQ(R8(e + qe::kBlue), k.b);
  }
}

TEST_F(QueueTest, LongTextsKeepTheirFirst127Characters) {
  struct Case {
    size_t len;
    size_t kept;
  } cases[] = {{0, 0}, {1, 1}, {126, 126}, {127, 127}, {128, 127}, {200, 127}, {511, 127}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.len);
    set_count(0);
    // Covers the target entry and the one after it, so a write past the terminator or into the
    // next entry replaces a 0xEE byte.
    mem_fill(entry_at(0), 0xEE, 2 * qe::kSize);
    std::string s;
    for (size_t i = 0; i < k.len; ++i) s += char('a' + i % 26);
    ASSERT_EQ(add_text(s), 1);
    EXPECT_EQ(entry_text(0), s.substr(0, k.kept));
    EXPECT_EQ(R16(entry_at(0) + qe::kLength), k.kept);
    EXPECT_EQ(R8(entry_at(0) + qe::kText + k.kept), 0u);
    // Nothing written after the terminator, within the field or past the entry.
    size_t rest = qe::kTextSize - k.kept - 1;
    // With 127 characters kept, the terminator takes the last byte of the text field and this
    // range is empty.
    EXPECT_EQ(get_bytes(entry_at(0) + qe::kText + uint32_t(k.kept) + 1, rest),
              std::vector<uint8_t>(rest, 0xEE));
    EXPECT_EQ(get_bytes(entry_at(1), qe::kSize), std::vector<uint8_t>(qe::kSize, 0xEE));
  }
}

TEST_F(QueueTest, AHugeTextIsCutLikeAnyLongOne) {
  // 65,600 characters: its 16-bit length would be 64; it must still be cut at 127.
  std::string s(65600, 'q');
  mem_fill(entry_at(1), 0xEE, qe::kSize);
  ASSERT_EQ(add_text(s), 1);
  EXPECT_EQ(entry_text(0), std::string(127, 'q'));
  EXPECT_EQ(R16(entry_at(0) + qe::kLength), 127u);
  EXPECT_EQ(get_bytes(entry_at(1), qe::kSize), std::vector<uint8_t>(qe::kSize, 0xEE));
}

TEST_F(QueueTest, RefusalsChangeNothing) {
  put_str(kText, "t");
  mem_fill(text::kTextQueue, 0xEE, 64 * qe::kSize);
  // The last case has both a bad font and a full queue and expects -1, so the font is checked
  // before the space. A count of 65, above the capacity, is treated as full too.
  struct Case {
    uint32_t font, text, count;
    int32_t result;
  } cases[] = {{5, kText, 0, -1}, {0xFFFFFFFF, kText, 0, -1}, {0, 0, 0, -1},
               {0, kText, 64, 0}, {4, kText, 65, 0},          {9, kText, 64, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.font << " " << k.text << " " << k.count);
    set_count(k.count);
    EXPECT_EQ(add(k.font, 0xFFFFFFFF, 0, k.text), k.result);
    EXPECT_EQ(count(), k.count);
    EXPECT_EQ(get_bytes(text::kTextQueue, 64 * qe::kSize),
              std::vector<uint8_t>(64 * qe::kSize, 0xEE));
  }
  // 63 is the last count with a free place: the add fills entry 63, and at 64 the next one would
  // be refused.
  set_count(63);
  EXPECT_EQ(add(0, 0xFFFFFFFF, 0, kText), 1);
  EXPECT_EQ(count(), 64u);
  EXPECT_EQ(entry_text(63), "t");
}

// ---- Printing -------------------------------------------------------------------------------
constexpr uint32_t kFmt = 0x80500000, kArg = 0x80501000;

TEST_F(QueueTest, PrintfFormatsAndQueuesWithTheScaleForBothAxes) {
  // This routine takes no angle. A recognisable value in kSkOrigin shows that the stored angle is
  // read from there, hence the 0.25 expected below.
  put_f32(text::kSkOrigin, 0.25f);
  put_str(kFmt, "%d:%s %.2f %x");
  put_str(kArg, "ab");
  EXPECT_EQ(text::screen_printf(&c, 2u, 0x80FF00FFu, 5u, kFmt, 10.1f, 20.2f, 1.7f, 3.3f, -42, kArg,
                                1.5, 0xBEEFu),
            1);
  ASSERT_EQ(count(), 1u);
  uint32_t e = entry_at(0);
  EXPECT_EQ(entry_text(0), "-42:ab 1.50 beef");
  EXPECT_EQ(R16(e + qe::kLength), 16u);
  EXPECT_EQ(R8(e + qe::kAlpha), 0x80u);
  EXPECT_EQ(R8(e + qe::kRed), 0x80u);
  EXPECT_EQ(R8(e + qe::kBlue), 0x80u);
  // The single scale 1.7 appears as both sx and sy, and the float after it, 3.3, is the time.
  expect_placed(e, {2u, 5u, 10.1f, 20.2f, 0.25f, 1.7f, 1.7f, 3.3f});
}

TEST_F(QueueTest, PrintfBPassesAngleAndBothScales) {
  put_str(kFmt, "%s=%g");
  put_str(kArg, "v");
  EXPECT_EQ(text::screen_printf_b(&c, 1u, 0xFFFFFFFFu, 8u, kFmt, 1.0f, 2.0f, 0.5f, 3.0f, 4.0f,
                                  -1.0f, kArg, 0.125),
            1);
  uint32_t e = entry_at(0);
  EXPECT_EQ(entry_text(0), "v=0.125");
  // The time of -1 is stored as given. Adding does not judge whether a text is already spent; the
  // expiry step does that.
  expect_placed(e, {1u, 8u, 1.0f, 2.0f, 0.5f, 3.0f, 4.0f, -1.0f});
}

TEST_F(QueueTest, PrintfCUsesTheCurrentFontAndColourForOneDraw) {
  put_f32(text::kSkOrigin, 0.0f);
  put_f32(text::kSkUnit, 1.0f);
  put_u32(text::kScreenTextColour, 0x40FF2010u);
  // The font set here and the colour word above are the shared state that screen_printf_c reads in
  // place of arguments. Its flags are 0 and its time is 0, so the next expiry step with a positive
  // amount removes the text.
  text::screen_text_set_font(&c, 3u);
  put_str(kFmt, "%03d");
  EXPECT_EQ(text::screen_printf_c(&c, kFmt, 5.0f, 6.0f, 7), 1);
  uint32_t e = entry_at(0);
  EXPECT_EQ(entry_text(0), "007");
  EXPECT_EQ(R8(e + qe::kAlpha), 0x40u);
  EXPECT_EQ(R8(e + qe::kRed), 0x40u);
  EXPECT_EQ(R8(e + qe::kGreen), 0x20u);
  EXPECT_EQ(R8(e + qe::kBlue), 0x10u);
  expect_placed(e, {3u, 0u, 5.0f, 6.0f, 0.0f, 1.0f, 1.0f, 0.0f});
}

TEST_F(QueueTest, PrintfTakesArgumentsBeyondTheRegistersFromTheCallersParameterArea) {
  // screen_printf with eight integer arguments: r7-r10 hold four, the caller's parameter area
  // (its r1 + 8) the other four; one double in f5 and one from the stack after f8.
  put_str(kFmt, "%d %d %d %d %d %d %d %d|%g %g %g %g %g");
  c.r[3] = 0;
  c.r[4] = 0xFFFFFFFF;
  c.r[5] = 0;
  c.r[6] = kFmt;
  for (uint32_t i = 0; i < 4; ++i) c.r[7 + i] = 10 + i;
  for (int i = 1; i <= 8; ++i) c.f[i][0] = c.f[i][1] = double(i);
  // In this calling convention the caller sets CR bit 6 to tell a variadic function that
  // floating-point registers carry arguments.
  set_cr_bit(&c, 6, true);
  uint32_t area = c.r[1] + 8;
  // The four words fill 16 bytes, so the double that follows starts at area + 16 and needs no
  // padding.
  put_words(area, {14, 15, 16, 17});
  put_f64(area + 16, 9.5);  // the double after f8, 8-byte aligned
  // The tail form takes its arguments from the registers and stack prepared above, which lets the
  // test fix exactly where each one lies.
  EXPECT_EQ(text::screen_printf.tail(&c), 1);
  EXPECT_EQ(entry_text(0), "10 11 12 13 14 15 16 17|5 6 7 8 9.5");
  EXPECT_EQ(RF32(entry_at(0) + qe::kX), 1.0f);
  EXPECT_EQ(RF32(entry_at(0) + qe::kSx), 3.0f);
  EXPECT_EQ(RF32(entry_at(0) + qe::kTime), 4.0f);
}

// The named float parameters take f1-f4, so the format's doubles come from f5-f8 of the save
// area, every bit of them (%a prints them exactly), or as 0.0 when the caller did not set CR
// bit 6.
TEST_F(QueueTest, PrintfPassesRegisterDoublesBitForBit) {
  put_str(kFmt, "%a %a %a %a|%d");
  // None of these survives a trip through a 32-bit float: 0.1 and -1/3 would lose low bits, and
  // 5e-324, the smallest positive double, would become 0.
  const double ds[4] = {0.1, -1.0 / 3.0, 6.02214076e23, 5e-324};
  struct Case {
    bool cr6;
    const char* want;
  };
  const Case cases[] = {
      {true,
       "0x1.999999999999ap-4 -0x1.5555555555555p-2 0x1.fe185ca57c517p+78 "
       "0x0.0000000000001p-1022|7"},
      {false, "0x0p+0 0x0p+0 0x0p+0 0x0p+0|7"},
  };
  for (const Case& k : cases) {
    set_count(0);
    // The argument registers are loaded again for each case, because the previous call may have
    // overwritten them.
    c.r[3] = 0;
    c.r[4] = 0xFFFFFFFF;
    c.r[5] = 0;
    c.r[6] = kFmt;
    c.r[7] = 7;
    for (int i = 1; i <= 4; ++i) c.f[i][0] = 1.0;
    for (int i = 0; i < 4; ++i) c.f[5 + i][0] = ds[i];
    // With the bit clear, the doubles print as 0 while the integer in r7 still arrives as 7, so
    // the bit affects only the floating-point arguments.
    set_cr_bit(&c, 6, k.cr6);
    EXPECT_EQ(text::screen_printf.tail(&c), 1);
    EXPECT_EQ(entry_text(0), k.want) << k.cr6;
  }
}

TEST_F(QueueTest, PrintfPassesTheAddsResultBack) {
  put_str(kFmt, "x");
  EXPECT_EQ(text::screen_printf(&c, 7u, 0u, 0u, kFmt, 0.0f, 0.0f, 1.0f, 0.0f), -1);
  EXPECT_EQ(text::screen_printf_b(&c, 5u, 0u, 0u, kFmt, 0.f, 0.f, 0.f, 1.f, 1.f, 0.f), -1);
  put_u32(text::kScreenTextFont, 9);  // not reachable through set_font, but stored data
  EXPECT_EQ(text::screen_printf_c(&c, kFmt, 0.0f, 0.0f), -1);
  // A format of 0 is refused like a text of 0.
  EXPECT_EQ(text::screen_printf(&c, 0u, 0u, 0u, 0u, 0.0f, 0.0f, 1.0f, 0.0f), -1);
  EXPECT_EQ(count(), 0u);
  set_count(64);
  EXPECT_EQ(text::screen_printf(&c, 0u, 0u, 0u, kFmt, 0.0f, 0.0f, 1.0f, 0.0f), 0);
  EXPECT_EQ(text::screen_printf_b(&c, 0u, 0u, 0u, kFmt, 0.f, 0.f, 0.f, 1.f, 1.f, 0.f), 0);
  // Font 9 would be refused with -1 before the queue is looked at. A valid font is needed to see
  // the 0 of a full queue.
  put_u32(text::kScreenTextFont, 0);
  EXPECT_EQ(text::screen_printf_c(&c, kFmt, 0.0f, 0.0f), 0);
  EXPECT_EQ(count(), 64u);
}

TEST_F(QueueTest, AFormattedTextLongerThanTheBufferStaysInsideTheFrame) {
  // 700 characters formatted: the frame's buffer holds 511; the caller's frame above the
  // printf's own must not be touched.
  std::string arg(700, 'z');
  put_str(kArg, arg);
  put_str(kFmt, "%s");
  // Moves the stack pointer down so that the 1024 bytes from it upwards, which belong to the
  // caller, are ordinary stack memory that can be filled and checked.
  c.r[1] = kTestStackTop - 0x10000;
  mem_fill(c.r[1], 0xC3, 1024);
  EXPECT_EQ(text::screen_printf(&c, 0u, 0xFFFFFFFFu, 0u, kFmt, 0.0f, 0.0f, 1.0f, 0.0f, kArg), 1);
  // The text is cut twice: from 700 characters to 511 by the frame's buffer, then to 127 by the
  // add.
  EXPECT_EQ(entry_text(0), std::string(127, 'z'));
  EXPECT_EQ(get_bytes(c.r[1], 1024), std::vector<uint8_t>(1024, 0xC3));
}

// ---- Expiry and compaction ------------------------------------------------------------------
TEST_F(QueueTest, ExpiryRemovesSpentTextsAndCountsTheOthersDown) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A text goes when its time minus the step is zero or less. 1.0 - 1.0 = 0 is removed, while
  // 1.0000001f leaves about 0.0000001 and stays. NaN stays because a comparison with it is false.
  struct Case {
    float time;
    bool kept;
    float after;
  } cases[] = {{1.0f, false, 0},     {1.5f, true, 0.5f}, {-1.0f, false, 0},
               {0.5f, false, 0},     {nan, true, nan},   {1.0000001f, true, 1.0000001f - 1.0f},
               {100.0f, true, 99.0f}};
  uint32_t n = 0;
  for (const Case& k : cases) {
    Entry e;
    e.text = "t" + std::to_string(n);
    e.time = k.time;
    e.drawn = 1;
    put_entry(n++, e);
  }
  set_count(n);
  text::screen_text_clear(&c, 1.0f);
  // Walks the survivors in their new places: cases 1, 4, 5 and 6 end up in entries 0 to 3, so the
  // final count is 4.
  uint32_t w = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(i);
    if (!k.kept) continue;
    uint32_t e = entry_at(w++);
    EXPECT_EQ(entry_text(w - 1), "t" + std::to_string(i));
    // NaN is unequal even to itself, so it needs its own check.
    if (std::isnan(k.after))
      EXPECT_TRUE(std::isnan(RF32(e + qe::kTime)));
    else
      EXPECT_EQ(RF32(e + qe::kTime), k.after);
    // Every entry was put in as drawn, so this shows that the step resets the mark on the texts it
    // keeps.
    EXPECT_EQ(R8(e + qe::kDrawn), 0u);
  }
  EXPECT_EQ(count(), w);
}

TEST_F(QueueTest, CompactionKeepsTheOrderAndClearsTheMovedEntries) {
  for (uint32_t i = 0; i < 5; ++i) {
    Entry e;
    e.text = "entry" + std::to_string(i);
    e.x = float(i);
    e.time = 10.0f + float(i);
    e.flags = i;
    e.rgba = 0x01020304u * (i + 1);
    put_entry(i, e);
  }
  // An empty first byte is the mark of a removed entry. Entries 1 and 3 are removed this way
  // although their times have not run out.
  put_u8(entry_at(1) + qe::kText, 0);
  put_u8(entry_at(3) + qe::kText, 0);
  Entry stale;  // a live-looking entry past the count: neither counted down nor kept
  stale.text = "stale";
  stale.time = 10.0f;
  put_entry(5, stale);
  // Taken before the step, to compare the moved entries byte for byte afterwards.
  std::vector<uint8_t> e2 = get_bytes(entry_at(2), qe::kSize),
                       e4 = get_bytes(entry_at(4), qe::kSize);
  set_count(5);
  text::screen_text_clear(&c, 0.5f);
  EXPECT_EQ(count(), 3u);
  EXPECT_EQ(entry_text(0), "entry0");
  EXPECT_EQ(entry_text(1), "entry2");
  EXPECT_EQ(entry_text(2), "entry4");
  // Moved whole (only the time counted down) and the places they left marked removed.
  put_f32(entry_at(1) + qe::kTime, 12.0f);
  // Entry 4 had 14.0 and now holds 13.5. Putting the old time back leaves any other changed byte
  // as the only possible difference.
  put_f32(entry_at(2) + qe::kTime, 14.0f);
  EXPECT_EQ(get_bytes(entry_at(1), qe::kSize), e2);
  EXPECT_EQ(get_bytes(entry_at(2), qe::kSize), e4);
  EXPECT_EQ(R8(entry_at(3) + qe::kText), 0u);
  EXPECT_EQ(R8(entry_at(4) + qe::kText), 0u);
  EXPECT_EQ(RF32(entry_at(0) + qe::kTime), 9.5f);
  EXPECT_EQ(entry_text(5), "stale");
  EXPECT_EQ(RF32(entry_at(5) + qe::kTime), 10.0f);
}

TEST_F(QueueTest, ExpiryOfAnEmptyQueueAndOfRemovedEntries) {
  text::screen_text_clear(&c, 1.0f);
  EXPECT_EQ(count(), 0u);
  Entry e;
  e.time = 5.0f;
  put_entry(0, e);  // empty text: removed already, its time is not counted down
  set_count(1);
  text::screen_text_clear(&c, 1.0f);
  EXPECT_EQ(count(), 0u);
  EXPECT_EQ(RF32(entry_at(0) + qe::kTime), 5.0f);
}

// ---- Font queries ---------------------------------------------------------------------------
TEST_F(ScreenTextTest, SetFontStoresValidIndexesAndZeroOtherwise) {
  struct Case {
    uint32_t in, stored;
  } cases[] = {{0, 0}, {3, 3}, {4, 4}, {5, 0}, {7, 0}, {0xFFFFFFFF, 0}, {(1u << 31) | 4, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.in);
    // Starts from a valid font other than 0, so a stored 0 is known to come from the call.
    put_u32(text::kScreenTextFont, 2);
    text::screen_text_set_font(&c, k.in);
    EXPECT_EQ(R32(text::kScreenTextFont), k.stored);
  }
}

TEST_F(ScreenTextTest, CellSizesAndTheirDefault) {
  put_f32(text::kSkOrigin, 0.375f);
  put_font(2, 1, 11.0f, 9.5f);
  put_font(4, 1, 22.0f, 19.0f);
  // Font 0 was never loaded but its index is valid, so its stored zeros are returned. Only an
  // index past the last font gets the default from kSkOrigin.
  struct Case {
    uint32_t font;
    float a, b;
  } cases[] = {{2, 11.0f, 9.5f},
               {4, 22.0f, 19.0f},
               {0, 0.0f, 0.0f},
               {5, 0.375f, 0.375f},
               {0xFFFFFFFF, 0.375f, 0.375f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.font);
    EXPECT_EQ(text::screen_font_get_a(&c, k.font), k.a);
    EXPECT_EQ(text::screen_font_get_b(&c, k.font), k.b);
  }
}

TEST_F(ScreenTextTest, AdvancesAreTruncatedTowardZero) {
  put_metrics(1, 0, 1.0f, 3.0f, 1.0f);         // space: 5
  put_metrics(1, 'A' - 32, 1, 8, 2);           // 11
  put_metrics(1, 'B' - 32, 0.6f, 0.6f, 0.6f);  // 1.8 -> 1
  put_metrics(1, 'C' - 32, -2.7f, 0, 0);       // -2.7 -> -2
  put_metrics(1, 127, 2, 2, 2.5f);             // 6.5 -> 6
  put_metrics(1, 1, 7, 7, 7);                  // '!' 21
  // The order of the sum matters: adding bearing and trailing first would give exactly -1 and an
  // advance of -4.
  put_metrics(1, 'D' - 32, -2.7f, -3, 1.7f);   // (-3 - 2.7) + 1.7 = -3.9999998 -> -3
  // Characters 32 to 159 map to glyphs 0 to 127, so 159 uses glyph 127. Those outside the range,
  // such as 31 and 160, use the space glyph.
  struct Case {
    uint32_t ch;
    int32_t advance;
  } cases[] = {{'A', 11}, {'B', 1}, {'C', -2}, {159, 6},  {' ', 5},   {31, 5}, {0, 5},
               {160, 5},  {255, 5}, {'!', 21}, {'D', -3}, {0x141, 11}};  // only the low byte counts
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ch);
    // The register is set by hand because the typed call takes an 8-bit character and would cut
    // 0x141 to 0x41 before the routine saw it.
    c.r[3] = k.ch;
    c.r[4] = 1;
    EXPECT_EQ(int32_t(text::screen_font_get_c.tail(&c)), k.advance);
  }
  put_metrics(4, 'A' - 32, 2, 9, 3);  // the last font answers, the index past it does not
  EXPECT_EQ(text::screen_font_get_c(&c, uint8_t('A'), 4u), 14);
  EXPECT_EQ(text::screen_font_get_c(&c, uint8_t('A'), 5u), 0);
  EXPECT_EQ(text::screen_font_get_c(&c, uint8_t('A'), 0xFFFFFFFFu), 0);
}

TEST_F(ScreenTextTest, TextWidthSumsTruncatedAdvancesOfAtMost128Characters) {
  put_metrics(3, 0, 1.0f, 3.0f, 1.0f);         // space and every character outside 32-159: 5
  put_metrics(3, 'A' - 32, 1, 8, 2);           // 11
  put_metrics(3, 'B' - 32, 0.6f, 0.6f, 0.6f);  // 1 each: truncated before the sum
  put_metrics(3, 'C' - 32, -2.7f, 0, 0);       // -2
  // Measuring stops after 128 characters, one more than a queue entry keeps: 200 times A gives 128
  // * 11 = 1408, and in the last case the A in place 128 still counts. The three characters
  // outside 32-159 add 5 each, 11 + 15 = 26.
  struct Case {
    std::string s;
    int32_t width;
  } cases[] = {
      {"", 0},
      {"A", 11},
      {"AB", 12},
      {"BBB", 3},  // 3 x 1, not truncate(5.4)
      {"CA", 9},
      {"A\x1F\xA0\xFF", 26},
      {std::string(200, 'A'), 128 * 11},
      {std::string(128, 'B'), 128},
      {std::string(127, 'B') + "A", 127 + 11},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.s.size());
    put_str(kText, k.s);
    put_u8(kText + uint32_t(k.s.size()) + 1, 'A');  // past the terminator: never read
    EXPECT_EQ(text::screen_text_width(&c, kText, 3u), k.width);
  }
  put_str(kText, "AAA");
  // A text address of 0 measures 0, as does a bad font below, so a caller cannot tell either from
  // an empty text.
  EXPECT_EQ(text::screen_text_width(&c, 0u, 1u), 0);
  put_metrics(4, 'A' - 32, 2, 9, 3);  // the last font measures, the index past it does not
  EXPECT_EQ(text::screen_text_width(&c, kText, 4u), 3 * 14);
  EXPECT_EQ(text::screen_text_width(&c, kText, 5u), 0);
  EXPECT_EQ(text::screen_text_width(&c, kText, 0xFFFFFFFFu), 0);
}
}  // namespace
