# Builds with a sanitizer: AMBREL_SANITIZE names them as clang's -fsanitize= takes them,
# "address,undefined" or "thread". Every target of the build is instrumented, the JUCE
# modules included, since a fault in our code often shows first inside the framework.
# scripts/sanitize configures the two build folders, each with clang, and runs them with
# the options and suppressions in tests/sanitizers.
#
# The AddressSanitizer build is also where the libFuzzer targets belong (AMBREL_BUILD_FUZZERS):
# everything is compiled with libFuzzer's coverage hooks (fuzzer-no-link), and a fuzz target
# only has to add -fsanitize=fuzzer to its own link, so CI builds one folder for both.

set (AMBREL_SANITIZE "" CACHE STRING "Sanitizers for every target, as -fsanitize= takes them (address,undefined or thread); empty for none")

if (AMBREL_SANITIZE STREQUAL "")
    return()
endif()

if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message (FATAL_ERROR "AMBREL_SANITIZE needs clang (configure with CC=clang CXX=clang++): "
                         "the fuzz targets that share the AddressSanitizer build need libFuzzer, which gcc lacks")
endif()

# Line tables are all a sanitizer report needs from the debug information; full debug
# information of the JUCE modules makes every object several times larger and the links slow.
set (ambrel_sanitize_flags "-fsanitize=${AMBREL_SANITIZE}" -fno-omit-frame-pointer -gline-tables-only)

if (AMBREL_BUILD_FUZZERS AND AMBREL_SANITIZE MATCHES "address")
    list (APPEND ambrel_sanitize_flags -fsanitize=fuzzer-no-link)
endif()

# Undefined behaviour is reported and, with UBSAN_OPTIONS=halt_on_error=1, ends the program;
# it stays recoverable at compile time because an unrecoverable check ignores suppressions.
add_compile_options (${ambrel_sanitize_flags})
add_link_options ("-fsanitize=${AMBREL_SANITIZE}")

# LLVM's linker links the instrumented plug-ins in seconds where GNU ld takes minutes.
find_program (AMBREL_LLD ld.lld)
if (AMBREL_LLD)
    add_link_options (-fuse-ld=lld)
endif()

# Lets the tests pick the allocation counting that composes with the sanitizer's allocator.
set (AMBREL_SANITIZED ON)
