# The sanitizer build (ZK_SANITIZE): everything compiled by clang with AddressSanitizer and
# UndefinedBehaviorSanitizer, undefined behaviour fatal. The libraries the fuzz target explores
# get libFuzzer's coverage as well (tests/fuzz), and only they: the rest would compile slower
# for coverage nobody reads.
# LLVM's linker links the instrumented programs in a fraction of the time the default one takes.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ZK_SANITIZE needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()

set(ZK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                       -fno-omit-frame-pointer)
add_compile_options(${ZK_SANITIZER_FLAGS})
add_link_options(${ZK_SANITIZER_FLAGS} -fuse-ld=lld)
# The build type Sanitize: light optimisation, line tables for the reports, NDEBUG like the
# other release types.
set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -gline-tables-only -DNDEBUG")

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
check_cxx_source_compiles([[
  #include <cstddef>
  #include <cstdint>
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }
]] ZK_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT ZK_HAVE_LIBFUZZER)
  message(FATAL_ERROR "clang cannot link with libFuzzer: install libclang-rt-dev (scripts/deps.sh)")
endif()

# What every sanitized program runs with: leaks reported at exit and undefined behaviour with
# its stack.
set(ZK_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
# For the programs the test command runs outside ctest (the installer that prepares the template).
string(REPLACE ";" "\n" ZK_SANITIZER_ENV_LINES "${ZK_SANITIZER_ENV}")
file(WRITE ${CMAKE_BINARY_DIR}/sanitizer.env "${ZK_SANITIZER_ENV_LINES}\n")
