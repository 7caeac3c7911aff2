// A fixture of the source check: the stand-ins include the runtime and the stand-ins. A quoted
// name is looked up beside its includer first, as the compiler does: game/pad_state.h is
// sdk/os/game/pad_state.h, and ../../game/flow/mode.h climbs out to game/.
#pragma once
#include <sndfile.h>

#include "../../game/flow/mode.h"  // refused
#include "game/flow/mode.h"        // refused
#include "game/pad_state.h"
#include "gamepad/state.h"
#include "runtime/memory.h"
#include "sdk/os/os_internal.h"
// #include "game/flow/mode.h" in a comment
/*
#include "game/flow/mode.h"
*/
#include <game/flow/mode.h>  // refused
inline const char* kName = "game/flow/mode.h";
