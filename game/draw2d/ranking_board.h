// Texture panel and ranking board: the eleven textures of the ranking screens and the
// ranking and statistics records they show.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace draw2d {

// Loads the eleven board textures once: -1 when a panel exists, 0 when the allocation fails,
// 1 on success.
GUEST_DECL(texture_panel_create, 80035E68, int32_t());
// Releases the panel's textures and the panel (nothing when there is none).
GUEST_DECL(texture_panel_destroy, 800360A0, void());
// r3 name (up to 8 characters), r4 colour, r5 centre flag, r6 underscore flag (low bytes),
// f1 x, f2 y, f3 scale, f4 maximum width (0 or less: no limit): prints the name.
GUEST_DECL(texture_panel_text_draw, 80036128,
           void(uint32_t name, uint32_t colour, uint32_t centre, uint32_t underscore, float x,
                float y, float scale, float max_width));
// r3 row number 1..10, r4 name, r5 name_record, r6 marker byte (sign-extended), r7 value text,
// r8 category, r9 pulse 0..254 (low byte), f1/f2 centre x, y, f3 size factor, f4 the
// horizontal fraction of the centre: draws one board row.
GUEST_DECL(texture_panel_row_draw, 80036430,
           void(uint32_t rank, uint32_t name, uint32_t record, int32_t marker, uint32_t text,
                int32_t category, uint32_t pulse, float x, float y, float k, float fraction));
// r3 name_record, f1-f7 centre x, centre y, size factor, row left, top, width, height: the
// record's marks.
GUEST_DECL(texture_panel_marks_draw, 80036834,
           void(uint32_t record, float x, float y, float k, float left, float top, float w,
                float h));
// r3 table (low byte), r4 category (0-3), r5 highlighted row (low byte; outside 0-9: none), r6
// highlight time (low byte), r7 slide flag (low byte, signed), f1 scroll: one frame of the board.
GUEST_DECL(texture_panel_draw, 80036ADC,
           void(uint32_t table, int32_t category, uint32_t row, uint32_t time, uint32_t slide,
                float scroll));

inline constexpr uint32_t kTexturePanelInstance = 0x80388A38u;  // word: the panel, or 0
inline constexpr uint32_t kTexturePanelPulse = 0x80388A3Cu;     // byte: highlight pulse phase

namespace texture_panel {  // 44 bytes, heap category 10: eleven texture handles, 0: not drawn
// u32 category labels.
inline constexpr uint32_t kLabelCat2 = 0, kLabelCat0 = 4, kLabelCat3 = 8, kLabelCat1 = 12;
inline constexpr uint32_t kEmblem = 16;       // u32 emblem (a square part of the texture)
inline constexpr uint32_t kPlate = 20;        // u32 row plate, marker byte 0
inline constexpr uint32_t kPlateMarked = 24;  // u32 row plate, marker byte not 0
inline constexpr uint32_t kBackground = 28;   // u32 background and bands
inline constexpr uint32_t kTitle = 32;        // u32 title plate
inline constexpr uint32_t kDigits = 36;       // u32 digit strip of the value column
inline constexpr uint32_t kMark = 40;         // u32 mark sprite
inline constexpr uint32_t kSize = 44;
inline constexpr uint32_t kSlots = 11, kSlotSize = 4, kHeapCategory = 10;
}  // namespace texture_panel

// Texture names of the panel's slots, in slot order.
inline constexpr uint32_t kImgPanelNameLabelCat2 = 0x80191735u;
inline constexpr uint32_t kImgPanelNameLabelCat0 = 0x8019174Cu;
inline constexpr uint32_t kImgPanelNameLabelCat3 = 0x80191765u;
inline constexpr uint32_t kImgPanelNameLabelCat1 = 0x8019177Fu;
inline constexpr uint32_t kImgPanelNameEmblem = 0x80191796u;
inline constexpr uint32_t kImgPanelNamePlate = 0x801917A9u;
inline constexpr uint32_t kImgPanelNamePlateMarked = 0x801917C3u;
inline constexpr uint32_t kImgPanelNameBackground = 0x801917DCu;
inline constexpr uint32_t kImgPanelNameTitle = 0x801917F5u;
inline constexpr uint32_t kImgPanelNameDigits = 0x8019180Cu;
inline constexpr uint32_t kImgPanelNameMark = 0x80191823u;
// Formats: one character, an integer, a float.
inline constexpr uint32_t kImgPanelFmtChar = 0x8019183Au;
inline constexpr uint32_t kImgPanelFmtInt = 0x8019183Du;
inline constexpr uint32_t kImgPanelFmtFloat = 0x80191840u;
// Titles of the table groups 0-3 and of the final table, and the separator before a stage name.
inline constexpr uint32_t kImgPanelTitleGroup0 = 0x8019184Au;
inline constexpr uint32_t kImgPanelTitleGroup1 = 0x80191854u;
inline constexpr uint32_t kImgPanelTitleGroup2 = 0x8019185Cu;
inline constexpr uint32_t kImgPanelTitleGroup3 = 0x80191863u;
inline constexpr uint32_t kImgPanelTitleFinal = 0x8019186Bu;
inline constexpr uint32_t kImgPanelSeparator = 0x80191879u;
// Stage names: 16 bytes each, three per group (group g, stage s at 48 g + 16 s).
inline constexpr uint32_t kImgStageNames = 0x801915B8u;
inline constexpr uint32_t kStageNameSize = 16, kStageNameGroupSize = 48;

