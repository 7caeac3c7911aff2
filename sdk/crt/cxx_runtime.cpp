// C++ runtime helpers: construction and destruction of static arrays, the chain of global
// objects destroyed at exit.
//
// Constructors are called with r3 = object, r4 = 1; destructors with r3 = object, r4 = -1
// (destroy, do not free), the toolchain's convention for complete objects.
#include "runtime/guest.h"
#include "runtime/runtime.h"
#include "sdk/crt/crt.h"

namespace {
// Head of the chain of registration blocks (guest address, 0 = empty). Each block the caller
// provides holds +0 the next block, +4 the destructor, +8 the object.
uint32_t g_global_chain = 0;
}  // namespace

void hle___construct_array(Ctx* c, uint32_t block, uint32_t ctor, [[maybe_unused]] uint32_t dtor,
                           uint32_t size, uint32_t count) {
  if (ctor == 0) return;
  for (uint32_t i = 0; i < count; ++i) call(c, ctor, block + i * size, 1u);
}

void hle___destroy_arr(Ctx* c, uint32_t block, uint32_t dtor, uint32_t size, uint32_t count) {
  for (uint32_t i = count; i-- > 0;) call(c, dtor, block + i * size, 0xFFFFFFFFu);
}

void hle___register_global_object(uint32_t object, uint32_t dtor, uint32_t reg_block) {
  W32(reg_block + 0, g_global_chain);
  W32(reg_block + 4, dtor);
  W32(reg_block + 8, object);
  g_global_chain = reg_block;
}

void crt_destroy_global_objects(Ctx* c) {
  while (g_global_chain != 0) {
    uint32_t b = g_global_chain;
    g_global_chain = R32(b + 0);
    uint32_t dtor = R32(b + 4);
    if (dtor != 0) call(c, dtor, R32(b + 8), 0xFFFFFFFFu);
  }
}

void crt_global_objects_reset() { g_global_chain = 0; }

// Fresh state for each test run of the runtime: a chain left from an earlier run would still
// lead to blocks that the next run registers again (linking a block to itself).
static const ResetHook k_reset_crt_global_objects_reset{&crt_global_objects_reset};
