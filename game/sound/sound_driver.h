// The sound manager's audio driver layer and its sound files: the audio kit started with the
// game's memory routines, one output driver and its 32 sample handles (0-15 for the voices,
// 16-31 for whole files), per-voice level, rate, stop and playing test, pause-all and
// resume-all; and the 256-entry table of sound file images loaded by name with a release tag,
// list files of them, whole-file play, the start of a cue's sound file on a voice, and the size
// list read once.
#pragma once
#include <cstdint>

#include "runtime/decl.h"

namespace sound {
// r3 size: the audio kit's alloc routine, a block of heap category 13 (0 when none).
GUEST_DECL(sound_kit_alloc, 8003F040, uint32_t(uint32_t size));
// r3 block: the audio kit's free routine (category 13).
GUEST_DECL(sound_kit_free, 8003F064, void(uint32_t block));
// r3 name, r4 release tag: loads the sound file into the table (once per name); its entry index
// 0-255, or -1 when the table is full or the file cannot be loaded.
GUEST_DECL(sound_file_read, 8003F088, int32_t(uint32_t name, int32_t tag));
// Starts the audio kit, opens the output, allocates the 32 sample handles, empties the sound
// file table and sets the master volume; 0.
GUEST_DECL(sound_driver_init, 8003F2C0, int32_t());
// r3 a sound_file_descriptor, r4 voice index: starts its file on the voice's sample (loading it
// when it is not in the table) unless that sample plays.
GUEST_DECL(sound_descriptor_start, 8003F408, void(uint32_t descriptor, int32_t voice));
// r3 level (unsigned): master volume := level / the level divisor; the kit's answer.
GUEST_DECL(sound_driver_set_master_volume, 8003F738, int32_t(uint32_t level));
// r3 voice index, r4 level (signed): both levels of the voice's sample := level / divisor; 0.
GUEST_DECL(sound_sample_set_level, 8003F77C, int32_t(int32_t voice, int32_t level));
// r3 voice index: 1 while the voice's sample plays, else 0.
GUEST_DECL(sound_sample_is_playing, 8003F7D8, int32_t(int32_t voice));
// r3 voice index, r4 rate in frames per second; the kit's answer (callers ignore it).
GUEST_DECL(sound_sample_set_rate, 8003F818, int32_t(int32_t voice, int32_t rate));
// r3 voice index: halts the voice's sample; the kit's answer (callers ignore it).
GUEST_DECL(sound_sample_stop, 8003F848, int32_t(int32_t voice));
// Halts every playing voice sample and flags its voice paused; 0, or -1 without an output.
GUEST_DECL(sound_driver_pause_all, 8003F878, int32_t());
// Resumes every voice flagged paused and clears the flag; 0, or -1 without an output.
GUEST_DECL(sound_driver_resume_all, 8003F910, int32_t());
// r3 list file name, r4 release tag: loads every sound file the list names, one per line (of a
// list longer than kListMaxBytes, the lines that end inside them; logged). A name that does not
// load is logged once for its list, however many lines or loads name it.
GUEST_DECL(sound_file_list_load, 8003F9A4, void(uint32_t name, int32_t tag));
// r3 release tag: frees every loaded file whose tag is that or higher (signed).
GUEST_DECL(sound_files_release, 8003FB28, void(int32_t tag));
// r3 name: plays the loaded file once on the first whole-file sample not playing.
GUEST_DECL(sound_file_start, 8003FC00, void(uint32_t name));
// r3 path, r4 not used: the file's size from the size list (read on the first call), 0 when the
// list does not name it (letter case ignored).
GUEST_DECL(sound_file_size_lookup, 8003FD38, uint32_t(uint32_t path, uint32_t unused));

// sound_sample_handles: 32 audio kit sample handles, filled once by sound_driver_init. Handle v
// (0-15) belongs to voice v; handles 16-31 play whole files.
inline constexpr uint32_t kSoundSampleHandles = 0x802096B8u;
inline constexpr uint32_t kSampleHandleCount = 32, kVoiceSampleCount = 16;
inline constexpr uint32_t kVoiceSampleCode = 5, kFileSampleCode = 3;  // audio kit init codes
// sound_driver_handle: the output driver, 0 until sound_driver_init has run.
inline constexpr uint32_t kSoundDriverHandle = 0x80388A68u;
// The heap category of everything the audio kit allocates, and of loaded sound file data.
inline constexpr int32_t kSoundKitCategory = 13, kSoundFileDataCategory = 2;
// The output the driver opens.
inline constexpr uint32_t kOutputRate = 32028, kOutputBits = 16, kOutputChannels = 2;

// sound_file_table: 256 entries back to back.
inline constexpr uint32_t kSoundFileTable = 0x80209738u;
inline constexpr uint32_t kSoundFileCount = 256;
// `sound_file_entry`: 140 bytes.
namespace sound_file_entry {
inline constexpr uint32_t kSize = 140;
inline constexpr uint32_t kData = 0;  // u32 the file's image (category 2), 0 = free entry
inline constexpr uint32_t kName = 4;  // kNameSize bytes: the name loaded under, or the free name
inline constexpr uint32_t kNameSize = 128;
inline constexpr uint32_t kFileSize = 132;  // u32 bytes, 0 after release
inline constexpr uint32_t kTag = 136;       // s32 release tag
}  // namespace sound_file_entry

// The size list: names of 128 bytes and a word each, same index.
inline constexpr uint32_t kSoundSizeNames = 0x80212338u;
inline constexpr uint32_t kSoundSizeValues = 0x80220DB8u;
inline constexpr uint32_t kSoundSizeNameSize = 128, kSoundSizeMax = 469;
inline constexpr uint32_t kSoundSizeListCount = 0x80388A6Cu;   // u32 entries in use
inline constexpr uint32_t kSoundSizeListLoaded = 0x80388A70u;  // u8 1 once the list was read

// Game data: texts.
inline constexpr uint32_t kFreeEntryFormat = 0x801924F8u;  // makes the free entries' name
inline constexpr uint32_t kFileModeText = 0x801924FAu;     // for the file opener
inline constexpr uint32_t kFileNameFormat = 0x801924FCu;   // writes a name (its one argument)
inline constexpr uint32_t kDescriptorMissingFormat = 0x801924FFu;  // debug: path
inline constexpr uint32_t kDescriptorLoadFormat = 0x8019251Eu;     // debug
inline constexpr uint32_t kFileStartMissingFormat = 0x8019256Au;   // debug: name
inline constexpr uint32_t kSizeListName = 0x8019257Cu;             // the size list file
inline constexpr uint32_t kSizeListDelimiters = 0x80192592u;       // token separators
inline constexpr uint32_t kSizeListMarker = 0x80192596u;           // in every file name
inline constexpr uint32_t kSizeMissingFormat = 0x8019259Bu;        // debug: path
// Game data: floats.
inline constexpr uint32_t kEffectLevel = 0x8038A3D0u;
inline constexpr uint32_t kWholeFileLevel = 0x8038A3D4u;      // also the first master volume
inline constexpr uint32_t kDescriptorPosition = 0x8038A3D8u;  // each of x, y, z
inline constexpr uint32_t kDescriptorParamA = 0x8038A3DCu, kDescriptorParamB = 0x8038A3E0u;
inline constexpr uint32_t kLevelDivisor = 0x8038A3E4u;

// Longest name a table entry or the size list holds, and the list reader's line buffer.
inline constexpr uint32_t kSoundNameMax = 127, kListLineSize = 136;
// The most of a list file the list reader reads (it pauses after every byte): its lines that
// end inside the first 64 KiB.
inline constexpr uint32_t kListMaxBytes = 64u << 10;
// The descriptor start's path buffer.
inline constexpr uint32_t kDescriptorPathSize = 260;
}  // namespace sound