// Float constants of the board, as factors of the view width or height unless said otherwise.
inline constexpr uint32_t kImgBoardZero = 0x8038A280u;            // origin, no scroll, no rotation
inline constexpr uint32_t kImgBoardRatioScale = 0x8038A284u;      // factor of the category 2 ratio
inline constexpr uint32_t kImgBoardLowerAdvance = 0x8038A298u;    // 'a'..'z' advance / metric
inline constexpr uint32_t kImgBoardBand3T0 = 0x8038A29Cu;         // t0 of the third band
inline constexpr uint32_t kImgBoardHalf = 0x8038A2A0u;            // centring factor
inline constexpr uint32_t kImgBoardRowW = 0x8038A2A4u;            // row width
inline constexpr uint32_t kImgBoardRowH = 0x8038A2A8u;            // row height; row step
inline constexpr uint32_t kImgBoardRowMinTop = 0x8038A2ACu;       // lowest visible row bottom
inline constexpr uint32_t kImgBoardOne = 0x8038A2B0u;             // full source extent; bound
inline constexpr uint32_t kImgBoardTextRow = 0x8038A2B4u;         // text row; label height
inline constexpr uint32_t kImgBoardTextScale = 0x8038A2B8u;       // text scale
inline constexpr uint32_t kImgBoardRankX = 0x8038A2BCu;           // rank number x in a row
inline constexpr uint32_t kImgBoardRankLift = 0x8038A2C0u;        // rank number lift (pixels)
inline constexpr uint32_t kImgBoardNameX = 0x8038A2C4u;           // name x in a row
inline constexpr uint32_t kImgBoardNameMaxW = 0x8038A2C8u;        // name maximum width
inline constexpr uint32_t kImgBoardValueX = 0x8038A2CCu;          // value x; title plate right
inline constexpr uint32_t kImgBoardValueY = 0x8038A2D0u;          // value y; band 3 y; label x
inline constexpr uint32_t kImgBoardDigitW = 0x8038A2D4u;          // digit width
inline constexpr uint32_t kImgBoardDigitH = 0x8038A2D8u;          // digit height
inline constexpr uint32_t kImgBoardWideValueScale = 0x8038A2DCu;  // scale x width of a wide text
inline constexpr uint32_t kImgBoardValueScale = 0x8038A2E0u;      // scale of a value text
inline constexpr uint32_t kImgBoardRatioX = 0x8038A2E4u;          // value text x (category 2)
inline constexpr uint32_t kImgBoardMarkX = 0x8038A2ECu;           // first mark x in a row
inline constexpr uint32_t kImgBoardMarkY = 0x8038A2F0u;           // mark y in a row
inline constexpr uint32_t kImgBoardMarkSide = 0x8038A2F4u;        // mark side
inline constexpr uint32_t kImgBoardMarkInset = 0x8038A2F8u;       // inner quad inset of a mark
inline constexpr uint32_t kImgBoardBandEdge = 0x8038A308u;    // scrolling band top; band 1 height
inline constexpr uint32_t kImgBoardBandH = 0x8038A30Cu;       // scrolling band height
inline constexpr uint32_t kImgBoardBandT1 = 0x8038A310u;      // scrolling band t1
inline constexpr uint32_t kImgBoardFirstRowY = 0x8038A314u;   // first row centre y
inline constexpr uint32_t kImgBoardSlideDiv = 0x8038A318u;    // highlight time divisor
inline constexpr uint32_t kImgBoardSlideScale = 0x8038A31Cu;  // slide factor
inline constexpr uint32_t kImgBoardBand1T0 = 0x8038A320u;     // t0 of band 1
inline constexpr uint32_t kImgBoardBand1T1 = 0x8038A324u;     // t1 of band 1, t0 of band 2
inline constexpr uint32_t kImgBoardBandLowH = 0x8038A328u;    // bands 2, 3 height; emblem s0
inline constexpr uint32_t kImgBoardBandLowT1 = 0x8038A32Cu;   // t1 of bands 2 and 3
inline constexpr uint32_t kImgBoardTitleScale = 0x8038A330u;  // title scale
inline constexpr uint32_t kImgBoardTitleShare = 0x8038A334u;  // widest title
inline constexpr uint32_t kImgBoardTitleY = 0x8038A338u;      // title y
inline constexpr uint32_t kImgBoardPlateY = 0x8038A33Cu;      // title plate top
inline constexpr uint32_t kImgBoardPlateYMin = 0x8038A340u;   // title plate shown from
inline constexpr uint32_t kImgBoardPlateX = 0x8038A344u;      // title plate left
inline constexpr uint32_t kImgBoardPlateY1 = 0x8038A348u;     // title plate bottom
inline constexpr uint32_t kImgBoardEmblemY = 0x8038A34Cu;     // emblem y (below the plate)
inline constexpr uint32_t kImgBoardEmblemX = 0x8038A350u;     // emblem x; emblem shown from
inline constexpr uint32_t kImgBoardEmblemW = 0x8038A354u;     // emblem width
inline constexpr uint32_t kImgBoardEmblemH = 0x8038A358u;     // emblem height
inline constexpr uint32_t kImgBoardEmblemS1 = 0x8038A35Cu;    // emblem s1 and t1
inline constexpr uint32_t kImgBoardLabelY = 0x8038A360u;      // category label y
inline constexpr uint32_t kImgBoardLabelYMin = 0x8038A364u;   // category label shown from
inline constexpr uint32_t kImgBoardLabelW = 0x8038A368u;      // category label width

// name_record_block: 11 tables x 4 categories x 10 rows of name_record, row 0 the best.
inline constexpr uint32_t kNameRecordBlock = 0x801EF2F0u;
inline constexpr uint32_t kNameRecordTables = 11, kNameRecordCategories = 4, kNameRecordRows = 10;
inline constexpr uint32_t kNameRecordTableStride = 2880, kNameRecordCategoryStride = 720;
}  // namespace draw2d
