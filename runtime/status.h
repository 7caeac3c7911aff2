// The status dump: what each guest thread was running (function, lr, registers).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/ctx.h"

// Writes the dump of one context (its running function by name, lr and the registers).
void status_dump_ctx(FILE* f, const Ctx* c, const char* label);
// Writes `reason` and the dump of every guest thread.
void status_dump_all(FILE* f, const std::string& reason);
// The same dump as text (for the log: log_tagged_lines).
std::string status_dump_text(const std::string& reason);
// SIGABRT, and guest accesses outside the committed windows (SIGSEGV/SIGBUS), write the dump
// to the log naming the cause (and the guest address) and end the process with status 3.
void status_install_handlers();
// The test binary takes guest access faults over: the hook is called in the signal handler, on
// the faulting thread, with the guest address. It either jumps to a recovery point and does
// not return, or returns to leave the fault to the dump and status 3.
using GuestFaultHook = void (*)(uint32_t guest);
void status_set_guest_fault_hook(GuestFaultHook hook);
// Gives the calling host thread its own signal stack, so a fault there is still reported.
void status_thread_setup();
// The guest address of a host address inside the reservation, if it is one.
bool status_guest_address(uintptr_t host, uint32_t* guest);
