// A fixture of the source check: the fuzz targets do not include the folder writer.
#pragma once
#include "formats/game/tables.h"
#include "tools/synthetic_game.h"  // refused
