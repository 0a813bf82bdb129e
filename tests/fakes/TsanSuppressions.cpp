// The ThreadSanitizer runtime asks the program for these before it starts. Qt is not built with the
// sanitizer: the locks and atomics inside it are invisible, so whatever our code hands between threads
// through Qt alone looks unordered. Our own hop onto the main thread keeps its closures under a lock of
// ours for that reason (platform::installQtMainDispatcher). What is left is Qt handing its own memory
// between its own threads (QtNetwork's HTTP thread frees what the main thread allocated when it moved
// the connection there; GLib's wake-up descriptors that Qt's event loops share): the calls that these
// libraries make are not ours to order.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Network.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
