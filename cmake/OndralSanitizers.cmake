# The sanitizer build: every target of the project (libraries, tests, the
# application) compiled and linked with AddressSanitizer (LeakSanitizer
# included) and UndefinedBehaviorSanitizer. An undefined-behaviour finding
# aborts like an address error does, so a test that hits one fails even when
# nobody reads its output. scripts/sanitize.sh configures, builds and runs it.

option(ONDRAL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ONDRAL_SANITIZE)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${sanitizers})
  add_link_options(${sanitizers})
endif()
