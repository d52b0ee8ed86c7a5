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
    return "";
}

} // extern "C"
