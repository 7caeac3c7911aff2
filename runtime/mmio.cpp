#include "runtime/mmio.h"

#include <mutex>
#include <unordered_map>

namespace {
struct Reg {
  uint32_t last = 0;
  MmioCounts counts;
};
std::mutex g_mmio_mtx;
std::unordered_map<uint32_t, Reg> g_regs;
std::vector<MmioDevice> g_devices;
// The write-gather port is the hot path (every vertex of every draw): it has its own lock and
// counters and never touches the register map.
std::mutex g_gather_mtx;
std::vector<GatherWrite> g_gather;
GatherSink g_sink;
uint64_t g_gather_writes[kGatherPortSize];

uint32_t width_mask(unsigned width) {
  return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
}
}  // namespace

uint32_t mmio_read(uint32_t addr, unsigned width) {
  std::function<bool(uint32_t, unsigned, uint32_t*)> reader;
  uint32_t value;
  {
    std::lock_guard lk(g_mmio_mtx);
    Reg& reg = g_regs[addr];
    ++reg.counts.reads;
    value = reg.last;
    for (const MmioDevice& d : g_devices)
      if (addr - d.base < d.size && d.on_read) reader = d.on_read;
  }
  if (reader) {
    uint32_t v;
    if (reader(addr, width, &v)) return v & width_mask(width);
  }
  if (addr - kExiBlock < kExiBlockSize) {
    uint32_t off = (addr - kExiBlock) % kExiChannelStride;
    if (off == 12) value &= ~1u;
    else if (off == 16) value = 0;
  }
  return value & width_mask(width);
}

void mmio_write(uint32_t addr, uint32_t value, unsigned width) {
  value &= width_mask(width);
  if (addr - kGatherPort < kGatherPortSize) {
    std::lock_guard lk(g_gather_mtx);
    ++g_gather_writes[addr - kGatherPort];
    if (g_sink) g_sink(value, width);  // the sink must not use the gather port itself
    else g_gather.push_back({value, uint8_t(width)});
    return;
  }
  std::function<void(uint32_t, uint32_t, unsigned)> writer;
  {
    std::lock_guard lk(g_mmio_mtx);
    Reg& reg = g_regs[addr];
    ++reg.counts.writes;
    reg.last = value;
    for (const MmioDevice& d : g_devices)
      if (addr - d.base < d.size && d.on_write) writer = d.on_write;
  }
  if (writer) writer(addr, value, width);
}

void gather_set_sink(GatherSink sink) {
  std::lock_guard lk(g_gather_mtx);
  g_sink = std::move(sink);
}

std::vector<GatherWrite> gather_take() {
  std::lock_guard lk(g_gather_mtx);
  std::vector<GatherWrite> out;
  out.swap(g_gather);
  return out;
}

void mmio_add_device(MmioDevice dev) {
  std::lock_guard lk(g_mmio_mtx);
  g_devices.push_back(std::move(dev));
}

MmioCounts mmio_counts(uint32_t addr) {
  if (addr - kGatherPort < kGatherPortSize) {
    std::lock_guard lk(g_gather_mtx);
    return {0, g_gather_writes[addr - kGatherPort]};
  }
  std::lock_guard lk(g_mmio_mtx);
  auto it = g_regs.find(addr);
  return it == g_regs.end() ? MmioCounts{} : it->second.counts;
}

void mmio_reset() {
  {
    std::lock_guard lk(g_mmio_mtx);
    g_regs.clear();
    g_devices.clear();
  }
  std::lock_guard lk(g_gather_mtx);
  g_gather.clear();
  g_sink = nullptr;
  for (auto& n : g_gather_writes) n = 0;
}
