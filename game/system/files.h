// The game's disc file manager: the open-file table, whole-file loads (blocking and
// asynchronous), the read cursor with its line and token readers, and the resource records
// opened by file extension.
#pragma once
#include <cstdint>

#include "runtime/ctx.h"

// Guest entry points.
inline constexpr uint32_t kFnPathNormaliseSeparators = 0x80006500u;
inline constexpr uint32_t kFnFileLoadDiscard = 0x800066D0u;
inline constexpr uint32_t kFnFileLoad = 0x80006928u;
inline constexpr uint32_t kFnFileOpenAsyncMode = 0x80006CF4u;
inline constexpr uint32_t kFnFileLoadMode = 0x80006D28u;
inline constexpr uint32_t kFnFileWait = 0x80006D74u;
inline constexpr uint32_t kFnFileWaitServiced = 0x80006F38u;
inline constexpr uint32_t kFnFileGetSize = 0x80007028u;
inline constexpr uint32_t kFnFileClose = 0x80007080u;
inline constexpr uint32_t kFnFileScan = 0x800071D4u;
inline constexpr uint32_t kFnFileAtEnd = 0x8000732Cu;
inline constexpr uint32_t kFnFileReadLine = 0x800073B4u;
inline constexpr uint32_t kFnFileCopyOut = 0x80007584u;
inline constexpr uint32_t kFnFileGetData = 0x80007620u;
inline constexpr uint32_t kFnFileSeek = 0x80007688u;
inline constexpr uint32_t kFnFileReadToken = 0x80007700u;
inline constexpr uint32_t kFnUtilityStateClear = 0x8007F490u;
inline constexpr uint32_t kFnBuildResourcePath = 0x8007F4C0u;
inline constexpr uint32_t kFnObjectCallHook = 0x8007F6E0u;
inline constexpr uint32_t kFnFileNameResolve = 0x8007F710u;
inline constexpr uint32_t kFnTextureAttachMovieChecked = 0x8007F8B0u;
inline constexpr uint32_t kFnReturnOneB = 0x8007F928u;
inline constexpr uint32_t kFnResourceRecordClear = 0x8007F930u;
inline constexpr uint32_t kFnResourceForwardOp = 0x8007F9CCu;

// `file_handle` (88 bytes, category 4). +0..+59 is the drive's file info record.
inline constexpr uint32_t kFileHandleSize = 88;
inline constexpr uint32_t kFhSize = 60;      // u32 bytes loaded
inline constexpr uint32_t kFhBuffer = 64;    // u32 data buffer (the allocation)
inline constexpr uint32_t kFhData = 68;      // u32 data start (0 after a failed read)
inline constexpr uint32_t kFhCursor = 72;    // u32 read cursor
inline constexpr uint32_t kFhCategory = 76;  // u32 heap category of the buffer
inline constexpr uint32_t kFhState = 80;     // s32: 0 reading, 1 loaded, -1 failed
inline constexpr uint32_t kFhSlot = 84;      // u32 slot in the file table
inline constexpr int32_t kFileReading = 0, kFileLoaded = 1, kFileFailed = -1;

// `file_table`: 512 words (0 = free slot), made on first open in category 4; its address is
// the small-data word kFileTablePtr.
inline constexpr uint32_t kFileSlots = 512;
inline constexpr uint32_t kFileTablePtr = 0x80388748u;
inline constexpr uint32_t kFileModeWord = 0x80388744u;   // heap category for new data buffers
inline constexpr uint32_t kOpenFileCount = 0x8038874Cu;  // open files
inline constexpr uint32_t kProbeFileName = 0x80185F37u;  // game data: the drive probe file

// Waits' services.
inline constexpr uint32_t kFnFrameEndResetCheck = 0x8005C8CCu;
inline constexpr uint32_t kFnHomeMenuRun = 0x800477D8u;
inline constexpr uint32_t kHomeMenuObject = 0x80388AA0u;
inline constexpr uint32_t kHomeRequest = 0x80388AB0u;
inline constexpr uint32_t kDriveStateLast = 0x80388C2Cu;

// Resource records: 128 records of 132 bytes (`utility_state` / the resolved names).
inline constexpr uint32_t kResourceRecords = 0x80255EA0u;
inline constexpr uint32_t kResourceRecordSize = 132;
inline constexpr uint32_t kResourceRecordCount = 128;
inline constexpr uint32_t kRecordHook = 0x3C;  // release routine
inline constexpr uint32_t kRecordName = 0x40;  // 64-byte name
inline constexpr uint32_t kResourceLoaderTable = 0x801C3A90u;  // {extension, -, loader} x 12 bytes
inline constexpr uint32_t kExtAliasA = 0x80199518u, kExtAliasB = 0x8019951Du;
inline constexpr uint32_t kExtAliasTo = 0x80199522u;
inline constexpr uint32_t kLoaderTableEnd = 0x80199552u;
inline constexpr uint32_t kNameRegistryPtr = 0x80388CD0u;
inline constexpr uint32_t kNameCount = 0x80388CCCu;
inline constexpr uint32_t kNameRebuildFlag = 0x80388CC8u;
inline constexpr uint32_t kNameRebuildInsert = 0x8019964Cu;

// The open without waiting (the file layer's own entry, reached through the mode variants):
// returns the handle with its read started, or 0 when the file cannot be opened.
uint32_t file_open_async(Ctx* c, uint32_t name, uint32_t mode_text);
