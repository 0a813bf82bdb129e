#pragma once

// Files of this checkout and its build that tests and benchmarks open. Each program's values are
// compiled into a small generated source of its own (quorvel_build_paths in
// cmake/QuorvelTargets.cmake): as compile definitions, these absolute paths would make a clone in
// another folder miss the compiler cache for every source of the program.
namespace build_paths {
extern const char* const sourceDir;    // the checkout
extern const char* const galleryDir;   // where the gallery writes its pictures
extern const char* const quorvelProgram;
extern const char* const quorvelProbe;
extern const char* const autoLauncherProgram;
extern const char* const credentialProbe;
extern const char* const audioPlugin;
extern const char* const mediaPlugin;
extern const char* const pdfPlugin;
extern const char* const webViewPlugin;
extern const char* const startProbe;
extern const char* const bareWindow;
extern const char* const idleProbe;
extern const char* const idleUDisks2;
}  // namespace build_paths
