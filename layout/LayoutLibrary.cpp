// The shared library holds the module library's entries and nothing of its own; the linker
// takes them from the module by their names.
