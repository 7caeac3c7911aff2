// Everything a translated module needs: the context, guest memory, instruction helpers, the
// registration macro, calls, interrupts and guest stack frames.
#pragma once
#include <cstdint>

#include "runtime/call.h"
#include "runtime/cpu.h"
#include "runtime/ctx.h"
#include "runtime/decl.h"
#include "runtime/irq.h"
#include "runtime/memory.h"
#include "runtime/table.h"

// A guest stack frame for temporaries whose guest address is passed on: lowers r1 by the
// frame (16-byte aligned, back chain stored at the new r1) and restores it when it ends.
// Locals start 8 bytes above the new r1, where the guest's own frames keep them.
class GuestFrame {
 public:
  GuestFrame(Ctx* c, uint32_t size) : c_(c), saved_(c->r[1]) {
    c->r[1] = (saved_ - size - 8) & ~15u;
    W32(c->r[1], saved_);
  }
  ~GuestFrame() { c_->r[1] = saved_; }
  GuestFrame(const GuestFrame&) = delete;
  GuestFrame& operator=(const GuestFrame&) = delete;
  // Guest address of the frame's byte `offset`.
  uint32_t at(uint32_t offset = 0) const { return c_->r[1] + 8 + offset; }

 private:
  Ctx* c_;
  uint32_t saved_;
};
