// The target that builds a set of precompiled headers for other targets to reuse; it has no code
// of its own.
