// A fixture of the source check: a stand-in's header in a folder named like a layer.
#pragma once
