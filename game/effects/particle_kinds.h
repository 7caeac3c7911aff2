// The particle kind table's setting lives with the particle system (particle_kinds_apply_setting
// and the kind records); this header stays for the modules that include it by this name.
#pragma once
