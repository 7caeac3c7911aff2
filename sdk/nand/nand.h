// The console's internal-storage file library, as the save-data code calls it. No body yet:
// a call is a dispatch miss until one is registered. Paths are guest strings; results are
// 0 or a negative error code (-6 the file exists, -12 no such file, -128 not initialised).
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace nand {
// r3 path, r4 permission byte (0x3F), r5 attributes (0); -6 when the file exists.
GUEST_DECL(nand_create, 800F7004, int32_t(uint32_t path, uint8_t permission, uint32_t attributes));
// r3 path; -12 when the file does not exist.
GUEST_DECL(nand_delete, 800F70F0, int32_t(uint32_t path));
// r3 file info, r4 buffer, r5 length; the bytes read or written, or a negative result.
GUEST_DECL(nand_read, 800F7260, int32_t(uint32_t file_info, uint32_t buffer, uint32_t length));
GUEST_DECL(nand_write, 800F7340, int32_t(uint32_t file_info, uint32_t buffer, uint32_t length));
// r3 path, r4 the caller's file-info record, r5 access mode (1 read, 2 write); -12 when the
// file does not exist.
GUEST_DECL(NANDOpen, 800F7AB4, int32_t(uint32_t path, uint32_t file_info, uint32_t mode));
// r3 file info of an open file (callers do not look at the result).
GUEST_DECL(NANDClose, 800F7D34, int32_t(uint32_t file_info));
// r3 path: makes it the current directory once it is known to exist.
GUEST_DECL(nand_change_dir, 800F8BAC, int32_t(uint32_t path));
// r3 a 64-byte buffer that receives the title's home directory path.
GUEST_DECL(nand_get_home_dir, 800F8DBC, int32_t(uint32_t buffer));
// r3 blocks wanted, r4 file entries wanted, r5 the address of an answer word: bit 1 the title's
// block limit would be passed, 2 its entry limit, 4 the file system's blocks, 8 its entries.
GUEST_DECL(nand_check_free_space, 800F9554,
           int32_t(uint32_t blocks, uint32_t entries, uint32_t answer));
}  // namespace nand
