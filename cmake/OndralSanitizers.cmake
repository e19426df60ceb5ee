# The sanitizer build: every target of the project (libraries, tests, the
# application) compiled and linked with AddressSanitizer (LeakSanitizer
# included) and UndefinedBehaviorSanitizer. An undefined-behaviour finding
# aborts like an address error does, so a test that hits one fails even when
# nobody reads its output. scripts/sanitize.sh configures, builds and runs it.
#
# With ONDRAL_BUILD_FUZZERS (clang only) the same build also builds the fuzz
# targets of fuzz/, and the libraries carry the coverage instrumentation
# libFuzzer needs: one build serves the sanitized suite and the fuzzers.

option(ONDRAL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ONDRAL_BUILD_FUZZERS "Build the libFuzzer targets of fuzz/ (clang; implies ONDRAL_SANITIZE)" OFF)

if(ONDRAL_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang's libFuzzer: configure with CXX=clang++ (scripts/sanitize.sh does)")
  endif()
  set(ONDRAL_SANITIZE ON)
endif()

if(ONDRAL_SANITIZE)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${sanitizers})
  add_link_options(${sanitizers})
endif()

# What ondral_add_library and the fuzz targets add to their compile options.
# The fuzzers need coverage feedback from every library they call into, and
# run each of them many thousand times a second, which -O1 makes several
# times faster. The tests keep the options they are configured with.
set(ONDRAL_FUZZED_CODE_OPTIONS "")
if(ONDRAL_BUILD_FUZZERS)
  set(ONDRAL_FUZZED_CODE_OPTIONS -O1 -fsanitize=fuzzer-no-link)
endif()
