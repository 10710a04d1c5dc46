# Installation (GNU layout) and the Debian package.
#
#   cmake --install build --prefix /usr       # or: DESTDIR=/some/root cmake --install ...
#   cmake --build build --target package      # orlavo_<version>_<arch>.deb
include(GNUInstallDirs)

set(ORLAVO_APP_ID org.orlavo.Orlavo)
set(ORLAVO_RELEASE_DATE 2026-12-15)
# The project has no public home yet: a placeholder address for the picture
# that docs/orlavo-window.png shows.
set(ORLAVO_SCREENSHOT_URL https://orlavo.example.org/screenshots/orlavo-window.png)
set(ORLAVO_ICON_SIZES 16 32 48 64 128 256)

install(TARGETS orlavo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_CURRENT_LIST_DIR}/${ORLAVO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${CMAKE_CURRENT_LIST_DIR}/${ORLAVO_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${ORLAVO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${ORLAVO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon theme's PNGs are made from the program's own pixel art at build time.
add_executable(orlavo_render_icons ${CMAKE_CURRENT_LIST_DIR}/render_icons.cpp)
target_link_libraries(orlavo_render_icons PRIVATE orlavo_lib)

set(icon_folder ${PROJECT_BINARY_DIR}/packaging/icons)
set(icon_files)
foreach(size IN LISTS ORLAVO_ICON_SIZES)
  list(APPEND icon_files ${icon_folder}/${size}x${size}/apps/${ORLAVO_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND orlavo_render_icons ${icon_folder} ${ORLAVO_APP_ID} ${ORLAVO_ICON_SIZES}
  DEPENDS orlavo_render_icons
  COMMENT "Rendering the application icon for the icon theme"
  VERBATIM)
add_custom_target(orlavo_icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${icon_folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# The manual page and the change log, compressed as Debian keeps them (no file
# name or time inside), and the licence in Debian's machine-readable form.
set(manual ${PROJECT_BINARY_DIR}/packaging/orlavo.1.gz)
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
foreach(source_and_output IN ITEMS "orlavo.1|${manual}" "changelog|${changelog}")
  string(REPLACE "|" ";" pair "${source_and_output}")
  list(GET pair 0 source)
  list(GET pair 1 output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_LIST_DIR}/${source} ${output}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endforeach()
add_custom_target(orlavo_docs ALL DEPENDS ${manual} ${changelog})
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orlavo)

# The Debian package. Library dependencies are computed from the executable by
# dpkg-shlibdeps; the fonts the window draws with are invisible to it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orlavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orlavo developers")
set(CPACK_PACKAGE_CONTACT "Orlavo developers <maintainers@orlavo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small JPEG picture viewer with folder browsing and slideshow")
set(CPACK_PACKAGE_DESCRIPTION
    "Orlavo shows one JPEG picture at a time, unscaled, in a single window.
The JPEG files of the picture's folder become a list to step through with
the previous and next buttons, with a counter of the position, and a
slideshow steps through the list with a delay of 1 to 300 seconds.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

list(JOIN ORLAVO_ICON_SIZES " " icon_size_words)
add_test(NAME packaging/test_install
         COMMAND ${PROJECT_SOURCE_DIR}/tests/packaging/test_install.sh
                 ${CMAKE_COMMAND} ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR}
                 ${PROJECT_VERSION} ${ORLAVO_APP_ID} "${icon_size_words}")
set_tests_properties(packaging/test_install PROPERTIES LABELS packaging TIMEOUT 600)
