# doodle_layer(NAME FOLDER dependencies...): one static library of the .cpp files in
# drawing/FOLDER; `dependencies` are the libraries its headers use.
function(doodle_layer name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/drawing/${folder}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/drawing/${folder})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# The raster canvas and the picture files: the drawing program's layers that the fuzz tree
# builds too.
function(doodle_picture_layers)
  doodle_layer(doodle_raster raster Qt6::Gui)
  # The wide outline's row reductions are plain loops the compiler turns into vector code only
  # at its full optimisation.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    set_source_files_properties(${CMAKE_SOURCE_DIR}/drawing/raster/WideOutline.cpp PROPERTIES COMPILE_OPTIONS -O3)
  endif()
  doodle_layer(doodle_files files doodle_raster Qt6::Gui JPEG::JPEG PNG::PNG)
endfunction()
