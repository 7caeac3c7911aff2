// The overlay pass is part of the screen-list module: its declarations are in screen_lists.h.
#pragma once
