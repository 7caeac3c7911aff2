// The disc drive stand-in: the disc's files are the tree below the files root that start-up
// publishes (game_files_root: the disc layout's `files/`, the WAD layout's own folder).
//
// A name resolves only inside that tree: "\" counts as "/", a leading "/" is the disc root,
// ".." that would climb above the root, and a symlink that leads outside it, are "not found".
// A name that does not match exactly is looked up again ignoring case, as the disc's file table
// does. An open keeps a descriptor of the file it checked (a regular file, reached without
// following a link) until the guest closes it, and every read is served from that descriptor.
// Reads are done by one host worker thread in request order and complete through the
// interrupt queue as the drive's completion interrupt did; on the virtual clock each read
// completes at a fixed virtual time after the one before it, so tests see one order of events.
#pragma once
// struct stat: what an open found on the host (the file the drive then reads).
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace dvd {
// The file info record in guest memory (the caller's, 60 bytes; this stand-in keeps these fields).
namespace file_info {
inline constexpr uint32_t kSize = 60;
inline constexpr uint32_t kState = 0;         // s32: one of the kState* codes
inline constexpr uint32_t kLength = 4;        // u32: file length in bytes
inline constexpr uint32_t kFile = 8;          // u32: host file number (0 = not open)
inline constexpr uint32_t kTransferred = 12;  // u32: bytes delivered by the last read
inline constexpr uint32_t kCallback = 16;     // u32: guest callback of the last read
inline constexpr uint32_t kRequest = 20;      // u32: number of the last read request
}  // namespace file_info

inline constexpr int32_t kStateEnd = 0;     // idle, or the last read completed
inline constexpr int32_t kStateBusy = 1;    // a read is in flight
inline constexpr int32_t kStateFatal = -1;  // the last read failed (missing or short data)
inline constexpr int32_t kStateCanceled = 10;

// Bytes of the largest file the drive reads; a larger one is not opened.
inline constexpr uint32_t kMaxFileSize = 0x7FFFFFFF;
// Files open at once, as many as the game's file table holds handles. A record that no longer
// holds its file number (given up unclosed, its memory reused) frees its file at the next open;
// with all taken, an open takes the file cancelled longest ago with no read since (a later read
// through that record is refused), else it is refused.
inline constexpr uint32_t kMaxOpenFiles = 512;
}  // namespace dvd

// The names the rest of the tree still uses.

// Host side: publishes the `files/` tree of `game_folder` as the disc (as start-up publishes
// the chosen folder's); forgets every open file and the refusals logged, and drops reads in
// flight (their completions never arrive).
void dvd_set_root(const std::string& game_folder);
// The host path a disc name resolves to, or nothing (logged, once for a name and reason since the
// root was set) when it is missing or outside.
std::optional<std::string> dvd_resolve(const std::string& name);
// The same without a log line: nothing, with the reason in `why`, when the name does not
// resolve.
std::optional<std::string> dvd_find(const std::string& name, std::string* why = nullptr);
// Opens a path that dvd_find gave (absolute, without links) for reading, following no link on
// the way, so that a name swapped for a link since the lookup cannot lead outside the disc. The
// file is opened without blocking (a FIFO put there would wait for a writer) and must be a
// regular file. The descriptor, blocking again, with the file's status in `st`; or -1 with the
// reason in `why`.
int dvd_open_found(const std::string& path, struct stat* st, std::string* why);
// A disc name as the log shows it ("(an empty name)" for "").
std::string dvd_shown_name(const std::string& name);
// Opens files by walking their path one folder at a time, as where the kernel lacks openat2
// (for tests; false: openat2 while the kernel has it).
void dvd_open_by_walking(bool on);
// True while a read of this file info has been accepted and its completion not yet delivered.
bool dvd_read_pending(uint32_t file_info);

// Console routines (no known guest address: called by their host functions).
void hle_DVDInit();
// Opens a disc file: fills the file info; 1, or 0 (logged, a name refused before not again) when
// the name does not resolve, is longer than 1,024 bytes, names a file larger than 2 GiB - 1
// bytes, the host cannot open it (the reason is logged) or kMaxOpenFiles files are open.
uint32_t hle_DVDOpen(uint32_t name, uint32_t file_info);
// Closes the file (its descriptor goes once a read in flight has finished).
uint32_t hle_DVDClose(uint32_t file_info);
// Starts reading `length` bytes at `offset` into guest `addr`; 1 when accepted. On completion
// the bytes are in guest memory, the state is End (or Fatal for a short or failed read, logged
// with the host's reason when the host could not read the file) and `callback` (when
// not 0) is called with r3 = bytes read or -1, r4 = file info.
uint32_t hle_DVDReadAsyncPrio(uint32_t file_info, uint32_t addr, uint32_t length, uint32_t offset,
                              uint32_t callback, uint32_t prio);
// Cancels a read in flight: its completion writes nothing and calls nothing. The file stays
// open (see kMaxOpenFiles).
uint32_t hle_DVDCancel(uint32_t file_info);
// The drive state: 0 ready, 1 busy reading.
uint32_t hle_dvd_drive_state_query();
