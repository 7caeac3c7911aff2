// Shared set-up of the named-data object tests: a live object laid out by hand at a scratch
// address, the layout factors, and two statistics lists in the player records.
#pragma once
#include <cstdint>

#include "game/definitions/named_data_objects.h"
#include "game/flow/view_setup.h"
#include "game/play/players.h"
#include "tests/support/guest_test.h"

class NamedDataObjectFixture : public GuestTest {
 protected:
  static constexpr uint32_t kObj = 0x80500000u;
  static constexpr float kWidth = 640.0f, kHeight = 480.0f;

  void SetUp() override {
    GuestTest::SetUp();
    put_f32(flow::kViewWidth, kWidth);
    put_f32(flow::kViewHeight, kHeight);
  }

  // The object at kObj with the given state; player lists as asked (player_result blocks).
  uint32_t live_object(uint32_t state, bool list0 = true, bool list1 = true) {
    namespace ndo = defs::named_data_object;
    put_u32(defs::kNamedDataObjectPtr, kObj);
    put_u32(kObj + ndo::kState, state);
    put_u32(kObj + ndo::kStats, list0 ? list(0) : 0);
    put_u32(kObj + ndo::kStats + 4, list1 ? list(1) : 0);
    // The lists' totals, which follow them in the record, as create leaves them (never 0 here,
    // so that a reader that runs on past the two lists finds something there).
    put_f32(kObj + ndo::kStatsTotal, 1.5f);
    put_f32(kObj + ndo::kStatsTotal + 4, 2.5f);
    return kObj;
  }
  static uint32_t list(uint32_t p) {
    return play::kPlayerTable + play::player_record::kSize * p + play::player_record::kResult;
  }
  uint32_t field(uint32_t off) const { return kObj + off; }
};
