// Sub-definitions: small text files, named by the session definition files, each describing one
// reusable visual item (properties, up to fifteen named resource slots, an optional block of up
// to eight rectangles and up to ten numbered timeline sections). The loaded ones are kept in one
// list for the session, indexed in load order and found by name.
//
// Every parser reads the file line by line into one shared line buffer and splits it with strtok
// on the delimiter set of the game data; the token that ended a section is left in
// kSubdefToken for the next parser. Keywords, name tables, report formats and constants are game
// data, read where they lie.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace defs {
// ---- Timeline sections ----
// r3 timeline, r4 code, r5 first argument, r6 second argument, f1 time: appends the event
// (growing the array by 8); code 10 sets bits 0x02 and 0x04 of the flag word.
GUEST_DECL(subdef_timeline_add, 80059F0C,
           void(uint32_t timeline, uint32_t code, uint32_t first, uint32_t second, float time));
// r3 token, r4 sub-definition name (for the report), r5 mirror flag: the code 0..7 of the first
// code keyword the token begins with (codes 2 and 3 swap when mirrored), 0 for none.
GUEST_DECL(subdef_keyword_code, 80059FEC, uint32_t(uint32_t token, uint32_t name, uint8_t mirror));
// r3 file handle, r4 name, r5 the record's flag byte (bit 0x02 mirrors), r6 slot value (the
// mirror width): a new `subdef_rect_block` read from the header line on, 0 on failure.
GUEST_DECL(subdef_rects_parse, 8005A1AC,
           uint32_t(uint32_t file, uint32_t name, uint8_t flags, int32_t slot_value));
// r3 file handle, r4 name, r5 marker flag (1: a file-level rectangle block exists and this is
// not section 0), r6 the record's flag byte, r7 slot value: a new `subdef_timeline` read from
// the section header on, 0 on failure.
GUEST_DECL(subdef_timeline_parse, 8005A544,
           uint32_t(uint32_t file, uint32_t name, uint8_t marker, uint8_t flags,
                    int32_t slot_value));

// ---- Section parsers ----
// r3 record, r4 file handle, r5 name: reads the properties section into the record.
GUEST_DECL(subdef_properties_parse, 8005B394, void(uint32_t record, uint32_t file, uint32_t name));
// r3 record, r4 file handle, r5 name, r6 address of the s32 slot value: registers each line's
// resource name as a named slot (at most 15); the first slot's value becomes the slot value.
GUEST_DECL(subdef_slots_parse, 8005B85C,
           void(uint32_t record, uint32_t file, uint32_t name, uint32_t slot_value));

// ---- The file parser and the list ----
// r3 name (also the file name): a new `subdef_record` read from the file, 0 on failure.
GUEST_DECL(subdef_parse, 8005BA4C, uint32_t(uint32_t name));
// 1 when the list was built, 0 on failure (nothing kept), -1 when a list exists already.
GUEST_DECL(subdef_list_build, 8005BFC8, int32_t());
// 1 always.
GUEST_DECL(subdef_list_ready, 8005C0CC, int32_t());
// Frees the list and every record; nothing without a list.
GUEST_DECL(subdef_list_free, 8005C0D4, void());
// r3 name: the sub-definition's index in the list (its file is read on the first load of the
// name), -1 without a list or when the file cannot be read.
GUEST_DECL(subdef_load, 8005C254, int32_t(uint32_t name));

// Heap category of every sub-definition block.
inline constexpr int32_t kSubdefHeap = 4;

// subdef_list: pointer to the list record, 0 when there is none.
inline constexpr uint32_t kSubdefList = 0x80388C18u;
// The list record (16 bytes).
namespace subdef_list {
inline constexpr uint32_t kRecords = 0x00;   // u32 array of subdef_record pointers by index
inline constexpr uint32_t kCapacity = 0x04;  // u32
inline constexpr uint32_t kCount = 0x08;     // u32
inline constexpr uint32_t kNames = 0x0C;     // u32 name registry: name to index
inline constexpr uint32_t kSize = 16;
inline constexpr uint32_t kInitialCapacity = 32;
inline constexpr uint32_t kRegistryCapacity = 64;
}  // namespace subdef_list
static_assert(subdef_list::kNames + 4 <= subdef_list::kSize);
// subdef_token: the current token of the file being parsed, 0 when there is none.
inline constexpr uint32_t kSubdefToken = 0x80388C1Cu;
// subdef_line_buffer: the line buffer of every sub-definition parser.
inline constexpr uint32_t kSubdefLineBuffer = 0x8023F908u;
inline constexpr uint32_t kSubdefLineSize = 255;

