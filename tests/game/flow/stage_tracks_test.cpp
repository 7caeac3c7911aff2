#include "game/flow/stage_tracks.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace {
using namespace flow;

constexpr uint32_t kTrack = 0x80480000, kVectors = 0x80481000, kMatrices = 0x80482000;
constexpr uint32_t kMtxOut = 0x80483000, kVecOut = 0x80483100, kFrameOut = 0x80483200;
constexpr double kMagic = 4503601774854144.0;  // 2^52 + 2^31

float mtx_value(uint32_t frame, uint32_t i) { return float(frame * 100 + i) + 0.5f; }
float vec_value(uint32_t frame, uint32_t i) { return float(i + 1) * (frame + 1.0f) - 2.0f; }

class StageTracksTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kTrack + camera_track::kFrameTime, 0.5f);
    put_u32(kTrack + camera_track::kCount, 4);
    put_u32(kTrack + camera_track::kVectors, kVectors);
    put_u32(kTrack + camera_track::kMatrices, kMatrices);
    for (uint32_t f = 0; f < 4; ++f) {
      for (uint32_t i = 0; i < 16; ++i) put_f32(kMatrices + 64 * f + 4 * i, mtx_value(f, i));
      for (uint32_t i = 0; i < 3; ++i) put_f32(kVectors + 12 * f + 4 * i, vec_value(f, i));
    }
    put_f32(kTrackCameraMinTime, 0.0f);
    put_f64(kTrackCameraIntBias, kMagic);
    put_f64(kTrackEventIntBias, kMagic);
  }

  // -1 when the matrix destination holds no frame's matrix.
  int matrix_frame() const {
    for (uint32_t f = 0; f < 4; ++f)
      if (get_bytes(kMtxOut, 64) == get_bytes(kMatrices + 64 * f, 64)) return int(f);
    return -1;
  }
  // -1 when the vector destination holds no frame's negated vector.
  int vector_frame() const {
    for (uint32_t f = 0; f < 4; ++f) {
      bool same = true;
      for (uint32_t i = 0; i < 3; ++i)
        same = same && R32(kVecOut + 4 * i) == f32_bits(-vec_value(f, i));
      if (same) return int(f);
    }
    return -1;
  }
  void clear_out() {
    mem_fill(kMtxOut, 0, 64);
    mem_fill(kVecOut, 0, 12);
    put_u32(kVecOut + 12, 0x5EA1ED00);  // the word past the vector
    put_u32(kFrameOut, 0xDEADBEEF);
  }

  // The C runtime's copy and compare, watched: they run the real stand-ins.
  Fake memcpy_{crt::memcpy, [](Ctx* t) { t->r[3] = hle_memcpy(t->r[3], t->r[4], t->r[5]); }};
  Fake compare_{crt::memory_compare,
                [](Ctx* t) { t->r[3] = uint32_t(hle_memory_compare(t->r[3], t->r[4], t->r[5])); }};
};

