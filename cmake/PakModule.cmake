# pak_add_module(NAME src...): an extension module NAME.so exporting only pakFunction.
function(pak_add_module name)
  add_library(${name} MODULE ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/modules/host ${CMAKE_SOURCE_DIR}/modules/common)
  target_link_libraries(${name} PRIVATE ql pak)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${PAK_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/module-exports.map -Wl,--no-undefined)
  set_property(GLOBAL APPEND PROPERTY PAK_MODULES ${name})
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

# pak_use_parallel(NAME): the module's kernels run pieces on several threads through
# modules/common/parallel_for.h. On oneTBB's pool; the thread-sanitizer tree uses plain threads,
# whose start and join the sanitizer sees.
find_package(TBB REQUIRED)
function(pak_use_parallel name)
  if(DOODLE_SANITIZE STREQUAL "thread")
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/modules/common/parallel_for_threads.cpp)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/modules/common/parallel_for.cpp)
    target_link_libraries(${name} PRIVATE TBB::tbb)
  endif()
endfunction()
