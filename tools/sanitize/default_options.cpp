// Built into every program of a sanitized build (QUOBS_SANITIZE): the sanitizer runtimes call
// these at start-up for their defaults, so a report always ends the process with a failure.

extern "C" {

/// AddressSanitizer: stop at the first error with an abort, check leaks at exit.
const char* __asan_default_options() {
    return "halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1";
}

/// UndefinedBehaviorSanitizer: stop at the first report with an abort and a stack.
const char* __ubsan_default_options() {
    return "halt_on_error=1:abort_on_error=1:print_stacktrace=1";
}

/// LeakSanitizer: ignore only the third-party leaks listed in the committed suppression file.
const char* __lsan_default_options() {
    return "suppressions=" QUOBS_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

}
