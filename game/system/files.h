// The game's disc file manager: the open-file table, whole-file loads (blocking and
// asynchronous), the read cursor with its line and token readers, and the resource records
// opened by file extension.
#pragma once
#include <cstdint>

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
// semantics and moves the cursor past what was read; the item count, -1 at the end.
GUEST_DECL(file_read_token, 80007700, int32_t(uint32_t handle, uint32_t format, ...));

// No arguments: zeroes the resource records of `frame_animation_table`.
GUEST_DECL(utility_state_clear, 8007F490, void());
// r3 name (changed in place), r4 `media_record`, r5 mode: opens the resource with the loader
// its extension selects. 1 opened; 0 not opened (the record's close hook has run when the
// loader answered 0); -1 (the byte 255) when the loader answered -1. Callers read the low byte.
// (Also known as resource_open, resource_file_load, resource_load_by_extension.)
GUEST_DECL(build_resource_path, 8007F4C0, int8_t(uint32_t name, uint32_t record, uint32_t mode));
// r3 record: calls its close hook (+60) with the registers as they stand, when set; the hook's
// r3, or the record when there is none.
GUEST_DECL(object_call_hook, 8007F6E0, uint32_t(uint32_t record));
// r3 name: loads each name once into `frame_animation_table`; its index, or -1.
// (Also known as resource_load_once.)
GUEST_DECL(file_name_resolve, 8007F710, int32_t(uint32_t name));
// r3 texture handle, r4 `media_record`, r5 frame, r6 flag: shows the frame when the texture is
// a movie texture; 1 then, else 0.
GUEST_DECL(texture_attach_movie_checked, 8007F8B0,
           uint32_t(uint32_t texture, uint32_t record, uint32_t frame, uint32_t flag));
// Returns 1.
GUEST_DECL(return_one_b, 8007F928, uint32_t());
// r3 `media_record`: clears it; 0.
GUEST_DECL(resource_record_clear, 8007F930, uint32_t(uint32_t record));
// r3 `media_record`, r4 frame (not used), r5 column, r6 row: the clip pixel query, forwarded
// unchanged to resource_plane_lookup; the byte there, 255 when the clip has no picture.
GUEST_DECL(resource_forward_op, 8007F9CC,
           uint32_t(uint32_t record, uint32_t frame, int32_t column, int32_t row));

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

// `frame_animation_table`: 128 `media_record`s of 132 bytes (the resource records opened by
// name), indexed by the result of file_name_resolve.
inline constexpr uint32_t kFrameAnimationTable = 0x80255EA0u;
inline constexpr uint32_t kFrameAnimationCount = 128;
namespace media_record {
inline constexpr uint32_t kSize = 132;
inline constexpr uint32_t kFrameCount = 4;  // s32
inline constexpr uint32_t kHeight = 8;      // u16 frame height (texels)
inline constexpr uint32_t kWidth = 10;      // u16 frame width (texels)
inline constexpr uint32_t kFrameRate = 12;  // f32 frames per second
inline constexpr uint32_t kOpen = 28;       // u32 non-zero while the record is open
inline constexpr uint32_t kMovie = 32;      // u32 the opened movie object
inline constexpr uint32_t kCloseHook = 60;  // u32 guest address of the close routine
inline constexpr uint32_t kName = 64;       // 64-byte name (at most 63 characters)
}  // namespace media_record

// The loader table of the game image: 12-byte entries {extension text, -, loader routine},
// ended by the entry whose extension equals kLoaderTableEnd.
inline constexpr uint32_t kResourceLoaderTable = 0x801C3A90u;
inline constexpr uint32_t kResourceLoaderEntrySize = 12, kResourceLoaderRoutine = 8;
// Strings of the game image: two extensions opened as a third, and the table's end mark.
inline constexpr uint32_t kExtAliasA = 0x80199518u;
inline constexpr uint32_t kExtAliasB = 0x8019951Du;
inline constexpr uint32_t kExtAliasTo = 0x80199522u;
inline constexpr uint32_t kLoaderTableEnd = 0x80199552u;
// file_name_resolve's name registry (small-data words: its address, the count of names, the
// flag that inserts the string kNameRebuildInsert after a name's directory part).
inline constexpr uint32_t kNameRegistryPtr = 0x80388CD0u;
inline constexpr uint32_t kNameCount = 0x80388CCCu;
inline constexpr uint32_t kNameRebuildFlag = 0x80388CC8u;
inline constexpr uint32_t kNameRebuildInsert = 0x8019964Cu;
}  // namespace sys

