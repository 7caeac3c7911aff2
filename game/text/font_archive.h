// Archived bitmap fonts: the file format (a 16-byte header, then tagged blocks: glyph groups,
// font information, glyph sheets, character widths and code maps) and the loader that brings
// the selected glyph groups of a file into one font object. The loader is a resumable state
// machine that can be fed the file in pieces; every piece lands at an advancing cursor in the
// object's data area, whose free parts also serve as scratch space.
//
// A damaged file is refused with a "[font]" log line and never makes the loader read outside
// the file or write outside the data area: counts, offsets and sizes that reach past their
// block or the file, blocks out of order or repeated, a glyph sheet whose image is too small
// for its pixels, a zero cell size or a cell count that disagrees with the glyph groups. A
// refused load leaves the object unusable (no font information), as any failed load does.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace text {
// r3 comma-separated list, r4 name: 1 when the name is an item of the list (spaces around an
// item allowed, not before the first), else 0.
GUEST_DECL(name_list_contains, 8016851C, uint32_t(uint32_t list, uint32_t name));
// r3 file header, r4 magic, r5 version, r6 minimum block count: 1 when the header is one of
// this kind (byte-order mark 0xFEFF, file size at least 16 + 8 x minimum), else 0.
GUEST_DECL(font_res_header_valid, 80168618,
           uint32_t(uint32_t header, uint32_t magic, uint32_t version, uint32_t min_blocks));
// r3 a 48-byte glyph_group_tables record to fill, r4 the file start (header and glyph groups).
GUEST_DECL(font_res_group_tables, 8016868C, void(uint32_t tables, uint32_t file));
// r3 file image, r4 group selection: the data area a load needs, 0 when the file is refused.
GUEST_DECL(font_res_data_size, 8016878C, uint32_t(uint32_t file, uint32_t selection));
// r3 the loader's input record, r4 the loader, r5 the size of the record that could not be
// completed: 1 when the unread input is held over (or there was none), 0 when there is no room.
GUEST_DECL(font_res_hold_over, 80168BBC, uint32_t(uint32_t input, uint32_t loader, uint32_t size));
// r3 loader, r4 data area, r5 its size, r6 group selection.
GUEST_DECL(font_res_loader_init, 80168CD4,
           void(uint32_t loader, uint32_t area, uint32_t size, uint32_t selection));
// The state handlers of the feed: r3 loader, r4 its input record; a feed status or
// kFeedContinue.
GUEST_DECL(font_res_step_block, 80168D54, int32_t(uint32_t loader, uint32_t input));
GUEST_DECL(font_res_step_groups, 80168F4C, int32_t(uint32_t loader, uint32_t input));
GUEST_DECL(font_res_step_sheet_info, 801692D4, int32_t(uint32_t loader, uint32_t input));
GUEST_DECL(font_res_step_packed_sheet, 801694E0, int32_t(uint32_t loader, uint32_t input));
// r3 font object, r4 its loader, r5 the next piece of the file, r6 its length: kFeedMore,
// kFeedDone or kFeedFailed.
GUEST_DECL(font_res_feed, 801696B8,
           int32_t(uint32_t object, uint32_t loader, uint32_t piece, uint32_t length));
// r3 file image: the font object size to allocate (128 + the data area), 0 for a refused file.
GUEST_DECL(font_res_find_block, 80169D34, uint32_t(uint32_t file));
// r3 an object of font_res_find_block bytes, r4 file image: 1 when the font loaded completely.
GUEST_DECL(font_res_load, 80169D6C, uint32_t(uint32_t object, uint32_t file));

// Feed statuses (and the handlers' "go on").
inline constexpr int32_t kFeedMore = 0, kFeedDone = 1, kFeedFailed = 2, kFeedContinue = 3;

// font_res_default_groups: the group selection string that loads use (game data).
inline constexpr uint32_t kFontResDefaultGroups = 0x8038C670u;

// Four-character tags and the header's constants.
inline constexpr uint32_t kTagArchive = 0x52464E41u;      // "RFNA"
inline constexpr uint32_t kTagGlyphGroups = 0x474C4752u;  // "GLGR"
inline constexpr uint32_t kTagFontInfo = 0x46494E46u;     // "FINF"
inline constexpr uint32_t kTagSheets = 0x54474C50u;       // "TGLP"
inline constexpr uint32_t kTagWidths = 0x43574448u;       // "CWDH"
inline constexpr uint32_t kTagCodeMap = 0x434D4150u;      // "CMAP"
inline constexpr uint32_t kFontResByteOrder = 0xFEFF, kFontResVersion = 0x0104;
inline constexpr uint32_t kFontResMinBlocks = 2;
inline constexpr uint32_t kFontResGroupsLimit = 0x4000;  // glyph-group block + header, at most
inline constexpr uint32_t kDecompContextSize = 540;

