// The page set with its texture palette files: pages of pictures and movies shown by the scenes,
// and the loading of texture palette files kept in memory.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace scenes {
// r3 two-word record, r4 file name, r5 address of a size word or 0: loads and binds the texture
// palette file (data at record +4); 1 when loaded, 0 when it could not be opened.
GUEST_DECL(tpl_file_load, 80042F8C, int32_t(uint32_t record, uint32_t name, uint32_t size_out));
}  // namespace scenes
