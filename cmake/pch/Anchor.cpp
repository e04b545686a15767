// The one source of each target that compiles a shared precompiled header (cmake/KxHelpers.cmake): a target needs a
// source of the language to compile the header for it.
