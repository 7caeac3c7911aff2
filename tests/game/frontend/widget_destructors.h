// The widgets' destructors over one table of delete flags: each class's images released (in
// order) and its own table installed for an object, the object freed for a positive flag only,
// and nothing done for a null object.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/draw2d/texture_manager.h"
#include "game/frontend/widgets.h"
#include "game/system/memory.h"
#include "tests/support/guest_test.h"

namespace widget_destructors {
struct Class {
  uint32_t (*fn)(Ctx*);            // with the arguments in the registers
  uint32_t vtable;                 // 0: the base class (no images, table untouched)
  void (*setup)();                 // the images of the object
  std::vector<uint32_t> released;  // in order
};

// Runs every class over the flags on the object at `obj` (whose table word starts as a marker).
inline void check(Ctx& c, uint32_t obj, const std::vector<Class>& classes) {
  namespace fw = frontend::frontend_widget;
  constexpr uint32_t kMarker = 0x80600000;
  struct Case {
    uint32_t obj, flag;
    bool frees;
  } cases[] = {
      {obj, 1, true},       {obj, 0, false},      {obj, 0xFFFFFFFF, false},
      {obj, 0x8000, false}, {obj, 0x10002, true}, {obj, 0x20000, false},
      {0, 1, false},
  };
  for (const Class& cl : classes) {
    for (const Case& k : cases) {
      put_u32(obj + fw::kVtable, kMarker);
      cl.setup();
      Fake release(draw2d::texture_release), free_(sys::mem_free);
      c.r[3] = k.obj;
      c.r[4] = k.flag;
      EXPECT_EQ(cl.fn(&c), k.obj);
      const std::string label = std::to_string(cl.vtable) + " " + std::to_string(k.flag);
      std::vector<uint32_t> released;
      for (const FakeCall& r : release.calls()) released.push_back(r.arg(0));
      if (k.obj != 0) {
        EXPECT_EQ(R32(obj + fw::kVtable), cl.vtable != 0 ? cl.vtable : kMarker) << label;
        EXPECT_EQ(released, cl.released) << label;
      } else {
        EXPECT_EQ(R32(obj + fw::kVtable), kMarker) << label;
        EXPECT_TRUE(released.empty()) << label;
      }
      ASSERT_EQ(free_.count(), k.frees ? 1u : 0u) << label;
      if (k.frees) {
        EXPECT_EQ(free_.call(0).arg(0), obj);
        EXPECT_EQ(free_.call(0).arg(1), uint32_t(fw::kCategory));
      }
    }
  }
}
}  // namespace widget_destructors
