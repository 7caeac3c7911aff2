// A fixture of the source check: the stand-ins' writers include the stand-ins, the runtime and the
// writers of both.
#pragma once
#include "formats/game/tables.h"  // refused
#include "formats/runtime/images.h"
#include "game/flow/mode.h"  // refused
#include "sdk/crt/crt.h"
