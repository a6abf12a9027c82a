// A library that a module needs (needs_library), as a module's own
// dependency would be: nothing of the host.
extern "C" __attribute__((visibility("default"))) int helperValue() { return 7; }
