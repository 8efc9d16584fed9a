# Sourced by the test scripts: how the sanitizer builds report.
# intercept_tls_get_addr=0: LeakSanitizer's walk of the thread-local storage of libraries
# loaded at run time (GIO's TLS module, loaded for HTTPS) crashes with this toolchain.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