// `subdef_record` (124 bytes, zero-filled at creation).
namespace subdef_record {
inline constexpr uint32_t kSize = 0x7C;
inline constexpr uint32_t kName = 0x00;        // u32 copy of the name
inline constexpr uint32_t kFlags = 0x04;       // u8 property flags
inline constexpr uint32_t kCount = 0x05;       // u8 count property 1..250 (1 at creation)
inline constexpr uint32_t kNameIndexB = 0x08;  // u32 index into kSubdefNameTableB
inline constexpr uint32_t kNameIndexA = 0x0C;  // u32 index into kSubdefNameTableA
inline constexpr uint32_t kValue = 0x10;       // f32 numeric property
inline constexpr uint32_t kSlots = 0x14;       // kMaxSlots x u32 named-slot numbers
inline constexpr uint32_t kSlotCount = 0x50;   // u32 0..15
inline constexpr uint32_t kSections = 0x54;    // kMaxSections x u32 `subdef_timeline` pointers
inline constexpr uint32_t kMaxSlots = 15, kMaxSections = 10;
inline constexpr uint8_t kMaxCount = 250;
// Flag bits: the rectangle block went to section 0; the mirror flag; the property keywords.
inline constexpr uint8_t kFlagRectsInSection0 = 0x01, kFlagMirror = 0x02;
}  // namespace subdef_record

// `subdef_rect_block` (176 bytes, filled with 0xFF at creation): eight rectangles.
namespace subdef_rect_block {
inline constexpr uint32_t kSize = 0xB0;
inline constexpr uint32_t kLeft = 0x00;        // kMaxRects x s32
inline constexpr uint32_t kTop = 0x20;         // kMaxRects x s32
inline constexpr uint32_t kRight = 0x40;       // kMaxRects x s32
inline constexpr uint32_t kBottom = 0x60;      // kMaxRects x s32
inline constexpr uint32_t kCodes = 0x80;       // kMaxRects x u32 keyword codes
inline constexpr uint32_t kBytes = 0xA0;       // kMaxRects x u8
inline constexpr uint32_t kHeaderCode = 0xA8;  // u32
inline constexpr uint32_t kHeaderByte = 0xAC;  // u8
inline constexpr uint32_t kMaxRects = 8;
}  // namespace subdef_rect_block

// `subdef_timeline` (32 bytes, zero-filled at creation).
namespace subdef_timeline {
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kRects = 0x00;         // u32 `subdef_rect_block`, 0 = none
inline constexpr uint32_t kEvents = 0x04;        // u32 `subdef_event` array
inline constexpr uint32_t kSegments = 0x08;      // u32 `subdef_segment` array
inline constexpr uint32_t kEventCount = 0x0C;    // u32
inline constexpr uint32_t kEventCap = 0x10;      // u32
inline constexpr uint32_t kSegmentCount = 0x14;  // u32
inline constexpr uint32_t kSegmentCap = 0x18;    // u32
inline constexpr uint32_t kFlags = 0x1C;         // u32 bits 0x01, 0x02, 0x04
inline constexpr uint32_t kGrowth = 8;           // initial capacity and growth step
}  // namespace subdef_timeline
// `subdef_event` (16 bytes).
namespace subdef_event {
inline constexpr uint32_t kSize = 16;
// f32 time, u32 code, u32 first argument, u32 second argument.
inline constexpr uint32_t kTime = 0x00, kCode = 0x04, kFirst = 0x08, kSecond = 0x0C;
}  // namespace subdef_event
// `subdef_segment` (24 bytes).
namespace subdef_segment {
inline constexpr uint32_t kSize = 24;
// u32 kind, f32 start time, 3 x f32 values, f32 duration.
inline constexpr uint32_t kKind = 0x00, kStart = 0x04, kValues = 0x08, kDuration = 0x14;
}  // namespace subdef_segment

// ---- Game data ----
inline constexpr uint32_t kSubdefDelimiters = 0x80197480u;       // strtok delimiter set
inline constexpr uint32_t kSubdefFileMode = 0x80197753u;         // mode text for file_load
inline constexpr uint32_t kSubdefWordProperties = 0x80197764u;   // whole token
inline constexpr uint32_t kSubdefWordSlots = 0x8019776Cu;        // whole token
inline constexpr uint32_t kSubdefWordRects = 0x80197538u;        // prefix
inline constexpr uint32_t kSubdefWordSection = 0x801977A8u;      // whole token, then the index
inline constexpr uint32_t kSubdefWordSectionSkip = 0x80197568u;  // whole token: line skipped
// The two names file_name_resolve is given when the list is built.
inline constexpr uint32_t kSubdefResolveNameA = 0x80197812u;
inline constexpr uint32_t kSubdefResolveNameB = 0x80197820u;

