// The 3D test view's control menu: X steps through twelve pages, B changes the current page's
// setting; the jump tables and texts it picks from.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace flow {
// The tester's menu: X steps the page, B changes the page's setting.
GUEST_DECL(test_view_menu_step, 80013F64, void());

// ---- Jump tables of the image (block addresses, entry i at + 4i) ------------------------------
inline constexpr uint32_t kTestViewTexcoordNameTable = 0x801AAE74u;  // 10
// step_item stores the wrapped item before it reads this table, so the index stays within 0..9.
// The word has to name one of the ten text blocks from 0x80014500 on; with any other word
// print_text returns false and the normal format is not applied.
inline constexpr uint32_t kTestViewNormalNameTable = 0x801AAE9Cu;    // 10
// The item goes from 20 back to 0. The 21 words end at 0x801AAEC4 + 84 = 0x801AAF18, where the
// position table starts, so a larger maximum in step_item would read that table's words.
inline constexpr uint32_t kTestViewColourNameTable = 0x801AAEC4u;    // 21
// One entry fewer than for normals and texture coordinates: position item 0 already sends an index
// in test_view_send_vertex, while item 0 of those two writes nothing.
inline constexpr uint32_t kTestViewPositionNameTable = 0x801AAF18u;  // 9
// Indexed by the page when B is pressed. The words, not the order of the cases in page_action,
// decide which setting belongs to which page.
inline constexpr uint32_t kTestViewPageActionTable = 0x801AAF3Cu;    // 12
// Read on X, after the new page is stored. The word picks the title by its block: 0x80014024 is 48
// bytes past the first block at 0x80013FF4, and 48 / 24 gives kTestViewPageTitle2.
inline constexpr uint32_t kTestViewPageTitleTable = 0x801AAF6Cu;     // 12

// Page titles, pages 0..11.
inline constexpr uint32_t kTestViewPageTitle0 = 0x80187C19u;
// A guest address, which print_text hands to OSReport as it stands; it is not a host pointer.
inline constexpr uint32_t kTestViewPageTitle1 = 0x80187C2Eu;
inline constexpr uint32_t kTestViewPageTitle2 = 0x80187C40u;
inline constexpr uint32_t kTestViewPageTitle3 = 0x80187C53u;
inline constexpr uint32_t kTestViewPageTitle4 = 0x80187C6Cu;
inline constexpr uint32_t kTestViewPageTitle5 = 0x80187C87u;
inline constexpr uint32_t kTestViewPageTitle6 = 0x80187CA6u;
inline constexpr uint32_t kTestViewPageTitle7 = 0x80187CBDu;
inline constexpr uint32_t kTestViewPageTitle8 = 0x80187CD6u;
inline constexpr uint32_t kTestViewPageTitle9 = 0x80187CF4u;
inline constexpr uint32_t kTestViewPageTitle10 = 0x80187D0Cu;
inline constexpr uint32_t kTestViewPageTitle11 = 0x80187D26u;
// Position item names, items 0..8.
inline constexpr uint32_t kTestViewPositionName0 = 0x80187D53u;
inline constexpr uint32_t kTestViewPositionName1 = 0x80187D85u;
inline constexpr uint32_t kTestViewPositionName2 = 0x80187DAFu;
// From item 3 on send_attr writes the position index as one byte instead of two.
inline constexpr uint32_t kTestViewPositionName3 = 0x80187DD8u;
inline constexpr uint32_t kTestViewPositionName4 = 0x80187E09u;
inline constexpr uint32_t kTestViewPositionName5 = 0x80187E32u;
// Items 6..8 send the position itself, so no array index reaches the port.
inline constexpr uint32_t kTestViewPositionName6 = 0x80187E5Au;
// Item 7 takes direct[7 - 6], the 16-bit positions: for index 2 three halfwords are copied from
// kPosS16 + 6 * 2.
inline constexpr uint32_t kTestViewPositionName7 = 0x80187E84u;
inline constexpr uint32_t kTestViewPositionName8 = 0x80187EA6u;
// Colour item names, items 0..20.
inline constexpr uint32_t kTestViewColourName0 = 0x80187EC7u;
inline constexpr uint32_t kTestViewColourName1 = 0x80187ED2u;
inline constexpr uint32_t kTestViewColourName2 = 0x80187EF3u;
inline constexpr uint32_t kTestViewColourName3 = 0x80187F14u;
inline constexpr uint32_t kTestViewColourName4 = 0x80187F35u;
inline constexpr uint32_t kTestViewColourName5 = 0x80187F56u;
inline constexpr uint32_t kTestViewColourName6 = 0x80187F76u;
inline constexpr uint32_t kTestViewColourName7 = 0x80187F98u;
inline constexpr uint32_t kTestViewColourName8 = 0x80187FB8u;
inline constexpr uint32_t kTestViewColourName9 = 0x80187FD8u;
inline constexpr uint32_t kTestViewColourName10 = 0x80187FF8u;
inline constexpr uint32_t kTestViewColourName11 = 0x80188018u;
inline constexpr uint32_t kTestViewColourName12 = 0x80188037u;
inline constexpr uint32_t kTestViewColourName13 = 0x80188058u;
inline constexpr uint32_t kTestViewColourName14 = 0x8018807Au;
inline constexpr uint32_t kTestViewColourName15 = 0x8018809Bu;
inline constexpr uint32_t kTestViewColourName16 = 0x801880BDu;
inline constexpr uint32_t kTestViewColourName17 = 0x801880DEu;
inline constexpr uint32_t kTestViewColourName18 = 0x80188100u;
inline constexpr uint32_t kTestViewColourName19 = 0x80188121u;
inline constexpr uint32_t kTestViewColourName20 = 0x80188142u;
// Normal item names, items 0..9.
inline constexpr uint32_t kTestViewNormalName0 = 0x80188164u;
// The normal forms start at item 1, so send_attr subtracts 1 first: items 1..3 send a 2-byte
// index, 4..6 a 1-byte index and 7..9 direct data.
inline constexpr uint32_t kTestViewNormalName1 = 0x80188170u;
inline constexpr uint32_t kTestViewNormalName2 = 0x801881A0u;
inline constexpr uint32_t kTestViewNormalName3 = 0x801881C8u;
inline constexpr uint32_t kTestViewNormalName4 = 0x801881EFu;
inline constexpr uint32_t kTestViewNormalName5 = 0x8018821Eu;
inline constexpr uint32_t kTestViewNormalName6 = 0x80188245u;
inline constexpr uint32_t kTestViewNormalName7 = 0x8018826Bu;
inline constexpr uint32_t kTestViewNormalName8 = 0x80188293u;
inline constexpr uint32_t kTestViewNormalName9 = 0x801882B3u;
// Texture-coordinate item names, items 0..9.
inline constexpr uint32_t kTestViewTexcoordName0 = 0x801882D2u;
inline constexpr uint32_t kTestViewTexcoordName1 = 0x801882E0u;
inline constexpr uint32_t kTestViewTexcoordName2 = 0x80188312u;
inline constexpr uint32_t kTestViewTexcoordName3 = 0x8018833Cu;
inline constexpr uint32_t kTestViewTexcoordName4 = 0x80188365u;
inline constexpr uint32_t kTestViewTexcoordName5 = 0x80188396u;
inline constexpr uint32_t kTestViewTexcoordName6 = 0x801883BFu;
inline constexpr uint32_t kTestViewTexcoordName7 = 0x801883E7u;
inline constexpr uint32_t kTestViewTexcoordName8 = 0x80188411u;
inline constexpr uint32_t kTestViewTexcoordName9 = 0x80188433u;
// The page titles and each attribute page's item names, in item order.
inline constexpr uint32_t kTestViewPageTitles[] = {
    kTestViewPageTitle0, kTestViewPageTitle1, kTestViewPageTitle2,  kTestViewPageTitle3,
    kTestViewPageTitle4, kTestViewPageTitle5, kTestViewPageTitle6,  kTestViewPageTitle7,
    kTestViewPageTitle8, kTestViewPageTitle9, kTestViewPageTitle10, kTestViewPageTitle11};
