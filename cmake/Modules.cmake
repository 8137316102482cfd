# One static library per module folder; sources are picked up from the folder so adding a file
# needs no edit here.
set(VELMORA_EMPTY_SOURCE "${CMAKE_BINARY_DIR}/velmora_empty.cpp")
if(NOT EXISTS "${VELMORA_EMPTY_SOURCE}")
  file(WRITE "${VELMORA_EMPTY_SOURCE}" "// Keeps a module library valid before it has sources.\n")
endif()

# velmora_module(<target> <folder> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# PRIVATE_DEPS are libraries only the module's sources use (no header of the module includes
# them): whoever links the module links them too, but does not build against them.
function(velmora_module target folder)
  cmake_parse_arguments(M "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  add_library(${target} STATIC ${sources} "${VELMORA_EMPTY_SOURCE}")
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS} velmora_warnings)
  if(VELMORA_FUZZ_COVERAGE)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# velmora_test(<target> <folder> [DEPS <targets...>])
function(velmora_test target folder)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  # main() comes from velmora_test_support: one process per test, also when run directly.
  target_link_libraries(${target} PRIVATE velmora_test_support ${M_DEPS} GTest::gmock GTest::gtest
                        velmora_warnings)
  # GoogleTest and GoogleMock headers dominate test compile times; parse them once per executable.
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <memory> <string> <vector>)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120
                       ENVIRONMENT "VELMORA_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
