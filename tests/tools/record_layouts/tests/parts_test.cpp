// A tree for tools/check_decls.py: a test that spells image addresses in strings, the block's
// own and one inside it. The check must report both, and not an address far from any
// declaration.
const char* kBlockAt = "block at 817FFF40";
const char* kFieldAt = "field at 0x817FFF60";
const char* kScratchAt = "scratch at 80001000";
