// A fixture of the source check: the runtime's writers include the runtime and its writers.
#pragma once
#include "formats/runtime/dol_files.h"
#include "runtime/dol.h"
#include "sdk/crt/crt.h"  // refused
