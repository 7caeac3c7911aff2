// The hardware register window (32 MiB from 0xCC000000).
//
// A read answers the last value written to that address (0 if none), masked to the width,
// except in the external-bus block 0xCD006800-0xCD00683F: the word at +12 of each 20-byte
// channel reads with bit 0 cleared (transfers always complete) and the word at +16 reads 0.
// Writes to the 16 bytes from 0xCC008000 are the graphics write-gather port: each value, with
// its width, goes to the graphics command stream in order. Every access is counted.
//
// The port is the hot path (every vertex word of every draw): a write is a count per port
// address and an append to its target's buffer. It belongs to the guest thread holding the
// baton (interrupt callbacks run there too), so nothing on it is locked; the register map, which
// devices and other host threads may use, has its own lock.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/gather_port.h"
#include "runtime/memory.h"

inline constexpr uint32_t kExiBlock = 0xCD006800u, kExiBlockSize = 0x40, kExiChannelStride = 20;

struct GatherWrite {
  uint32_t value;
  uint8_t width;  // 1, 2 or 4
  bool operator==(const GatherWrite&) const = default;
};

struct MmioCounts {
  uint64_t reads = 0, writes = 0;
};

inline constexpr GatherWrite gather_write(uint64_t entry) {
  return {uint32_t(entry), uint8_t(entry >> 32)};
}
// Installs a target (the graphics recorder's); nullptr goes back to the sink or the buffer.
void gather_set_target(GatherTarget* target);

// Where gather-port writes go without a target. Without a sink either they are kept in a
// buffer (gather_take drains it). Setting a sink (or none) removes the target.
using GatherSink = std::function<void(uint32_t value, unsigned width)>;
void gather_set_sink(GatherSink sink);
std::vector<GatherWrite> gather_take();

// A device that wants to see writes to [base, base+size) or answer its reads itself.
struct MmioDevice {
  uint32_t base, size;
  std::function<void(uint32_t addr, uint32_t value, unsigned width)> on_write;  // may be empty
  std::function<bool(uint32_t addr, unsigned width, uint32_t* value)> on_read;  // true: answered
};
void mmio_add_device(MmioDevice dev);

MmioCounts mmio_counts(uint32_t addr);
// Forgets register values, counts, buffered gather writes, the target, the sink and the devices.
void mmio_reset();
