# cpack -G DEB (make deb): doodlebox_VERSION_ARCH.deb, installed under /usr, its Depends computed
# from the binaries by dpkg-shlibdeps.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/doodlebox)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${doc_dir} COMPONENT program)
# Debian keeps the changelog compressed at full strength and without a time stamp.
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/debian/changelog)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${doc_dir} COMPONENT program)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides RENAME doodlebox
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT program)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME doodlebox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Doodlebox developers")
set(CPACK_PACKAGE_CONTACT "The Doodlebox developers <developers@doodlebox.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "raster drawing program and image-processing modules")
set(CPACK_PACKAGE_DESCRIPTION "Doodlebox is a single-window raster drawing program: lines,
rectangles, ellipses, rounded rectangles and free-hand strokes, selection,
clipboard, undo, printing, and JPEG, BMP and PNG files. The package also
holds six image-processing modules (morphology, reconstruction, blending,
resampling, error diffusion, column resize) with the host runtime they are
called through, and the kit for writing modules of one's own.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL program runtime development)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private runtime in /usr/lib/doodlebox is searched through the binaries' own RUNPATH.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/runtime)
include(CPack)
