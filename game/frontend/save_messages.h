// Save-data message screens: the message screens of the load and save phases (a black backdrop, a
// wrapped message and up to two option lines with button icons), and the two test modes that
// show them.
#pragma once
#include <cstdint>

#include "game/frontend/language_texts.h"
#include "runtime/decl.h"

namespace frontend {
// Draws the message of load_state over the backdrop (after a short busy wait).
GUEST_DECL(load_screen_draw, 80048D38, void());
// f1..f4 x0, y0, x1, y1 (screen coordinates): one opaque black quad into the graphics FIFO.
GUEST_DECL(black_quad_draw, 80049320, void(float x0, float y0, float x1, float y1));
// Draws the save screen's background quad with its stored constants (no arguments, no result).
GUEST_DECL(save_screen_draw_default, 80049608, void());
// Mode steps (the frame time in f1 is not read); return 1.
GUEST_DECL(load_screen_test_step, 80049638, int32_t(float frame_time));
// f1 seconds: waits, without sleeping or yielding, until more than that many have passed.
GUEST_DECL(wait_seconds, 80052100, void(float seconds));
// Draws the message of save_state over the backdrop.
GUEST_DECL(save_screen_draw, 800521A0, void());
GUEST_DECL(save_screen_test_step, 80052798, int32_t(float frame_time));

// The message resources of the two phases: a font object and the icon textures of option lines
// 1 and 2 (s32 each), made by the phases' set-up and freed by their release.
inline constexpr uint32_t kLoadScreenFont = 0x80388B08u;
inline constexpr uint32_t kLoadScreenTextures = 0x80388B0Cu;  // two words
inline constexpr uint32_t kSaveScreenFont = 0x80388BB8u;
inline constexpr uint32_t kSaveScreenTextures = 0x80388BBCu;  // two words

// u8 first-call flags of the two test modes (set in the game data, cleared on the first call).
inline constexpr uint32_t kLoadScreenTestFirst = 0x803881D8u;
inline constexpr uint32_t kSaveScreenTestFirst = 0x803881F8u;

// ---- Game data ------------------------------------------------------------------------------
// frontend_text_record: words holding the addresses of the message texts (0: no text): the
// messages (...Text) and the option lines (...Option) of the load and save screens. The word at
// kCountFormat is a format with one number.
inline constexpr uint32_t kFrontendTextRecord = 0x801C2528u;
namespace frontend_text_record {
inline constexpr uint32_t kCountFormat = 124;              // u32
inline constexpr uint32_t kNoEntriesText = 128;            // u32
inline constexpr uint32_t kUnusableFileText = 136;         // u32
inline constexpr uint32_t kWriteFaultText = 140;           // u32
inline constexpr uint32_t kPlayWithoutSavingOption = 156;  // u32
inline constexpr uint32_t kRestartOption = 160;            // u32
inline constexpr uint32_t kDeletedText = 168;              // u32
inline constexpr uint32_t kCreatePromptText = 172;         // u32
inline constexpr uint32_t kConfirmNoSaveText = 176;        // u32
inline constexpr uint32_t kCreatingText = 180;             // u32
inline constexpr uint32_t kYesOption = 184;                // u32
inline constexpr uint32_t kNoOption = 188;                 // u32
inline constexpr uint32_t kSkipSavingOption = 196;         // u32
inline constexpr uint32_t kContinueOption = 200;           // u32
inline constexpr uint32_t kDeleteOption = 204;             // u32
// u32: the two texts the menu screen writes below its items.
inline constexpr uint32_t kTextBelowItems = 228, kModeTextBelowItems = 232;
}  // namespace frontend_text_record
// The number each phase formats into the count format.
inline constexpr int32_t kLoadCountNumber = 1, kSaveCountNumber = 2;

// The jump tables of the draw routines: the block of state n at + 4n.
inline constexpr uint32_t kLoadMessageBlocks = 0x801C0D6Cu;
inline constexpr uint32_t kLoadMessageCount = 9;
inline constexpr uint32_t kSaveMessageBlocks = 0x801C2A68u;
inline constexpr uint32_t kSaveMessageCount = 10;
// The blocks of load_screen_draw the table can name: two without text, then one per message, in
// the order of the load states whose messages they show (by their texts and options).
inline constexpr uint32_t kLoadMessageNone = 0x80048DACu;
inline constexpr uint32_t kLoadMessageNoneB = 0x80048F34u;
// State 1, the file cannot be used: kUnusableFileText, options
// kDeleteOption and kSkipSavingOption.
inline constexpr uint32_t kLoadMessageFailure = 0x80048DBCu;
// State 2, after the delete: kDeletedText, option kContinueOption.
inline constexpr uint32_t kLoadMessageDeleted = 0x80048DF4u;
// State 3, no free blocks: the count format, options kPlayWithoutSavingOption
// and kRestartOption.
inline constexpr uint32_t kLoadMessageNoBlocks = 0x80048E20u;
// State 4, no free file entries: kNoEntriesText, options kPlayWithoutSavingOption
// and kRestartOption.
inline constexpr uint32_t kLoadMessageNoEntries = 0x80048E6Cu;
// State 5, the offer to create the file: kCreatePromptText, options kYesOption
// and kNoOption.
inline constexpr uint32_t kLoadMessageCreatePrompt = 0x80048EA4u;
// State 6, the confirmation of playing without saving: kConfirmNoSaveText,
// options kYesOption and kNoOption.
inline constexpr uint32_t kLoadMessageConfirm = 0x80048EDCu;
// State 7, while the file is written: kCreatingText.
inline constexpr uint32_t kLoadMessageCreating = 0x80048F14u;
// The blocks of save_screen_draw, in the order of the save states (state 9 last).
inline constexpr uint32_t kSaveMessageNone = 0x80052208u;
inline constexpr uint32_t kSaveMessageNoneB = 0x80052390u;
inline constexpr uint32_t kSaveMessageFailure = 0x80052218u;       // state 1
inline constexpr uint32_t kSaveMessageDeleted = 0x80052250u;       // state 2
inline constexpr uint32_t kSaveMessageNoBlocks = 0x8005227Cu;      // state 3
inline constexpr uint32_t kSaveMessageNoEntries = 0x800522C8u;     // state 4
inline constexpr uint32_t kSaveMessageCreatePrompt = 0x80052300u;  // state 5
inline constexpr uint32_t kSaveMessageConfirm = 0x80052338u;       // state 6
inline constexpr uint32_t kSaveMessageCreating = 0x80052370u;      // state 7
// State 9, the write's other library failure: kWriteFaultText, options
// kPlayWithoutSavingOption and kRestartOption.
inline constexpr uint32_t kSaveMessageWriteFault = 0x800523A0u;

// f32 image constants of the load screen. kImgLoadZ is the depth, the letter spacing, the width
// of an absent option line, the backdrop's top left corner and the first texture coordinate;
// kImgLoadIconOpacity also the second texture coordinate and the test view's near plane.
inline constexpr uint32_t kImgLoadWait = 0x8038A570u;
inline constexpr uint32_t kImgLoadZ = 0x8038A574u;
inline constexpr uint32_t kImgBackdropRight = 0x8038A578u;
inline constexpr uint32_t kImgBackdropBottom = 0x8038A57Cu;
inline constexpr uint32_t kImgLoadMessageScale = 0x8038A580u;
inline constexpr uint32_t kImgLoadCentreX = 0x8038A584u;
inline constexpr uint32_t kImgLoadMessageY = 0x8038A588u;
inline constexpr uint32_t kImgLoadOptionScale = 0x8038A58Cu;
inline constexpr uint32_t kImgLoadOption1Y = 0x8038A590u;
inline constexpr uint32_t kImgLoadOption2Y = 0x8038A594u;
inline constexpr uint32_t kImgLoadIconSize = 0x8038A598u;
inline constexpr uint32_t kImgLoadIconCentring = 0x8038A59Cu;
inline constexpr uint32_t kImgLoadIconOpacity = 0x8038A5A0u;
inline constexpr uint32_t kImgLoadTestFar = 0x8038A5A4u;
// f32 image constants of the save screen (the same roles), and the milliseconds of a second.
inline constexpr uint32_t kImgMsPerSecond = 0x8038A6C8u;
inline constexpr uint32_t kImgSaveMessageScale = 0x8038A6D8u;
inline constexpr uint32_t kImgSaveZ = 0x8038A6DCu;
inline constexpr uint32_t kImgSaveCentreX = 0x8038A6E0u;
inline constexpr uint32_t kImgSaveMessageY = 0x8038A6E4u;
inline constexpr uint32_t kImgSaveOptionScale = 0x8038A6E8u;
inline constexpr uint32_t kImgSaveOption1Y = 0x8038A6ECu;
inline constexpr uint32_t kImgSaveOption2Y = 0x8038A6F0u;
inline constexpr uint32_t kImgSaveIconSize = 0x8038A6F4u;
inline constexpr uint32_t kImgSaveIconCentring = 0x8038A6F8u;
inline constexpr uint32_t kImgSaveIconOpacity = 0x8038A6FCu;
inline constexpr uint32_t kImgSaveTestFar = 0x8038A700u;

// The names the test modes load: the two icon textures and the font of each screen.
inline constexpr uint32_t kLoadTestIcon1Name = kLoadScreenNames;
inline constexpr uint32_t kLoadTestIcon2Name = 0x80193164u;
inline constexpr uint32_t kLoadTestFontName = 0x8019317Eu;
inline constexpr uint32_t kSaveTestIcon1Name = kSaveScreenNames;
inline constexpr uint32_t kSaveTestIcon2Name = 0x80196C12u;
inline constexpr uint32_t kSaveTestFontName = 0x80196C2Cu;
// The size of the font object the test modes allocate.
inline constexpr uint32_t kMessageFontSize = 8;
// The widest line of a wrapped message, in pixels.
inline constexpr int32_t kMessageLineWidth = 500;

// What a message screen shows: the addresses of its texts (0: absent).
struct MessageTexts {
  uint32_t message, option1, option2;
};
// The data of one of the two message screens.
struct MessageScreen {
  uint32_t font, icons;  // addresses of the font word and of the two icon handle words
  uint32_t z, message_scale, centre_x, message_y, option_scale, option1_y, option2_y, icon_size,
      icon_centring, icon_opacity;  // f32 image constants
};
inline constexpr MessageScreen kLoadMessageScreen = {
    kLoadScreenFont,      kLoadScreenTextures,  kImgLoadZ,
    kImgLoadMessageScale, kImgLoadCentreX,      kImgLoadMessageY,
    kImgLoadOptionScale,  kImgLoadOption1Y,     kImgLoadOption2Y,
    kImgLoadIconSize,     kImgLoadIconCentring, kImgLoadIconOpacity};
inline constexpr MessageScreen kSaveMessageScreen = {
    kSaveScreenFont,      kSaveScreenTextures,  kImgSaveZ,
    kImgSaveMessageScale, kImgSaveCentreX,      kImgSaveMessageY,
    kImgSaveOptionScale,  kImgSaveOption1Y,     kImgSaveOption2Y,
    kImgSaveIconSize,     kImgSaveIconCentring, kImgSaveIconOpacity};
// Draws the message, the option lines and their icons of one screen over the backdrop the
// caller drew (shared by the two draw routines).
void message_screen_draw(Ctx* c, const MessageScreen& screen, const MessageTexts& texts);
// The text a message word names, or the count format with the phase's number written into
// `buffer` (512 bytes).
uint32_t message_count_text(Ctx* c, uint32_t buffer, int32_t number);
// Releases one screen's two icon textures and its font, and clears the font word (shared by the
// two release routines).
void message_screen_release(Ctx* c, const MessageScreen& screen);
}  // namespace frontend
