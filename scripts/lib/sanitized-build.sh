# Shared by scripts/sanitize and scripts/fuzz: configures a clang build folder with the
# sanitizers given, the tests on and the benchmarks off. The AddressSanitizer folder
# (build/asan) also holds the fuzz targets, so that one build serves both.
#
#   configure_sanitized_build build/asan address,undefined -DAMBREL_BUILD_FUZZERS=ON

configure_sanitized_build()
{
    local build=$1 sanitizers=$2
    shift 2
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DAMBREL_BUILD_TESTS=ON -DAMBREL_BUILD_BENCHMARKS=OFF -DAMBREL_SANITIZE="$sanitizers" "$@"
}

# The AddressSanitizer build and the options its programs run with (also while building:
# the artwork generator runs instrumented during the build).
asan_build=build/asan

configure_asan_build()
{
    configure_sanitized_build "$asan_build" address,undefined -DAMBREL_BUILD_FUZZERS=ON
    configure_asan_options
}

# The options the AddressSanitizer build's programs run with.
configure_asan_options()
{
    local suppressions="$PWD/tests/sanitizers"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
    export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
}