// The file header (16 bytes) and every block's header (8 bytes).
namespace font_file_header {
// u32 magic, u16 byte order, u16 version, u32 file size, u16 block count.
inline constexpr uint32_t kSize = 16, kMagic = 0, kByteOrder = 4, kVersion = 6, kFileSize = 8,
                          kBlockCount = 14;
}  // namespace font_file_header
// `block_header`: 8 bytes.
namespace block_header {
inline constexpr uint32_t kSize = 8, kTag = 0, kBlockSize = 4;  // u32 tag, u32 block size
}
// The glyph-group block (offsets from the block, which starts at file offset 16).
namespace glyph_group_block {
// u32 sheet size, u16 glyphs per sheet, u16 groups, u16 sheets, u16 width blocks, u16 code maps,
// u16 the first of the groups' name offsets.
inline constexpr uint32_t kSheetSize = 8, kGlyphsPerSheet = 12, kGroupCount = 14, kSheetCount = 16,
                          kWidthCount = 18, kCodeMapCount = 20, kNames = 22;
}  // namespace glyph_group_block
// Block bodies (offsets from the body, after the block header).
// `font_info_block`: 24 bytes.
namespace font_info_block {
// u8 line feed, u16 alternate glyph, 3 bytes default widths, u8 encoding, u32 sheets, u32 widths,
// u32 code maps, u8 height, u8 width, u8 ascent.
inline constexpr uint32_t kSize = 24, kLineFeed = 1, kAlternate = 2, kDefaultWidths = 4,
                          kEncoding = 7, kSheets = 8, kWidths = 12, kCodeMaps = 16, kHeight = 20,
                          kWidth = 21, kAscent = 22;
}  // namespace font_info_block
// `glyph_sheet_block`: 24 bytes, then the sheets.
namespace glyph_sheet_block {
// u8 cell width, u8 cell height, u8 metric, u8 metric, u32 sheet size, u16 sheets, u16 format,
// u16 columns, u16 rows, u16 sheet width, u16 sheet height, u32 sheet data.
inline constexpr uint32_t kSize = 24, kCellWidth = 0, kCellHeight = 1, kMetricA = 2, kMetricB = 3,
                          kSheetSize = 4, kSheetCount = 8, kFormat = 10, kColumns = 12, kRows = 14,
                          kSheetWidth = 16, kSheetHeight = 18, kSheetData = 20;
inline constexpr uint32_t kCompressed = 0x8000;  // in kFormat
}  // namespace glyph_sheet_block
namespace char_width_block {
// u16 first, u16 last, u32 next, kEntrySize bytes: the first entry.
inline constexpr uint32_t kFirst = 0, kLast = 2, kNext = 4, kEntries = 8, kEntrySize = 3;
}  // namespace char_width_block
namespace code_map_block {
// u16 first, u16 last, u16 method, u32 next, u16 the first word of the mapping data.
inline constexpr uint32_t kFirst = 0, kLast = 2, kMethod = 4, kNext = 8, kData = 12;
inline constexpr uint32_t kDirect = 0, kTable = 1, kScan = 2;
}  // namespace code_map_block
// The tables a glyph-group block holds, as guest addresses (built by font_res_group_tables).
// `glyph_group_tables`: 48 bytes.
namespace glyph_group_tables {
// u32 addresses and row sizes.
inline constexpr uint32_t kSize = 48, kFile = 0, kBlock = 4, kSheetSizes = 12, kWidthSizes = 16,
                          kCodeMapSizes = 20, kSheetRows = 24, kWidthRows = 28, kCodeMapRows = 32,
                          kSheetRowBytes = 36, kWidthRowBytes = 40, kCodeMapRowBytes = 44;
}  // namespace glyph_group_tables
// The font object: a 128-byte head, then the data area.
namespace font_res_object {
inline constexpr uint32_t kHeadSize = 128;
// u32 data area, u32 font information, u32 shift table, u32 data size, u8 encoding,
// font_res_loader.
inline constexpr uint32_t kDataArea = 0, kFontInfo = 4, kShiftTable = 8, kDataSize = 12,
                          kEncoding = 16, kLoader = 20;
}  // namespace font_res_object
// The loader context (102 bytes, object offset 20); the input record starts at kInput.
namespace font_res_loader {
// u32 words.
inline constexpr uint32_t kSize = 102, kFontInfo = 0, kLastWidth = 4, kLastCodeMap = 8, kState = 12,
                          kTag = 16, kBlockSize = 20, kFileOffset = 24, kInput = 28,
                          kPieceStart = 28, kPieceRead = 32, kPieceEnd = 36, kHoldStart = 40,
                          kHoldRead = 44, kHoldEnd = 48, kHoldRecord = 52, kDecompContext = 56,
                          kSelection = 60, kShiftTable = 64, kAreaStart = 68, kAreaEnd = 72,
                          kCursor = 76, kReturnState = 80, kToDo = 84, kBlockCount = 88,
                          kBlocksRead = 92;
inline constexpr uint32_t kSheetCounter = 96, kSheetCount = 98, kGlyphsPerSheet = 100;  // u16
inline constexpr uint32_t kStateInvalid = 14, kStateFailed = 12;
}  // namespace font_res_loader
inline constexpr uint32_t kSheetNotLoaded = 0xFFFF;  // a sheet_shift_table entry

// A glyph index in the file's numbering remapped to the kept sheets: its sheet's shift entry
// subtracted, or kSheetNotLoaded when that sheet was not kept (or lies past the file's sheets).
uint32_t font_res_remap_glyph(uint32_t shift_table, uint32_t sheet_count, uint32_t per_sheet,
                              uint32_t glyph);
}  // namespace text
