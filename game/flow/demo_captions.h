// The demo caption script (the message sequence): six timed captions that the demo of one
// file-set record shows, held on screen while the demo's frame time is consumed, and the drawing
// of the held caption as a framed panel; its record, caption layout and image data.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// r3 row, r4 column of the demo's file-set record; releases any script, and for (1, 2) creates
// the six captions; 1 when a script was created.
GUEST_DECL(demo_captions_create, 80010F80, uint32_t(uint8_t row, uint8_t column));
// r3 address of the caller's frame-time float, which a held caption overwrites.
GUEST_DECL(demo_captions_step, 80011724, void(uint32_t dt));
// r3 kind, r4 alpha (low byte), f1-f4 left, top, right, bottom: the message panel with the
// dimming bands around it.
GUEST_DECL(message_panel_draw, 800117F8,
           void(int8_t kind, uint8_t alpha, float left, float top, float right, float bottom));
// Draws the held caption of the script (message_sequence_draw), if one is held.
GUEST_DECL(message_sequence_draw, 800119B4, void());
GUEST_DECL(demo_captions_release, 80011BF0, void());

// demo_captions (message_sequence): u32 address of the script record, or 0.
inline constexpr uint32_t kDemoCaptions = 0x80388788u;

// The script record (16 bytes, heap category 4).
namespace message_sequence {
inline constexpr uint32_t kStep = 0;       // u8: current caption
inline constexpr uint32_t kStepCount = 1;  // u8: number of captions (6)
inline constexpr uint32_t kSteps = 4;      // u32: the caption array
inline constexpr uint32_t kCountdown = 8;  // f32: hold countdown, seconds
inline constexpr uint32_t kTexture = 12;   // u32: texture handle of the panels
inline constexpr uint32_t kSize = 16;
}  // namespace message_sequence

// One caption (184 bytes): its start time, kind, panel and the placement and text of up to four
// lines (line i: x at +24 + 8i, y at +28 + 8i, 32-byte text at +56 + 32i).
namespace message_step {
inline constexpr uint32_t kStart = 0;  // f32: start time on the play clock
inline constexpr uint32_t kKind = 4;   // s8: flag byte (0 or 1)
inline constexpr uint32_t kLeft = 8, kTop = 12, kRight = 16, kBottom = 20;  // f32 panel
inline constexpr uint32_t kLineX = 24, kLineY = 28;  // f32 x and y of line 0, line i's at + 8i
inline constexpr uint32_t kLineStride = 8;
inline constexpr uint32_t kLineText = 56, kLineTextSize = 32;  // 4 x kLineTextSize bytes: texts
inline constexpr uint32_t kSize = 184, kCount = 6;
}  // namespace message_step

// ---- Image data -------------------------------------------------------------------------------
inline constexpr uint32_t kDemoCaptionTexture = 0x80186B98u;  // texture name of the panels
// f32: the countdown's rest value and the frame time handed back while a caption is held; the
// screen origin of the message panels.
inline constexpr uint32_t kDemoCaptionRest = 0x803898D8u;
inline constexpr uint32_t kDemoCaptionHold = 0x803898DCu;  // f32: hold time of a caption
// f32 of the panel drawing: opening zoom, fades, dimming and the texture extent.
inline constexpr uint32_t kMessageDimNumerator = 0x803898E0u;
inline constexpr uint32_t kMessageDimDivisor = 0x803898E4u;
inline constexpr uint32_t kMessageExtent = 0x803898E8u;  // texture extent and text scale
inline constexpr uint32_t kMessageZoomEnd = 0x803898F8u;
inline constexpr uint32_t kMessageZoom = 0x803898FCu;
inline constexpr uint32_t kMessageFadeOut = 0x80389900u;
inline constexpr uint32_t kMessageAlphaScale = 0x80389904u;
inline constexpr uint32_t kMessageFadeInRef = 0x80389908u;
inline constexpr uint32_t kMessageFadeInEnd = 0x8038990Cu;

