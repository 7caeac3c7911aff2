// Shared set-up of the twenty-object pool's tests: one object with its resource, pixel map,
// definition, scripts and link tables in scratch guest memory, the image constants written at
// their addresses, and a sequence fake for rand.
#pragma once
#include <cstdint>
#include <vector>

#include "game/mesh/quad_generator.h"
#include "game/mesh/quad_points.h"
#include "game/play/session.h"
#include "game/play/session_state.h"
#include "game/pools/object_pool_b.h"
#include "game/system/resource_records.h"
#include "game/system/scene_nodes.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace pool_test {
namespace po = pools::pooled_object;
namespace pd = pools::pool_b_definition;
namespace ps = pools::pool_b_script;
namespace pl = pools::pool_b_link_table;
namespace pe = pools::pool_b_script_entry;
namespace pk = pools::pool_b_path_key;
namespace mr = sys::media_record;
namespace sn = sys::scene_node;
namespace qm = mesh::quad_pixel_map;

constexpr uint32_t kObj = 0x80500000, kRes = 0x80500200, kMap = 0x80500300;
constexpr uint32_t kDef = 0x80500400, kAnim = 0x80500500, kInst = 0x80500600;
constexpr uint32_t kScripts = 0x80510000, kLinksBase = 0x80520000, kEntries = 0x80530000;
constexpr uint32_t kKeys = 0x80540000, kSession = 0x80550000, kOut = 0x80560000;
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Values of the image constants the tests write (chosen to be exact in single precision).
struct Constant {
  uint32_t addr;
  float value;
};
inline const Constant kConstants[] = {
    {pools::kImgPickHitClock, 2.0f},  {pools::kImgZero, 0.0f},
    {pools::kImgBreakTimer, 0.25f},   {pools::kImgHalf, 0.5f},
    {pools::kImgMinusOne, -1.0f},     {pools::kImgBurstSpeed, 6.0f},
    {pools::kImgBurstSize, 3.0f},     {pools::kImgDropSpeed, 5.0f},
    {pools::kImgWaitTime, 4.0f},      {pools::kImgOne, 1.0f},
    {pools::kImgFadeSlope, 0.75f},    {pools::kImgFadeEnd, 1.5f},
    {pools::kImgSparkLevel, 255.0f},  {pools::kImgHopFraction, 0.5f},
    {pools::kImgHopAngle, 3.0f},      {pools::kImgHopPeriod, 2.0f},
    {pools::kImgHopA, -2.0f},         {pools::kImgHopB, 2.0f},
    {pools::kImgShakeScale, 2.0f},    {pools::kImgShakeUnit, 0.125f},
    {pools::kImgShakeBias, 1.0f},     {pools::kImgChancePeriod, 1.0f},
    {pools::kImgLandingScale, 0.25f}, {pools::kImgAreaRadius, 9.0f},
    {pools::kImgSparkLate, 0.25f},    {pools::kImgSparkZNear, 0.5f},
    {pools::kImgSparkZFar, 1.5f},     {pools::kImgSparkParam, 7.0f},
};
inline float constant(uint32_t addr) {
  for (const Constant& k : kConstants)
    if (k.addr == addr) return k.value;
  return 0.0f;
}

inline uint32_t script_at(uint32_t i) { return kScripts + 0x100 * i; }
inline uint32_t links_at(uint32_t i) { return kLinksBase + 0x100 * i; }

class PoolTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    for (const Constant& k : kConstants) put_f32(k.addr, k.value);
    put_u32(kObj + po::kResource, kRes);
    put_u32(kObj + po::kMesh, kMap);
    put_u32(kObj + po::kDefinition, kDef);
    put_u16(kObj + po::kFlags, po::kFlagActive);
    put_u32(kRes + sn::kMesh, kInst);
    put_u32(pools::kLevelSetting, 5);
    put_u32(play::kSessionState, kSession);
  }

  // Script slot i of the test definition with its flags; links gives it link table i.
  uint32_t script(uint32_t i, uint32_t flags, bool links = false) {
    const uint32_t s = script_at(i);
    put_u32(kDef + pd::kScripts + 4 * i, s);
    put_u32(s + ps::kFlags, flags);
    put_u32(s + ps::kLinks, links ? links_at(i) : 0);
    if (links) clear_links(links_at(i));
    return s;
  }
  // A link table with every rectangle unused and every destination 255.
  static void clear_links(uint32_t lt) {
    for (uint32_t d = 0; d < 8; ++d) {
      put_u32(lt + pl::kLeft + 4 * d, kNone);
      put_u8(lt + pl::kDest + d, 255);
    }
    put_u8(lt + pl::kExtraDest, 255);
  }
  static void rect(uint32_t lt, uint32_t d, int32_t l, int32_t t, int32_t r, int32_t b,
                   uint8_t dest, uint32_t kind = 0) {
    put_u32(lt + pl::kLeft + 4 * d, uint32_t(l));
    put_u32(lt + pl::kTop + 4 * d, uint32_t(t));
    put_u32(lt + pl::kRight + 4 * d, uint32_t(r));
    put_u32(lt + pl::kBottom + 4 * d, uint32_t(b));
    put_u8(lt + pl::kDest + d, dest);
    put_u32(lt + pl::kKinds + 4 * d, kind);
  }
  uint16_t flags() const { return R16(kObj + po::kFlags); }
  void vec(uint32_t a, float x, float y, float z) { put_floats(a, {x, y, z}); }
};

// rand answering from a list, repeating its last value.
class RandSeq {
 public:
  explicit RandSeq(std::vector<uint32_t> values)
      : values_(std::move(values)), fake_(crt::rand, [this](Ctx* c) {
          c->r[3] = values_[next_ < values_.size() ? next_ : values_.size() - 1];
          ++next_;
        }) {}
  size_t count() const { return fake_.count(); }

 private:
  std::vector<uint32_t> values_;
  size_t next_ = 0;
  Fake fake_;
};
}  // namespace pool_test
