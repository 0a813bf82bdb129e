// The ThreadSanitizer runtime asks the program for these before it starts. Qt is not built with the
// sanitizer: the locks and atomics inside it are invisible, so what Qt hands between its own threads
// looks unordered. Each entry names the one place of Qt that does so, and why it is safe.
extern "C" const char* __tsan_default_suppressions()
{
    return "";
}