// f32 values of the captions (start time, the six placement values, the lines' y; a line's x
// is the caption's fifth placement value). Captions share values: a value is named after the
// first caption that uses it.
inline constexpr uint32_t kDemoCaption0Start = 0x80389818u;
inline constexpr uint32_t kDemoCaption0Place0 = 0x8038981Cu;
inline constexpr uint32_t kDemoCaption0Place1 = 0x80389820u;
inline constexpr uint32_t kDemoCaption0Place2 = 0x80389824u;
inline constexpr uint32_t kDemoCaption0Place3 = 0x80389828u;
inline constexpr uint32_t kDemoCaption0Place4 = 0x8038982Cu;
inline constexpr uint32_t kDemoCaption0Place5 = 0x80389830u;
inline constexpr uint32_t kDemoCaption0Line1Y = 0x80389834u;
inline constexpr uint32_t kDemoCaption1Start = 0x80389838u;
inline constexpr uint32_t kDemoCaption1Place0 = 0x8038983Cu;
inline constexpr uint32_t kDemoCaption1Place1 = 0x80389840u;
inline constexpr uint32_t kDemoCaption1Place2 = 0x80389844u;
inline constexpr uint32_t kDemoCaption1Place3 = 0x80389848u;
inline constexpr uint32_t kDemoCaption1Place4 = 0x8038984Cu;
inline constexpr uint32_t kDemoCaption1Line1Y = 0x80389850u;
inline constexpr uint32_t kDemoCaption1Line2Y = 0x80389854u;
inline constexpr uint32_t kDemoCaption2Start = 0x80389858u;
inline constexpr uint32_t kDemoCaption2Place0 = 0x8038985Cu;
inline constexpr uint32_t kDemoCaption2Place1 = 0x80389860u;
inline constexpr uint32_t kDemoCaption2Place2 = 0x80389864u;
inline constexpr uint32_t kDemoCaption2Place3 = 0x80389868u;
inline constexpr uint32_t kDemoCaption2Place4 = 0x8038986Cu;
inline constexpr uint32_t kDemoCaption2Place5 = 0x80389870u;
inline constexpr uint32_t kDemoCaption2Line1Y = 0x80389874u;
inline constexpr uint32_t kDemoCaption3Start = 0x80389878u;
inline constexpr uint32_t kDemoCaption3Place0 = 0x8038987Cu;
inline constexpr uint32_t kDemoCaption3Place1 = 0x80389880u;
inline constexpr uint32_t kDemoCaption3Place2 = 0x80389884u;
inline constexpr uint32_t kDemoCaption3Place3 = 0x80389888u;
inline constexpr uint32_t kDemoCaption3Place5 = 0x8038988Cu;
inline constexpr uint32_t kDemoCaption3Line1Y = 0x80389890u;
inline constexpr uint32_t kDemoCaption3Line2Y = 0x80389894u;
inline constexpr uint32_t kDemoCaption4Start = 0x80389898u;
inline constexpr uint32_t kDemoCaption4Place0 = 0x8038989Cu;
inline constexpr uint32_t kDemoCaption4Place1 = 0x803898A0u;
inline constexpr uint32_t kDemoCaption4Place2 = 0x803898A4u;
inline constexpr uint32_t kDemoCaption4Place3 = 0x803898A8u;
inline constexpr uint32_t kDemoCaption4Place4 = 0x803898ACu;
inline constexpr uint32_t kDemoCaption4Place5 = 0x803898B0u;
inline constexpr uint32_t kDemoCaption4Line1Y = 0x803898B4u;
inline constexpr uint32_t kDemoCaption4Line2Y = 0x803898B8u;
inline constexpr uint32_t kDemoCaption5Start = 0x803898BCu;
inline constexpr uint32_t kDemoCaption5Place0 = 0x803898C0u;
inline constexpr uint32_t kDemoCaption5Place1 = 0x803898C4u;
inline constexpr uint32_t kDemoCaption5Place2 = 0x803898C8u;
inline constexpr uint32_t kDemoCaption5Place3 = 0x803898CCu;
inline constexpr uint32_t kDemoCaption5Place5 = 0x803898D0u;
inline constexpr uint32_t kDemoCaption5Line1Y = 0x803898D4u;
// Caption texts (heading, first line, its alternative, second line); captions 2 and 0 share
// their heading.
inline constexpr uint32_t kDemoCaption0Heading = 0x80186BB1u;
inline constexpr uint32_t kDemoCaption0Line1 = 0x80186BC2u;
inline constexpr uint32_t kDemoCaption0Line1Alt = 0x80186BB7u;
inline constexpr uint32_t kDemoCaption1Heading = 0x80186BCAu;
inline constexpr uint32_t kDemoCaption1Line1 = 0x80186BD4u;
inline constexpr uint32_t kDemoCaption1Line2 = 0x80186BDEu;
inline constexpr uint32_t kDemoCaption2Line1 = 0x80186BE5u;
inline constexpr uint32_t kDemoCaption3Heading = 0x80186BEEu;
inline constexpr uint32_t kDemoCaption3Line1 = 0x80186BFBu;
inline constexpr uint32_t kDemoCaption3Line2 = 0x80186C08u;
inline constexpr uint32_t kDemoCaption4Heading = 0x80186C18u;
inline constexpr uint32_t kDemoCaption4Line1 = 0x80186C21u;
inline constexpr uint32_t kDemoCaption4Line2 = 0x80186C2Du;
inline constexpr uint32_t kDemoCaption5Heading = 0x80186C3Au;
inline constexpr uint32_t kDemoCaption5Line1 = 0x80186C47u;
}  // namespace flow