// The array's length is also print_text's upper bound. Without its last entry, the ninth block's
// word would go to the tail call and its item would not be applied.
inline constexpr uint32_t kTestViewPositionNames[] = {
    kTestViewPositionName0, kTestViewPositionName1, kTestViewPositionName2,
    kTestViewPositionName3, kTestViewPositionName4, kTestViewPositionName5,
    kTestViewPositionName6, kTestViewPositionName7, kTestViewPositionName8};
// Order follows the text blocks from 0x800142B8: word 0x80014498 is 480 bytes on and gives entry
// 20, while 504 bytes on would give 21 and be refused.
inline constexpr uint32_t kTestViewColourNames[] = {
    kTestViewColourName0,  kTestViewColourName1,  kTestViewColourName2,  kTestViewColourName3,
    kTestViewColourName4,  kTestViewColourName5,  kTestViewColourName6,  kTestViewColourName7,
    kTestViewColourName8,  kTestViewColourName9,  kTestViewColourName10, kTestViewColourName11,
    kTestViewColourName12, kTestViewColourName13, kTestViewColourName14, kTestViewColourName15,
    kTestViewColourName16, kTestViewColourName17, kTestViewColourName18, kTestViewColourName19,
    kTestViewColourName20};
inline constexpr uint32_t kTestViewNormalNames[] = {
    kTestViewNormalName0, kTestViewNormalName1, kTestViewNormalName2, kTestViewNormalName3,
    kTestViewNormalName4, kTestViewNormalName5, kTestViewNormalName6, kTestViewNormalName7,
    kTestViewNormalName8, kTestViewNormalName9};
inline constexpr uint32_t kTestViewTexcoordNames[] = {
    kTestViewTexcoordName0, kTestViewTexcoordName1, kTestViewTexcoordName2, kTestViewTexcoordName3,
    kTestViewTexcoordName4, kTestViewTexcoordName5, kTestViewTexcoordName6, kTestViewTexcoordName7,
    kTestViewTexcoordName8, kTestViewTexcoordName9};
// Selector labels, the value format, the fraction formats and the out-of-range page text.
inline constexpr uint32_t kTestViewBlendTypeLabel = 0x80188480u;
// step_selector prints the label before it advances the selector, so the value printed after it is
// the new one. The selector runs 0..9.
inline constexpr uint32_t kTestViewBlendSrcLabel = 0x8018849Du;
inline constexpr uint32_t kTestViewBlendDstLabel = 0x801884B5u;
inline constexpr uint32_t kTestViewLogicOpLabel = 0x801884D2u;
inline constexpr uint32_t kTestViewTexmapLabel = 0x801884E7u;
inline constexpr uint32_t kTestViewTevOpLabel = 0x801884FCu;
// Shared by the six selector pages; its one argument is the selector read back after the store.
inline constexpr uint32_t kTestViewValueFormat = 0x80188494u;
// Gets the new fraction, 0..16 with 16 followed by 0, before the position format is set again with
// it.
inline constexpr uint32_t kTestViewPositionFracFormat = 0x80188454u;
inline constexpr uint32_t kTestViewTexcoordFracFormat = 0x8018846Au;
// Printed on B for a page past 11, before the action table is read: entry 12 would already be the
// first word of the title table. The next X brings such a page back to 0.
inline constexpr uint32_t kTestViewNoPage = 0x8018850Du;
}  // namespace flow