TEST_F(StageTracksTest, FrameGetCopiesTheMatrixAndTheNegatedVector) {
  struct Case {
    const char* what;
    uint32_t track;
    int32_t index;
    bool mtx, vec;
    uint32_t result;
    int frame;  // frame found in the destinations, -1 for none
  } cases[] = {
      {"first frame", kTrack, 0, true, true, 1, 0},
      {"middle frame", kTrack, 2, true, true, 1, 2},
      {"index at the count reads the last frame", kTrack, 4, true, true, 1, 3},
      {"far past the end", kTrack, 1000, true, true, 1, 3},
      {"negative index", kTrack, -1, true, true, 0, -1},
      {"no track", 0, 1, true, true, 0, -1},
      {"matrix only", kTrack, 1, true, false, 1, 1},
      {"vector only", kTrack, 1, false, true, 1, 1},
      {"neither", kTrack, 1, false, false, 0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clear_out();
    EXPECT_EQ(
        camera_track_frame_get(&c, k.track, k.index, k.mtx ? kMtxOut : 0u, k.vec ? kVecOut : 0u),
        k.result);
    EXPECT_EQ(matrix_frame(), k.mtx ? k.frame : -1);
    EXPECT_EQ(vector_frame(), k.vec ? k.frame : -1);
    EXPECT_EQ(R32(kVecOut + 12), 0x5EA1ED00u) << "three words only";
  }
}

TEST_F(StageTracksTest, FrameGetRewritesOnlyWhatDiffers) {
  clear_out();
  auto fetch = [&](uint32_t mtx, uint32_t vec) {
    return camera_track_frame_get(&c, kTrack, 2, mtx, vec);
  };
  EXPECT_EQ(fetch(kMtxOut, 0), 1u);
  size_t copies = memcpy_.count();
  EXPECT_EQ(fetch(kMtxOut, 0), 0u) << "the same matrix is not copied again";
  EXPECT_EQ(memcpy_.count(), copies);
  // The vector is compared unnegated, so it is written on every call.
  EXPECT_EQ(fetch(0, kVecOut), 1u);
  EXPECT_EQ(fetch(0, kVecOut), 1u);
  EXPECT_EQ(vector_frame(), 2);
  EXPECT_EQ(fetch(kMtxOut, kVecOut), 1u);
  EXPECT_EQ(compare_.calls().back().arg(2), 12u);
  EXPECT_EQ(memcpy_.calls().back().arg(2), 64u);
}

TEST_F(StageTracksTest, FrameGetOnATrackWithoutFramesWritesNothing) {
  put_u32(kTrack + camera_track::kCount, 0);
  clear_out();
  EXPECT_EQ(camera_track_frame_get(&c, kTrack, 0, kMtxOut, kVecOut), 0u);
  EXPECT_EQ(compare_.count(), 0u);
}

TEST_F(StageTracksTest, SampleTurnsTimeIntoAFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    uint32_t track;
    float t;
    uint32_t result;
    int frame;
    uint32_t stored;  // 0xDEADBEEF: untouched
    float frame_time = 0.5f;
  } cases[] = {
      {"start", kTrack, 0.0f, 1, 0, 0},
      {"inside frame 1", kTrack, 0.74f, 1, 1, 1},
      {"just before the end", kTrack, 1.49f, 1, 2, 2},
      {"at the end", kTrack, 1.5f, 1, 3, 3},
      // 3 x 0.9f rounds to 0x1.599998p+1; over 0.9f that is 0x1.7ffffep+1, frame 2: the time
      // is the end all the same.
      {"at an end whose frame rounds down", kTrack, 0x1.599998p+1f, 1, 3, 2, 0.9f},
      // 1 / 0.1f rounds to 10 in single (9.99999985 before).
      {"a quotient that rounds up to a whole frame", kTrack, 1.0f, 1, 3, 10, 0.1f},
      {"past the end stores the unclamped frame", kTrack, 10.0f, 1, 3, 20},
      {"before the earliest time", kTrack, -0.1f, 0, -1, 0xDEADBEEF},
      {"no track", 0, 1.0f, 0, -1, 0xDEADBEEF},
      {"NaN time gives a negative frame", kTrack, nan, 0, -1, uint32_t(INT32_MIN)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clear_out();
    put_f32(kTrack + camera_track::kFrameTime, k.frame_time);
    EXPECT_EQ(camera_track_sample(&c, k.track, k.t, kMtxOut, kVecOut, kFrameOut), k.result);
    EXPECT_EQ(matrix_frame(), k.frame);
    EXPECT_EQ(vector_frame(), k.frame);
    EXPECT_EQ(R32(kFrameOut), k.stored);
  }
  // Without a frame word only the frame is fetched.
  put_f32(kTrack + camera_track::kFrameTime, 0.5f);
  clear_out();
  camera_track_sample(&c, kTrack, 0.6f, kMtxOut, 0u, 0u);
  EXPECT_EQ(matrix_frame(), 1);
  EXPECT_EQ(R32(kFrameOut), 0xDEADBEEFu);
}

// ---- Event track ------------------------------------------------------------------------------
constexpr uint32_t kEvents = 0x80490000, kEventArray = 0x80491000, kOut = 0x80492000;
// Values scale by 1.3f / 0.7f: the product rounds to single before the division (3.5 gives
// 0x40CFFFFF, 50 gives 0x42B9B6DC; a double product would give 0x40D00000 and 0x42B9B6DB).
constexpr float kScale = 1.3f, kDivisor = 0.7f;

class StageEventTrackTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    put_f32(kTrackEventMinTime, 0.0f);
    put_f32(kTrackEndValueLow, 0.0f);
    put_f32(kTrackEndValueHigh, 100.0f);
    put_f32(kTrackValueScale, kScale);
    put_f32(kTrackValueDivisor, kDivisor);
    put_f64(kTrackEventIntBias, kMagic);
    lay(kEvents, {0, 10, 25, 40}, {1.5f, 2.5f, 3.5f, 4.5f, 50.0f});
  }
  // Events with these start frames; the values have one more (the end record).
  void lay(uint32_t track, std::vector<int32_t> starts, std::vector<float> values) {
    uint32_t arr = kEventArray + (track - kEvents);
    put_u32(track + event_track::kCount, uint32_t(starts.size()));
    put_u32(track + event_track::kEvents, arr);
    for (size_t i = 0; i < values.size(); ++i) {
      if (i < starts.size()) put_u32(arr + 20 * uint32_t(i), uint32_t(starts[i]));
      put_f32(arr + 20 * uint32_t(i) + 12, values[i]);
    }
  }
  uint32_t step(uint32_t track, float t, uint32_t out = kOut, uint8_t reset = 0) {
    put_f32(kOut + event_output::kScaled, -1.0f);
    put_f32(kOut + event_output::kValue, -1.0f);
    return event_track_step(&c, track, out, 0x12345678u /* not read */, reset, t, 0.1f);
  }
};

