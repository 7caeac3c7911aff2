// The console's internal-storage file library, as the save-data code calls it, over a host
// folder (the save root).
//
// The root is the folder named by DUNMARROW_NAND, else $XDG_DATA_HOME/dunmarrow/nand, else
// $HOME/.local/share/dunmarrow/nand, else .local/share/dunmarrow/nand below the current folder,
// which is logged; tests set their own with nand_set_root. The console's tree
// lies below it as the game sees it; the title's home directory is /title/00010000/<game code
// as eight hex digits>/data, created when first asked for. Guest paths are absolute or
// relative to the current directory (the home directory until changed); a path that climbs
// above the root, or passes through a symlink that leads outside it, is refused with kAccess.
//
// A file opened for writing is written to a new copy beside it (started as a copy, so a write
// overwrites in place), which is flushed to disk and renamed over the file (committed) by the
// write after which it holds nothing of the previous contents (its end reaches their end): the
// game looks at a write's result, never at a close's, so a commit that fails must fail the write.
// Each later write of that open is committed the same way, in a new copy of the file the last one
// made. A copy still pending at the close (its writes left some of the previous contents) is
// committed there. A crash, a kill, a full disk or a failed write or commit before that leaves
// the previous file whole; a write or commit that fails after one was committed puts the
// previous contents back (unless another writer has saved the file since), as a reset does. A
// commit that fails answers kMaxBlocks whatever the host's reason: the previous file is kept,
// and the game meets that result with its no-room prompts, never with an offer to delete the
// save. The copy ("save.dat.partial-1234-a1B2c3", after the file and the writer's pid) is held
// under its writer's advisory lock while it is written; the first use of the home directory in a
// run removes, in one logged line, the copies there that no writer holds (another process saving
// to the same folder keeps its own, whatever process namespace it runs in). A write cut short
// (how the host says that the disk is full) answers kMaxBlocks, as a copy cut short at the open
// does; once a write of a file has failed, its later writes and its close answer the same. A
// file holds at most kMaxFileSize bytes: a write past it answers kMaxBlocks as a full disk does,
// and a file found larger (one the library did not make) is not opened for writing, so that its
// copy cannot fill the disk; the open answers kCorrupt and the file is left as it is. Every call
// completes before it returns.
//
// What stops a call on the host side is logged in one line naming the host path and the reason;
// a save root that cannot be used (the calls then answer kFatal) is logged once, and so is a
// folder that cannot be written or searched, is missing or is full, once per folder and reason
// (a read-only save folder fails every call of every save alike; a full one is said in one
// wording, the host's for ENOSPC, also for a write cut short).
#pragma once
#include <cstdint>
#include <string>

#include "runtime/decl.h"

namespace nand {
// r3 path, r4 permission byte (0x3F), r5 attributes (0); kExists when the file exists.
GUEST_DECL(nand_create, 800F7004, int32_t(uint32_t path, uint8_t permission, uint32_t attributes));
// r3 path; kNoExists when the file does not exist.
GUEST_DECL(nand_delete, 800F70F0, int32_t(uint32_t path));
// r3 file info, r4 buffer, r5 length; the bytes read or written, or a negative result.
GUEST_DECL(nand_read, 800F7260, int32_t(uint32_t file_info, uint32_t buffer, uint32_t length));
GUEST_DECL(nand_write, 800F7340, int32_t(uint32_t file_info, uint32_t buffer, uint32_t length));
// r3 path, r4 the caller's file-info record, r5 access mode (1 read, 2 write); kNoExists when
// the file does not exist.
GUEST_DECL(NANDOpen, 800F7AB4, int32_t(uint32_t path, uint32_t file_info, uint32_t mode));
// r3 file info of an open file (callers do not look at the result, so a write's own result says
// whether it reached the disk).
GUEST_DECL(NANDClose, 800F7D34, int32_t(uint32_t file_info));
// r3 path: makes it the current directory once it is known to exist.
GUEST_DECL(nand_change_dir, 800F8BAC, int32_t(uint32_t path));
// r3 a 64-byte buffer that receives the title's home directory path.
GUEST_DECL(nand_get_home_dir, 800F8DBC, int32_t(uint32_t buffer));
// r3 blocks wanted, r4 file entries wanted, r5 the address of an answer word: bit 1 the title's
// block limit would be passed, 2 its entry limit, 4 the file system's blocks, 8 its entries.
GUEST_DECL(nand_check_free_space, 800F9554,
           int32_t(uint32_t blocks, uint32_t entries, uint32_t answer));

// Results.
inline constexpr int32_t kOk = 0, kAccess = -1, kCorrupt = -4, kExists = -6, kInvalid = -8,
                         kMaxBlocks = -9, kMaxFd = -10, kMaxFiles = -11, kNoExists = -12,
                         kUnknown = -64, kFatal = -128;
inline constexpr uint32_t kModeRead = 1, kModeWrite = 2;
inline constexpr uint32_t kHomeDirBuffer = 64;
inline constexpr uint32_t kBlockSize = 16 * 1024;
// The largest file (16 MiB), which one read or write may also move.
inline constexpr uint32_t kMaxFileSize = 1u << 24;
// The caller's file-info record (32 bytes, this stand-in's layout).
namespace file_info {
inline constexpr uint32_t kSize = 32;
inline constexpr uint32_t kHandle = 0;  // u32: open file number, 0 = not open
inline constexpr uint32_t kMode = 4;    // u32: the access mode it was opened with
}  // namespace file_info
// Answer bits of nand_check_free_space.
inline constexpr uint32_t kTitleBlocks = 1, kTitleEntries = 2, kSystemBlocks = 4,
                          kSystemEntries = 8;
}  // namespace nand

// Host side: the save root (created when needed); forgets every open file and the current
// directory. An empty root goes back to the one from the environment.
void nand_set_root(const std::string& root);
std::string nand_root();
// The host path of the title's home directory (created).
std::string nand_home_path();
// The host path a guest path names, from the current directory (for messages; "" when it names
// none).
std::string nand_host_path(uint32_t path);
// The free bytes the space check assumes, instead of the host's (for tests; -1: the host's).
void nand_set_free_bytes(int64_t bytes);
// The bytes the stand-in's writes may still put on the disk (for tests; -1: no limit): a write
// past them is cut short, and one with no room left fails with ENOSPC, as on a full disk.
void nand_set_write_room(int64_t bytes);
// For tests: a step of a write's commit (the flush of its new copy to disk, or the rename over
// the file) fails with the host error `error` (0: it goes through again), as a failing disk, a
// quota or a network file system makes it fail, for the files named `file_name` in any folder
// ("": every file). nand_set_root clears it.
enum class NandCommitStep { kFlush, kRename };
void nand_fail_commit(NandCommitStep step, int error, const std::string& file_name = {});

int32_t hle_nand_create(uint32_t path, uint8_t permission, uint32_t attributes);
int32_t hle_nand_delete(uint32_t path);
int32_t hle_nand_read(uint32_t file_info, uint32_t buffer, uint32_t length);
int32_t hle_nand_write(uint32_t file_info, uint32_t buffer, uint32_t length);
int32_t hle_NANDOpen(uint32_t path, uint32_t file_info, uint32_t mode);
int32_t hle_NANDClose(uint32_t file_info);
int32_t hle_nand_change_dir(uint32_t path);
int32_t hle_nand_get_home_dir(uint32_t buffer);
int32_t hle_nand_check_free_space(uint32_t blocks, uint32_t entries, uint32_t answer);
