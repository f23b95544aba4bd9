# Shared build conventions: warnings, sanitizers, and helpers that keep each folder's
# CMakeLists.txt down to its own sources.

add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(MOVIEHOST_WERROR)
  add_compile_options(-Werror)
endif()
if(MOVIEHOST_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Where tests find the read-only conformance data that sits beside the project.
set(MOVIEHOST_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" CACHE PATH "The shared/ folder beside the project")

# moviehost_add_test(NAME name SOURCES ... [LIBS ...] [ENVIRONMENT VAR=VALUE ...] [NO_OFFSCREEN])
# A GoogleTest executable whose cases CTest discovers when it runs (not at build time).
# Unless NO_OFFSCREEN is given, Qt runs on its offscreen platform: no display needed.
function(moviehost_add_test)
  cmake_parse_arguments(T "NO_OFFSCREEN" "NAME" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    MOVIEHOST_SHARED_DIR="${MOVIEHOST_SHARED_DIR}"
    MOVIEHOST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MOVIEHOST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  set(env ${T_ENVIRONMENT})
  if(NOT T_NO_OFFSCREEN)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  endif()
  # The environment comes through a launcher, which CTest uses both to list the cases and to run
  # them: a list-valued ENVIRONMENT property would be split apart by the discovery script.
  if(env)
    set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${env})
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# moviehost_add_benchmark(NAME name SOURCES ... [LIBS ...]): a Google Benchmark program in bin/bench/.
function(moviehost_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark benchmark::benchmark_main ${B_LIBS})
  target_compile_definitions(${B_NAME} PRIVATE
    MOVIEHOST_SHARED_DIR="${MOVIEHOST_SHARED_DIR}"
    MOVIEHOST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MOVIEHOST_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()

# moviehost_add_fuzzer(NAME name SOURCES ... [LIBS ...]): a libFuzzer target (clang only).
function(moviehost_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzz)
endfunction()

if(MOVIEHOST_FUZZ)
  # Instrument every library the fuzz targets link, so libFuzzer sees their coverage.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
