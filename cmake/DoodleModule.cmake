# doodle_add_module(NAME sources...): an extension module NAME.so that exports only pakFunction
# and takes its host functions from the installed runtime. Load it by path
# (pak::call("/path/NAME.so", ...)), or put it in a folder named in PAK_MODULE_PATH.
set(DOODLE_MODULE_EXPORTS "${CMAKE_CURRENT_LIST_DIR}/module-exports.map")

function(doodle_add_module name)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE Doodle::pak Doodle::ql)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_features(${name} PRIVATE cxx_std_20)
  target_link_options(${name} PRIVATE "-Wl,--version-script=${DOODLE_MODULE_EXPORTS}" -Wl,--no-undefined)
endfunction()