float scaled(float v) { return (kScale * v) / kDivisor; }

TEST_F(StageEventTrackTest, StepWritesTheValueOfTheActiveEvent) {
  struct Case {
    const char* what;
    uint32_t track;
    float t;
    uint32_t result;
    float scaled_out, value_out;  // -1: untouched
    uint32_t index_after;
  } cases[] = {
      {"first event", kEvents, 0.5f, 1, scaled(1.5f), -1.0f, 0},
      // 1 / 0.1f is 10 in single (9.99999985 before its rounding): the second event's start.
      {"the second event's first frame", kEvents, 1.0f, 1, scaled(2.5f), -1.0f, 1},
      {"second event", kEvents, 1.2f, 1, scaled(2.5f), -1.0f, 1},
      {"third event", kEvents, 3.9f, 1, scaled(3.5f), -1.0f, 2},
      {"at the end: the end record's value", kEvents, 4.0f, 1, scaled(50.0f), 50.0f, 2},
      {"backwards restarts at event 0", kEvents, 0.2f, 1, scaled(1.5f), -1.0f, 0},
      {"at the earliest time", kEvents, 0.0f, 1, scaled(1.5f), -1.0f, 0},
      {"forward again", kEvents, 2.6f, 1, scaled(3.5f), -1.0f, 2},
      {"before the earliest time", kEvents, -1.0f, 0, -1.0f, -1.0f, 2},
      {"no track", 0, 1.0f, 0, -1.0f, -1.0f, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(step(k.track, k.t), k.result);
    EXPECT_EQ(f32_bits(RF32(kOut + event_output::kScaled)), f32_bits(k.scaled_out));
    EXPECT_EQ(RF32(kOut + event_output::kValue), k.value_out);
    EXPECT_EQ(R32(kEventTrackIndex), k.index_after);
    EXPECT_EQ(R32(kEventTrackLast), kEvents);
  }
  EXPECT_EQ(step(kEvents, 1.0f, 0), 0u) << "no output record";
}

TEST_F(StageEventTrackTest, EndValueIsTakenOnlyInsideItsInterval) {
  const float values[] = {0.0f, 100.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()};
  for (float v : values) {
    SCOPED_TRACE(v);
    put_f32(kEventArray + 20 * 4 + 12, v);
    EXPECT_EQ(step(kEvents, 9.0f), 0u);
    EXPECT_EQ(RF32(kOut + event_output::kScaled), -1.0f);
    EXPECT_EQ(RF32(kOut + event_output::kValue), -1.0f);
  }
  put_f32(kEventArray + 20 * 4 + 12, 99.5f);
  EXPECT_EQ(step(kEvents, 9.0f), 1u);
  EXPECT_EQ(RF32(kOut + event_output::kValue), 99.5f);
  EXPECT_EQ(f32_bits(RF32(kOut + event_output::kScaled)), 0x4338C924u);  // 1.3f x 99.5 / 0.7f
}

TEST_F(StageEventTrackTest, ResetAndAnotherTrackStartAgainFromEventZero) {
  constexpr uint32_t kOther = kEvents + 0x100;
  lay(kOther, {0, 5, 50}, {7.0f, 8.0f, 9.0f, 60.0f});
  step(kEvents, 3.9f);
  EXPECT_EQ(R32(kEventTrackIndex), 2u);

  EXPECT_EQ(step(kEvents, 3.9f, kOut, 1), 1u) << "a reset answers 1";
  EXPECT_EQ(RF32(kOut + event_output::kScaled), -1.0f) << "and writes nothing";
  EXPECT_EQ(R32(kEventTrackIndex), 0u);
  EXPECT_EQ(R32(kEventTrackLast), 0u);
  EXPECT_EQ(step(kEvents, 3.9f), 1u);
  EXPECT_EQ(RF32(kOut + event_output::kScaled), scaled(3.5f));
  EXPECT_EQ(R32(kEventTrackLast), kEvents);

  // Switching tracks forgets the index even when the time would allow keeping it.
  EXPECT_EQ(step(kOther, 0.7f), 1u);
  EXPECT_EQ(RF32(kOut + event_output::kScaled), scaled(8.0f));
  EXPECT_EQ(R32(kEventTrackIndex), 1u);
  EXPECT_EQ(R32(kEventTrackLast), kOther);

  // An index left at or beyond the track's count restarts the search too.
  for (uint32_t index : {3u, 9u}) {
    put_u32(kEventTrackIndex, index);
    EXPECT_EQ(step(kOther, 0.2f), 1u) << index;
    EXPECT_EQ(RF32(kOut + event_output::kScaled), scaled(7.0f)) << index;
  }
}

// A track whose start frames go back: the search goes on from the current event while the time
// is not before its start, and starts again from event 0 only when it is.
TEST_F(StageEventTrackTest, TheSearchGoesOnFromAnEventWhoseStartIsTheTime) {
  constexpr uint32_t kBack = kEvents + 0x400;
  lay(kBack, {0, 30, 10, 40}, {1.0f, 2.0f, 3.0f, 4.0f, 60.0f});
  EXPECT_EQ(step(kBack, 3.5f), 1u);  // frame 35: past 30 and 10, before 40
  EXPECT_EQ(R32(kEventTrackIndex), 2u);
  EXPECT_EQ(step(kBack, 1.0f), 1u);  // frame 10, event 2's start
  EXPECT_EQ(R32(kEventTrackIndex), 2u);
  EXPECT_EQ(RF32(kOut + event_output::kScaled), scaled(3.0f));
  EXPECT_EQ(step(kBack, 0.5f), 1u);  // frame 5, before it: from event 0
  EXPECT_EQ(R32(kEventTrackIndex), 0u);
  EXPECT_EQ(RF32(kOut + event_output::kScaled), scaled(1.0f));
}

TEST_F(StageEventTrackTest, TracksWithOneOrNoEventWriteNothingBeforeTheEnd) {
  constexpr uint32_t kOne = kEvents + 0x200, kNone = kEvents + 0x300;
  lay(kOne, {10}, {5.0f, 70.0f});
  put_u32(kEventArray + 0x200 + 20, 20);  // the end record's start word is no event's
  EXPECT_EQ(step(kOne, 0.5f), 0u);
  EXPECT_EQ(RF32(kOut + event_output::kScaled), -1.0f);
  EXPECT_EQ(step(kOne, 1.0f), 1u) << "frame 10 is the end";
  EXPECT_EQ(RF32(kOut + event_output::kValue), 70.0f);
  lay(kNone, {}, {});
  put_f32(kEventArray + 0x300 + 12, 5.0f);  // a record where the events would be: not read
  EXPECT_EQ(step(kNone, 0.5f), 0u);
  EXPECT_EQ(RF32(kOut + event_output::kScaled), -1.0f);
}

}  // namespace
