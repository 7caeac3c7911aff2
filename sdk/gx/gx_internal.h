// Shared by the graphics stand-in's files: the mutable record and the call log.
#pragma once
#include <bit>
#include <cstdint>
#include <initializer_list>

#include "sdk/gx/gx_state.h"

GxState& gx_mut();
// Logs a call (closing any open draw first: every GX call ends the vertex data of a draw).
void gx_log(const char* name, std::initializer_list<uint32_t> args);
inline uint32_t gx_fbits(float v) { return std::bit_cast<uint32_t>(v); }
// A colour passed by address: four bytes R, G, B, A as 0xRRGGBBAA.
uint32_t gx_read_color(uint32_t addr);
// The record of a TEV stage, or null for a stage number out of range.
inline GxTevStage* gx_tev_stage(uint32_t stage) {
  return stage < uint32_t(kGxTevStages) ? &gx_mut().tev[stage] : nullptr;
}
// Opens a recorded draw (GXBegin and the SDK cube).
void gx_open_draw(GxShape shape, uint32_t primitive, uint32_t vtx_fmt, uint32_t nverts);
// Power-on values of the state (GXInit and gx_reset).
void gx_state_defaults(GxState& s);
void gx_install_sink();
