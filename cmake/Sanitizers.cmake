if(VELMORA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VELMORA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VELMORA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown VELMORA_SANITIZE=${VELMORA_SANITIZE}")
endif()

# With fuzz targets in the tree, the project's own modules carry libFuzzer's coverage
# instrumentation (edge counters, comparison hooks), so the fuzzer steers by the code under test
# and not only by the harness. Executables without libFuzzer still link because every sanitizer
# runtime defines the hooks as no-ops; without a sanitizer they would not, so the modules then
# stay uninstrumented.
set(VELMORA_FUZZ_COVERAGE OFF)
if(VELMORA_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(VELMORA_SANITIZE STREQUAL "")
    message(WARNING "Fuzz targets without a sanitizer: libFuzzer sees the harnesses' coverage only")
  else()
    set(VELMORA_FUZZ_COVERAGE ON)
  endif()
endif()
