// The framework's one exported symbol, sTPM, lives with the entry layer; this unit only
// gives the bundle target a source of its own.
