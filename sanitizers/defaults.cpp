// Sanitizer settings built into every executable of a sanitizer build (the program, the
// importer, the tests, the benchmarks and the fuzz targets), so that a run by hand, by CTest
// or as a child of a test behaves alike: every report ends the process with an error.
//
// Suppressions are for third-party code only, each with its reason.

extern "C" {

const char *__asan_default_options() {
    return "detect_leaks=1:check_initialization_order=1:strict_init_order=1:"
           "detect_stack_use_after_return=1:abort_on_error=0:halt_on_error=1:"
           "external_symbolizer_path=" KELVARO_SYMBOLIZER;
}

const char *__ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1:external_symbolizer_path=" KELVARO_SYMBOLIZER;
}

const char *__lsan_default_options() {
    return "print_suppressions=0";
}

const char *__lsan_default_suppressions() {
    // libmdbsql (mdbtools) keeps the condition it parses from each WHERE clause and never frees
    // it (about 300 bytes per statement); the Access provider cannot free it from outside. It
    // allocates through glib, which is built without frame pointers: the stack of such a leak
    // ends at g_malloc and cannot name mdbtools, so glib's allocations are suppressed as well
    // (nothing of ours calls glib; Qt and the sound server's client use it inside).
    return "leak:mdb_sql_add_sarg\n"
           "leak:libmdbsql.so\n"
           "leak:g_malloc\n";
}

const char *__tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1:history_size=4:"
           "external_symbolizer_path=" KELVARO_SYMBOLIZER;
}

const char *__tsan_default_suppressions() {
    // Qt is not built with ThreadSanitizer, so the sanitizer sees none of the locks inside it,
    // only the C library calls it makes: the copies and frees of its event queue, filled by one
    // thread under Qt's own mutex and emptied by another, would read as races. Qt's own
    // memory accesses are not seen at all, so ignoring these calls too treats it alike.
    //
    // The speech engine opens the sound server at start through libpulse, whose threaded main
    // loop locks and frees inside the library with the same blindness. Our own sound output
    // hands its data over under std::mutex, not under the library's locks.
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libpulse.so\n"
           "called_from_lib:libpulsecommon\n";
}

} // extern "C"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <cstdarg>
#include <dlfcn.h>
#include <sys/types.h>

// QProcess starts its children with clone(CLONE_VM | CLONE_VFORK) (Qt's forkfd), and
// ThreadSanitizer's clone interceptor (clang 14 to 16 at least) stops every such start with
// "CHECK failed: ... ((!thr->slot)) != (0)". Calling the C library's clone directly is what
// posix_spawn does: the child only execs, and the parent waits until it has.
extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...) {
    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const auto real = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    va_list more;
    va_start(more, arg);
    pid_t *parentTid = va_arg(more, pid_t *);
    void *tls = va_arg(more, void *);
    pid_t *childTid = va_arg(more, pid_t *);
    va_end(more);
    return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
#endif
#endif
