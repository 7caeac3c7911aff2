// The image data the texture manager reads, as the texture tests and fuzz targets write it: the
// default texture's name, the extension swap, the report formats and each texture kind's bytes
// per texel (byte 0 of its 12-byte row).
#pragma once
#include <cstdint>
#include <cstring>

#include "game/draw2d/texture_manager.h"
#include "runtime/memory.h"

inline void put_texture_manager_image() {
  auto str = [](uint32_t a, const char* s) { mem_write_block(a, s, uint32_t(std::strlen(s) + 1)); };
  str(draw2d::kImgDefaultTextureName, "default.tpl");
  str(draw2d::kImgTextureExtFrom, ".bmp");
  str(draw2d::kImgTextureExtTo, ".tpl");
  str(draw2d::kImgFmtTextureTableFull, "table full");
  str(draw2d::kImgFmtTextureLarge, "large %s");
  str(draw2d::kImgFmtTextureLoadFailed, "failed %s");
  for (uint32_t kind = 0; kind < 6; ++kind)
    W8(draw2d::kTextureKindTable + draw2d::kTextureKindRowSize * kind, kind == 5 ? 2 : 4);
}
