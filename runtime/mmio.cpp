#include "runtime/mmio.h"

#include <mutex>
#include <unordered_map>

namespace gather_detail {
uint64_t g_writes[kGatherPortSize];
}  // namespace gather_detail

namespace {
struct Reg {
  uint32_t last = 0;
  MmioCounts counts;
};
std::mutex g_mmio_mtx;
std::unordered_map<uint32_t, Reg> g_regs;
std::vector<MmioDevice> g_devices;

// The write-gather port: its own counters, never the register map. Without an installed target
// it appends to one of two targets of its own whose buffers are always full, so every write
// goes to the sink or to the drained buffer.
std::vector<GatherWrite> g_gather;
GatherSink g_sink;

void to_buffer(GatherTarget&, uint64_t e) { g_gather.push_back(gather_write(e)); }
void to_sink(GatherTarget&, uint64_t e) { g_sink(uint32_t(e), gather_width(e)); }
GatherTarget g_buffer_target{nullptr, nullptr, &to_buffer};
GatherTarget g_sink_target{nullptr, nullptr, &to_sink};
}  // namespace

GatherTarget* gather_detail::g_target = &g_buffer_target;

namespace {
GatherTarget* own_target() { return g_sink ? &g_sink_target : &g_buffer_target; }

uint32_t width_mask(unsigned width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }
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
    if (off == 12)
      value &= ~1u;
    else if (off == 16)
      value = 0;
  }
  return value & width_mask(width);
}

namespace {
// Registers other than the port: the map, its lock and the devices. Kept out of mmio_write so
// the port's path there needs no frame.
__attribute__((noinline)) void register_write(uint32_t addr, uint32_t value, unsigned width) {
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
}  // namespace

void mmio_write(uint32_t addr, uint32_t value, unsigned width) {
  value &= width_mask(width);
  if (uint32_t port = addr - kGatherPort; __builtin_expect(port < kGatherPortSize, 1))
    return gather_port_store(port, value, width);
  register_write(addr, value, width);
}

void gather_set_target(GatherTarget* target) {
  gather_detail::g_target = target ? target : own_target();
}

void gather_set_sink(GatherSink sink) {
  g_sink = std::move(sink);
  gather_detail::g_target = own_target();
}

std::vector<GatherWrite> gather_take() {
  std::vector<GatherWrite> out;
  out.swap(g_gather);
  return out;
}

void mmio_add_device(MmioDevice dev) {
  std::lock_guard lk(g_mmio_mtx);
  g_devices.push_back(std::move(dev));
}

MmioCounts mmio_counts(uint32_t addr) {
  if (addr - kGatherPort < kGatherPortSize) return {0, gather_detail::g_writes[addr - kGatherPort]};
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
  g_gather.clear();
  g_sink = nullptr;
  gather_detail::g_target = &g_buffer_target;
  for (auto& n : gather_detail::g_writes) n = 0;
}
