// The ThreadSanitizer runtime asks the program for these before it starts. Qt is not built with the
// sanitizer: the locks and atomics inside it are invisible, so whatever our code hands between threads
// through Qt alone looks unordered. Our own hop onto the main thread keeps its closures under a lock of
// ours for that reason (platform::installQtMainDispatcher). An entry here names the one place where Qt
// alone orders two threads of ours, and why that is safe; keep each one that narrow.
extern "C" const char* __tsan_default_suppressions()
{
    return "";
}
