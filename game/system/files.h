// The game's disc file manager: the open-file table, whole-file loads (blocking and
// asynchronous), and the read cursor with its line and token readers.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/ctx.h"
#include "runtime/decl.h"

namespace sys {
// r3 path: every backslash becomes a slash, in place.
GUEST_DECL(path_normalise_separators, 80006500, void(uint32_t path));
// No arguments: reads the game's probe file whole and drops it (waits out a drive problem).
GUEST_DECL(file_load_discard, 800066D0, void());
// r3 name, r4 mode text: blocking whole-file load; the `file_handle`, or 0.
GUEST_DECL(file_load, 80006928, uint32_t(uint32_t name, uint32_t mode_text));
// r3 path, r4 not used, r5 heap category of the data buffer: starts the read; the handle, or 0.
GUEST_DECL(file_open_async_mode, 80006CF4,
           uint32_t(uint32_t path, uint32_t unused, int32_t category));
// r3 name, r4 text for the opener, r5 heap category: blocking load with that category; the
// handle, or 0.
GUEST_DECL(file_load_mode, 80006D28, uint32_t(uint32_t name, uint32_t text, int32_t category));
// r3 handle: returns once its read has completed (or failed).
GUEST_DECL(file_wait, 80006D74, void(uint32_t handle));
// r3 handle: serves a drive problem while it lasts; 1 when the read has completed, 0 while it
// is in progress.
GUEST_DECL(file_wait_serviced, 80006F38, uint32_t(uint32_t handle));
// r3 handle: the number of bytes loaded. (Also known as file_handle_is_valid.)
GUEST_DECL(file_get_size, 80007028, uint32_t(uint32_t handle));
// r3 handle: leaves the file table; frees the data and the handle.
GUEST_DECL(file_close, 80007080, void(uint32_t handle));
// r3 handle: leaves the file table and frees the handle; the data buffer, which the caller now
// owns. (Also known as file_detach and file_release_handle.)
GUEST_DECL(file_scan, 800071D4, uint32_t(uint32_t handle));
// r3 handle: 1 when the cursor is before the data or at or after its end, else 0.
// (Also known as file_has_data.)
GUEST_DECL(file_at_end, 8000732C, uint32_t(uint32_t handle));
// r3 buffer, r4 buffer size, r5 handle: the line at the cursor, NUL-terminated; the buffer,
// or 0 when no data was left.
GUEST_DECL(file_read_line, 800073B4, uint32_t(uint32_t buffer, uint32_t size, uint32_t handle));
// r3 destination, r4 element size, r5 count, r6 handle: copies from the cursor and moves it on;
// the number of whole elements copied.
GUEST_DECL(file_copy_out, 80007584,
           uint32_t(uint32_t dst, uint32_t element_size, uint32_t count, uint32_t handle));
// r3 handle: the data start (0 for a failed read); the cursor moves on by the size.
GUEST_DECL(file_get_data, 80007620, uint32_t(uint32_t handle));
// r3 handle, r4 offset, r5 origin (0): the cursor = data start + offset; 0.
GUEST_DECL(file_seek, 80007688, uint32_t(uint32_t handle, uint32_t offset, uint32_t origin));
// r3 handle, r4 scan format, r5.. destinations: scans the text at the cursor with sscanf
// semantics and moves the cursor past what was read (to the end of the data when the text ended
// at a NUL inside it); the item count, -1 when the text ended before anything was assigned (or
// the cursor lies outside the data).
GUEST_DECL(file_read_token, 80007700, int32_t(uint32_t handle, uint32_t format, ...));

// `file_handle` (88 bytes, heap category 4). +0..+59 is the drive's file info record.
namespace file_handle {
inline constexpr uint32_t kSize = 88;
inline constexpr uint32_t kLoadedSize = 60;  // u32 bytes loaded
inline constexpr uint32_t kBuffer = 64;      // u32 data buffer (the allocation)
inline constexpr uint32_t kData = 68;        // u32 data start (0 after a failed read)
inline constexpr uint32_t kCursor = 72;      // u32 read cursor
inline constexpr uint32_t kCategory = 76;    // u32 heap category of the buffer
inline constexpr uint32_t kState = 80;       // s32: kReading, kLoaded or kFailed
inline constexpr uint32_t kSlot = 84;        // u32 slot in `file_table`
inline constexpr int32_t kReading = 0, kLoaded = 1, kFailed = -1;
}  // namespace file_handle

// `file_table`: 512 words (0 = free slot), made on first open in category 4; its address is
// the small-data word kFileTablePtr.
inline constexpr uint32_t kFileSlots = 512;
inline constexpr uint32_t kFileTablePtr = 0x80388748u;
inline constexpr uint32_t kFileModeWord = 0x80388744u;   // heap category for new data buffers
inline constexpr uint32_t kOpenFileCount = 0x8038874Cu;  // open files
inline constexpr uint32_t kProbeFileName = 0x80185F37u;  // game data: the drive probe file
// dvd_drive_state_last, s32: the drive state the file layer (and main) read last.
inline constexpr uint32_t kDvdDriveStateLast = 0x80388C2Cu;

// Host helpers for the lines the text readers log about a loaded file (handle), which read its
// data and change nothing.
// "is empty" for a file of no bytes (or no data), "is empty (its N bytes are all zero)" for one
// of zero bytes only, which every text reader takes as no text; "" for a file with text.
std::string file_text_empty(uint32_t handle);
// The line (from 1) that a file's data ends inside, or 0 when its last byte ends a line or it
// holds no bytes: a text file cut short anywhere but at a line end ends inside a line. Line ends
// are counted as file_read_line takes them.
uint32_t file_text_cut_line(uint32_t handle);
}  // namespace sys

// The open without waiting (the file layer's own entry, reached through the mode variants):
// returns the handle with its read started, or 0 when the file cannot be opened.
uint32_t file_open_async(Ctx* c, uint32_t name, uint32_t mode_text);
