// Shared set-up of the pickup-item tests: the image constants, the scene's instance table and
// fakes of attach and detach that keep the instance link as the registry does.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/effects/pickups.h"
#include "game/mesh/mesh_objects.h"
#include "game/pools/object_pool_b.h"
#include "game/system/debug_print.h"
#include "game/system/registry.h"
#include "game/system/scene_nodes.h"
#include "sdk/crt/crt.h"
#include "tests/support/guest_test.h"

namespace pickup_test {
namespace pi = effects::mesh_prop;
namespace pc = effects::pickup_cube;
namespace pt = effects::pickup_trigger;
namespace sn = sys::scene_node;

inline constexpr uint32_t kTable = 0x80600000u;  // the scene's instance table
inline constexpr float kK = 0.0f, kIdle = -1.0f;
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

inline uint32_t slot(uint32_t i) { return effects::kMeshProps + pi::kSize * i; }
inline uint32_t cube(uint32_t f) { return effects::kPickupCubeTable + pc::kSize * f; }
inline uint32_t trigger(uint32_t t) { return effects::kPickupTriggerTable + pt::kSize * t; }
// Test-made nodes and meshes, 0x200 bytes apart.
inline uint32_t node_at(uint32_t k) { return 0x80700000u + 0x200u * k; }
inline uint32_t mesh_at(uint32_t k) { return 0x80780000u + 0x100u * k; }

class PickupFixture : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    using namespace effects;
    put_f32(kImgPickupK, kK);
    put_f32(kImgPickupIdle, kIdle);
    put_f32(kImgPickupSize, 2.0f);
    put_f32(kImgPickupTurn, 0.25f);
    put_f32(kImgPickupFullTurn, 6.0f);
    put_f32(kImgPickupRamp, 32.0f);
    put_f32(kImgPickupCycle, 60.0f);
    put_f32(kImgPickupCubeTurn, 6.0f);
    put_f32(kImgPickupScaleBase, 2.0f);
    put_f32(kImgPickupScaleRest, 1.0f);
    put_f32(kImgPickupFaceNear, 0.5f);
    put_f32(kImgPickupFaceFar, -0.75f);
    put_f64(kImgPickupBias, 4503599627370496.0);
    put_u32(pools::kInstanceOwner, kTable);
    // The runtime's case table, as the names are compared through it.
    for (uint32_t ch = 0; ch < 256; ++ch)
      put_u8(crt::kCaseTable + ch, uint8_t(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
    attach.body([](Ctx* k) {
      W32(k->r[4] + sn::kInstanceTable, k->r[3]);
      k->r[3] = 1;
    });
    detach.body([](Ctx* k) {
      if (k->r[3] != 0) W32(k->r[3] + sn::kInstanceTable, 0);
      k->r[3] = k->r[3] != 0;
    });
  }
  // A shown item in slot i with its node.
  void show(uint32_t i, uint32_t node, float time, int32_t anim = pi::kFromSet) {
    put_f32(slot(i) + pi::kTime, time);
    put_u8(slot(i) + pi::kShown, 1);
    put_u32(slot(i) + pi::kNode, node);
    put_u32(slot(i) + pi::kAnim, uint32_t(anim));
  }
  Fake attach{sys::instance_attach};
  Fake detach{sys::instance_detach};
  Fake print{sys::debug_print};
  Fake rgba{mesh::mesh_set_rgba};
};
}  // namespace pickup_test