// Earlier names of the declarations above.
inline constexpr uint32_t kFnPathNormaliseSeparators = sys::path_normalise_separators.addr;
inline constexpr uint32_t kFnFileLoadDiscard = sys::file_load_discard.addr;
inline constexpr uint32_t kFnFileLoad = sys::file_load.addr;
inline constexpr uint32_t kFnFileOpenAsyncMode = sys::file_open_async_mode.addr;
inline constexpr uint32_t kFnFileLoadMode = sys::file_load_mode.addr;
inline constexpr uint32_t kFnFileWait = sys::file_wait.addr;
inline constexpr uint32_t kFnFileWaitServiced = sys::file_wait_serviced.addr;
inline constexpr uint32_t kFnFileGetSize = sys::file_get_size.addr;
inline constexpr uint32_t kFnFileClose = sys::file_close.addr;
inline constexpr uint32_t kFnFileScan = sys::file_scan.addr;
inline constexpr uint32_t kFnFileAtEnd = sys::file_at_end.addr;
inline constexpr uint32_t kFnFileReadLine = sys::file_read_line.addr;
inline constexpr uint32_t kFnFileCopyOut = sys::file_copy_out.addr;
inline constexpr uint32_t kFnFileGetData = sys::file_get_data.addr;
inline constexpr uint32_t kFnFileSeek = sys::file_seek.addr;
inline constexpr uint32_t kFnFileReadToken = sys::file_read_token.addr;
inline constexpr uint32_t kFnUtilityStateClear = sys::utility_state_clear.addr;
inline constexpr uint32_t kFnBuildResourcePath = sys::build_resource_path.addr;
inline constexpr uint32_t kFnObjectCallHook = sys::object_call_hook.addr;
inline constexpr uint32_t kFnFileNameResolve = sys::file_name_resolve.addr;
inline constexpr uint32_t kFnTextureAttachMovieChecked = sys::texture_attach_movie_checked.addr;
inline constexpr uint32_t kFnReturnOneB = sys::return_one_b.addr;
inline constexpr uint32_t kFnResourceRecordClear = sys::resource_record_clear.addr;
inline constexpr uint32_t kFnResourceForwardOp = sys::resource_forward_op.addr;

inline constexpr uint32_t kFileHandleSize = sys::file_handle::kSize;
inline constexpr uint32_t kFhSize = sys::file_handle::kLoadedSize;
inline constexpr uint32_t kFhBuffer = sys::file_handle::kBuffer;
inline constexpr uint32_t kFhData = sys::file_handle::kData;
inline constexpr uint32_t kFhCursor = sys::file_handle::kCursor;
inline constexpr uint32_t kFhCategory = sys::file_handle::kCategory;
inline constexpr uint32_t kFhState = sys::file_handle::kState;
inline constexpr uint32_t kFhSlot = sys::file_handle::kSlot;
inline constexpr int32_t kFileReading = sys::file_handle::kReading,
                         kFileLoaded = sys::file_handle::kLoaded,
                         kFileFailed = sys::file_handle::kFailed;
inline constexpr uint32_t kFileSlots = sys::kFileSlots;
inline constexpr uint32_t kFileTablePtr = sys::kFileTablePtr;
inline constexpr uint32_t kFileModeWord = sys::kFileModeWord;
inline constexpr uint32_t kOpenFileCount = sys::kOpenFileCount;
inline constexpr uint32_t kProbeFileName = sys::kProbeFileName;
inline constexpr uint32_t kResourceRecords = sys::kFrameAnimationTable;
inline constexpr uint32_t kResourceRecordSize = sys::media_record::kSize;
inline constexpr uint32_t kResourceRecordCount = sys::kFrameAnimationCount;
inline constexpr uint32_t kRecordHook = sys::media_record::kCloseHook;
inline constexpr uint32_t kRecordName = sys::media_record::kName;
inline constexpr uint32_t kResourceLoaderTable = sys::kResourceLoaderTable;
inline constexpr uint32_t kExtAliasA = sys::kExtAliasA, kExtAliasB = sys::kExtAliasB;
inline constexpr uint32_t kExtAliasTo = sys::kExtAliasTo;
inline constexpr uint32_t kLoaderTableEnd = sys::kLoaderTableEnd;
inline constexpr uint32_t kNameRegistryPtr = sys::kNameRegistryPtr;
inline constexpr uint32_t kNameCount = sys::kNameCount;
inline constexpr uint32_t kNameRebuildFlag = sys::kNameRebuildFlag;
inline constexpr uint32_t kNameRebuildInsert = sys::kNameRebuildInsert;

// Waits' services.
inline constexpr uint32_t kFnFrameEndResetCheck = 0x8005C8CCu;
inline constexpr uint32_t kFnHomeMenuRun = 0x800477D8u;
inline constexpr uint32_t kHomeMenuObject = 0x80388AA0u;
inline constexpr uint32_t kHomeRequest = 0x80388AB0u;
inline constexpr uint32_t kDriveStateLast = 0x80388C2Cu;

// The open without waiting (the file layer's own entry, reached through the mode variants):
// returns the handle with its read started, or 0 when the file cannot be opened.
uint32_t file_open_async(Ctx* c, uint32_t name, uint32_t mode_text);
