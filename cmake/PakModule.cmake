# How the modules are built: every module folder is one entry file plus its units, a static
# library that the module, its tests and its benchmarks link alike, so each unit is compiled
# once with the module's own options.

# The options every module unit is built with: the kernels are plain loops written for the
# compiler's vectoriser, which needs its full optimisation; hidden symbols, since a module
# exports pakFunction alone.
function(pak_module_target target)
  target_compile_options(${target} PRIVATE -O3)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The instruction sets a kernel file is compiled for (cpu_dispatch.h's InstructionSet), and
# the compiler option of each.
set(PAK_KERNEL_BUILDS BASELINE AVX2)
set(PAK_KERNEL_OPTIONS_BASELINE "")
set(PAK_KERNEL_OPTIONS_AVX2 -mavx2)

# pak_add_module(NAME ENTRY file UNITS files... [DISPATCHED files...] [OPTIONS flags...]):
# NAME.so exporting only pakFunction, built from ENTRY and the static library NAME_units of
# UNITS and of the kernel files DISPATCHED, each compiled once per instruction set; OPTIONS are
# the module's own compile options, on top of pak_module_target's, for all of them.
function(pak_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ENTRY" "UNITS;DISPATCHED;OPTIONS")
  add_library(${name}_units STATIC ${arg_UNITS})
  pak_module_target(${name}_units)
  target_compile_options(${name}_units PUBLIC ${arg_OPTIONS})
  target_include_directories(${name}_units PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_units PUBLIC pak_module_common)
  if(arg_DISPATCHED)
    set_property(GLOBAL APPEND PROPERTY PAK_DISPATCHED_MODULES ${name})
    foreach(build ${PAK_KERNEL_BUILDS})
      string(TOLOWER ${build} suffix)
      add_library(${name}_kernels_${suffix} OBJECT ${arg_DISPATCHED})
      pak_module_target(${name}_kernels_${suffix})
      target_compile_options(${name}_kernels_${suffix} PRIVATE ${arg_OPTIONS} ${PAK_KERNEL_OPTIONS_${build}})
      target_compile_definitions(${name}_kernels_${suffix} PRIVATE PAK_KERNEL_BUILD=${build})
      target_include_directories(${name}_kernels_${suffix} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
      target_link_libraries(${name}_kernels_${suffix} PRIVATE pak_module_common)
      target_sources(${name}_units PRIVATE $<TARGET_OBJECTS:${name}_kernels_${suffix}>)
    endforeach()
  endif()

  add_library(${name} MODULE ${arg_ENTRY})
  pak_module_target(${name})
  target_link_libraries(${name} PRIVATE ${name}_units ql pak)
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PAK_MODULE_DIR})
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/module-exports.map -Wl,--no-undefined)
  set_property(GLOBAL APPEND PROPERTY PAK_MODULES ${name})
endfunction()

# The folder of each module, in the order they are built; a missing one is an error, never a
# smaller build that still passes.
function(pak_add_modules)
  add_subdirectory(${CMAKE_SOURCE_DIR}/modules/common ${CMAKE_BINARY_DIR}/modules-build/common)
  foreach(module ${PAK_MODULE_NAMES})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/modules/${module}/CMakeLists.txt)
      message(FATAL_ERROR "Module folder modules/${module} is missing.")
    endif()
    add_subdirectory(${CMAKE_SOURCE_DIR}/modules/${module} ${CMAKE_BINARY_DIR}/modules-build/${module})
  endforeach()
  # `cmake --build … --target pak_modules` builds all of them, as the wheel's build does.
  add_custom_target(pak_modules DEPENDS ${PAK_MODULE_NAMES})
endfunction()

# pak_add_test(NAME src...): a GoogleTest program run by ctest, with the helper API, strict
# mode on, and the module folder at hand.
function(pak_add_test name)
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/modules/host ${CMAKE_SOURCE_DIR}/modules/common
    ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE pak_test_main pak ql GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

