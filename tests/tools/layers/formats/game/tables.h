// A fixture of the source check: the game's writers include the game's layers and their writers.
#pragma once
#include "formats/sdk/streams.h"
#include "game/flow/mode.h"
#include "tools/synthetic_image.h"  // refused
