// A fixture of the source check: the runtime includes only the runtime.
#pragma once
#include "runtime/memory.h"
#include "sdk/os/os.h"  // refused
