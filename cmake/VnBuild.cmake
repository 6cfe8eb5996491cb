# Build conventions shared by every folder: warnings, sanitizers, one output folder
# of modules, module targets named as the installed product names them, and tests.

set(VN_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VN_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VN_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# Modules find libwinplat.so and each other beside themselves, as in an installed product.
set(CMAKE_BUILD_RPATH "$ORIGIN")
set(CMAKE_BUILD_WITH_INSTALL_RPATH OFF)
# Only symbols marked for export leave a shared object (see WINPLAT_API and the module exports).
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(VN_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()
if(VN_SANITIZE)
  add_compile_options(-fsanitize=${VN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VN_SANITIZE})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang links its sanitizer runtime statically into programs only; the shared
    # runtime lets the modules (linked with --no-undefined) and the programs share one.
    add_link_options(-shared-libsan)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE VN_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(VN_SANITIZER_RUNTIME_DIR ${VN_SANITIZER_RUNTIME} DIRECTORY)
    list(APPEND CMAKE_BUILD_RPATH ${VN_SANITIZER_RUNTIME_DIR})
  endif()
endif()
if(VN_FUZZ)
  # Coverage for libFuzzer in every object; only the fuzz targets link its driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

# vn_module_exports(<target> name...): the module exports exactly the functions named,
# through a version script of its own; everything else, template code of the standard
# library included, stays inside it.
function(vn_module_exports target)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  list(JOIN ARGN ";\n    " names)
  file(CONFIGURE OUTPUT ${script} CONTENT "{\n  global:\n    ${names};\n  local: *;\n};\n")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
endfunction()

# The entry points of a framework module, exported when vn_add_module is given no list.
set(VN_MODULE_ENTRY_POINTS GetFactory GetObjectCount DllEntryPoint)

# vn_add_module(<name> SOURCES ... [EXPORTS name...]): a loadable module that keeps its
# product file name ("<name>.dll"), exports only its entry points (the framework's unless
# EXPORTS names others), and binds its own symbols first so two modules never share a
# live-object count through interposition.
function(vn_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;EXPORTS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".dll" OUTPUT_NAME ${name})
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic -Wl,-z,now -Wl,--no-undefined)
  if(NOT ARG_EXPORTS)
    set(ARG_EXPORTS ${VN_MODULE_ENTRY_POINTS})
  endif()
  vn_module_exports(${name} ${ARG_EXPORTS})
endfunction()

# vn_add_test(<label> SOURCES ... LIBS ...): one GoogleTest binary per source folder,
# labelled with the folder's name so `ctest -L <label>` runs one subsystem.
function(vn_add_test label)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target test_${label})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  include(GoogleTest)
  gtest_discover_tests(${target} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()