// Properties keywords (whole token unless stated).
inline constexpr uint32_t kPropWordValue = 0x80197625u;     // f32 into +0x10
inline constexpr uint32_t kPropWordNameA = 0x80197642u;     // kSubdefNameTableA index into +0x0C
inline constexpr uint32_t kPropWordNameB = 0x80197647u;     // kSubdefNameTableB index into +0x08
inline constexpr uint32_t kPropWordAccepted = 0x80197671u;  // no effect
inline constexpr uint32_t kPropWordMirror = 0x80197678u;    // bit 0x02
inline constexpr uint32_t kPropWordFlag08 = 0x8019767Fu;
inline constexpr uint32_t kPropWordFlag10 = 0x80197686u;
inline constexpr uint32_t kPropWordFlag04 = 0x80197690u;  // prefix
inline constexpr uint32_t kPropWordFlag20 = 0x80197695u;
inline constexpr uint32_t kPropWordFlag40 = 0x801976A0u;
inline constexpr uint32_t kPropWordFlag80 = 0x801976AEu;
inline constexpr uint32_t kPropWordCount = 0x801976B9u;  // 1..250 into +0x05
// Name tables: 16-byte entries, each a NUL-terminated name.
inline constexpr uint32_t kSubdefNameTableA = 0x801913F8u;  // 13 entries
inline constexpr uint32_t kSubdefNameTableB = 0x801914C8u;  // 15 entries
inline constexpr uint32_t kSubdefNameStride = 16;
inline constexpr uint32_t kSubdefNameCountA = 13, kSubdefNameCountB = 15;
// The value stored when the value keyword has no number.
inline constexpr uint32_t kImgSubdefDefaultValue = 0x8038A828u;
// Code keywords, tested in order (prefixes); codes 1, 2, 3, 4, 5, 5, 6, 7.
inline constexpr uint32_t kCodeWord1 = 0x8019748Au;
inline constexpr uint32_t kCodeWord2 = 0x8019748Fu;
inline constexpr uint32_t kCodeWord3 = 0x80197495u;
inline constexpr uint32_t kCodeWord4 = 0x8019749Au;
inline constexpr uint32_t kCodeWord5 = 0x801974A0u;
inline constexpr uint32_t kCodeWord5b = 0x801974A6u;
inline constexpr uint32_t kCodeWord6 = 0x801974ADu;
inline constexpr uint32_t kCodeWord7 = 0x801974B1u;

// Timeline command handlers by the command's first character minus 'A' (54 words, 'A'..'v').
inline constexpr uint32_t kSubdefTimelineTable = 0x801C2B00u;
inline constexpr char kTimelineFirst = 'A', kTimelineLast = 'v';
inline constexpr uint32_t kImgTimelineZero = 0x8038A810u;      // start time, zero duration
inline constexpr uint32_t kImgTimelineShortest = 0x8038A814u;  // below it a segment is at once
inline constexpr uint32_t kImgTimelineMirror = 0x8038A818u;    // factor of a mirrored x
// The three values a range marker segment carries (12 bytes).
inline constexpr uint32_t kSubdefRangeValues = 0x8025B4C0u;

// Report formats (debug_print_alt; print nothing in this build).
inline constexpr uint32_t kFmtSubdefCodeUnknown = 0x801974B5u;   // token, name
inline constexpr uint32_t kFmtSubdefRectsEnd = 0x801974CFu;      // name
inline constexpr uint32_t kFmtSubdefNoSlot = 0x801974FBu;        // name
inline constexpr uint32_t kFmtSubdefNoLine = 0x80197525u;        // name
inline constexpr uint32_t kFmtSubdefOwnRects = 0x80197541u;      // name
inline constexpr uint32_t kFmtSubdefTimeBack = 0x80197570u;      // name
inline constexpr uint32_t kFmtSubdefCommandForm = 0x8019758Au;   // command
inline constexpr uint32_t kFmtSubdefRangeOpen = 0x801975C4u;     // name
inline constexpr uint32_t kFmtSubdefRangeNone = 0x801975D8u;     // name
inline constexpr uint32_t kFmtSubdefOption = 0x801975EFu;        // character
inline constexpr uint32_t kFmtSubdefCommand = 0x80197603u;       // command, name
inline constexpr uint32_t kFmtSubdefNoValue = 0x80197629u;       // name
inline constexpr uint32_t kFmtSubdefNameB = 0x80197651u;         // token, name
inline constexpr uint32_t kFmtSubdefNoCount = 0x801976BCu;       // name
inline constexpr uint32_t kFmtSubdefProperty = 0x801976D4u;      // token, name
inline constexpr uint32_t kFmtSubdefSlotsFull = 0x801976EAu;     // name
inline constexpr uint32_t kFmtSubdefSlotWidth = 0x80197705u;     // name
inline constexpr uint32_t kFmtSubdefSlotFailed = 0x8019771Eu;    // token, name
inline constexpr uint32_t kFmtSubdefNoRecord = 0x80197733u;      // none
inline constexpr uint32_t kFmtSubdefNoFile = 0x80197755u;        // name
inline constexpr uint32_t kFmtSubdefRectsLate = 0x80197772u;     // name
inline constexpr uint32_t kFmtSubdefSectionIndex = 0x801977B0u;  // 10, name
inline constexpr uint32_t kFmtSubdefRectsTwice = 0x801977D9u;    // name
inline constexpr uint32_t kFmtSubdefSection = 0x801977FBu;       // token, name
inline constexpr uint32_t kFmtSubdefNoList = 0x80197834u;        // none
inline constexpr uint32_t kFmtSubdefLoadFailed = 0x8019784Cu;    // name
}  // namespace defs
