# The installed program and its Debian package (scripts/package, or cpack -G
# DEB in the build tree): the executable in bin/, the shared data under
# share/lanxu (copied to each user's own data folder on the first start), the
# desktop entry, the icon and the AppStream description.
include(GNUInstallDirs)

set(LANXU_RELEASE_DATE "2026-12-13" CACHE STRING "date of this version's release (AppStream)")
set(LANXU_SHARE_DIR "${CMAKE_INSTALL_DATADIR}/lanxu")
set(LANXU_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)

# The program's mark, drawn by the program's own painting code.
add_executable(lanxu_mkicon ${CMAKE_SOURCE_DIR}/src/tools/mkicon.cpp)
target_link_libraries(lanxu_mkicon PRIVATE lanxu_core)
set_target_properties(lanxu_mkicon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_command(
  OUTPUT ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.svg ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.png
  COMMAND lanxu_mkicon ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.svg ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.png 256
  DEPENDS lanxu_mkicon
  COMMENT "Drawing the desktop icon")
add_custom_target(desktop_icon ALL DEPENDS ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.svg)
configure_file(${CMAKE_SOURCE_DIR}/resources/linux/lanxu.desktop.in
               ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/linux/lanxu.metainfo.xml.in
               ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.metainfo.xml @ONLY)

install(TARGETS lanxu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The shared data is built afresh: the stage's account sets are the
# developer's, possibly worked on, and never shipped.
install(CODE "
  set(share \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${LANXU_SHARE_DIR}\")
  file(REMOVE_RECURSE \"\${share}/data\")
  execute_process(
    COMMAND \"$<TARGET_FILE:lanxu_mkdata>\" --stage \"\${share}\"
            --resources \"${CMAKE_SOURCE_DIR}/resources/stage\"
            --set-password \"${LANXU_DEFAULT_SET_PASSWORD}\" --no-demo
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"building the shared data in \${share} failed\")
  endif()
")
install(FILES ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${LANXU_DESKTOP_DIR}/${LANXU_APP_ID}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# Debian's documentation: the machine-readable copyright, the changelog and
# the manual page, compressed as Debian wants them (gzip -9n: no name, no time).
string(TIMESTAMP LANXU_CHANGELOG_DATE "%a, %d %b %Y 12:00:00 +0800" UTC)
set(LANXU_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/resources/linux/copyright.in ${LANXU_DOC_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/linux/changelog.Debian.in ${LANXU_DOC_DIR}/changelog.Debian @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/linux/lanxu.1.in ${LANXU_DOC_DIR}/lanxu.1 @ONLY)
find_program(LANXU_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${LANXU_DOC_DIR}/changelog.Debian.gz ${LANXU_DOC_DIR}/lanxu.1.gz
  COMMAND ${LANXU_GZIP} -9nf -k ${LANXU_DOC_DIR}/changelog.Debian ${LANXU_DOC_DIR}/lanxu.1
  DEPENDS ${LANXU_DOC_DIR}/changelog.Debian ${LANXU_DOC_DIR}/lanxu.1
  COMMENT "Compressing the changelog and the manual page")
add_custom_target(debian_docs ALL DEPENDS ${LANXU_DOC_DIR}/changelog.Debian.gz ${LANXU_DOC_DIR}/lanxu.1.gz)
install(FILES ${LANXU_DOC_DIR}/copyright ${LANXU_DOC_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lanxu
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${LANXU_DOC_DIR}/lanxu.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanxu)
set(CPACK_PACKAGE_VENDOR "岚序软件")
set(CPACK_PACKAGE_CONTACT "岚序软件 <${LANXU_SUPPORT_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "岚序进销存精简版 - bookkeeping of purchases, sales and stock")
set(CPACK_PACKAGE_DESCRIPTION "A desktop program for small shops and traders: purchase and sales
bills, stock-in and stock-out, stocktaking, collections, payments, income and
expense, posted into stock counts and receivable and payable balances, with
printed bills and reports. Chinese user interface.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY lanxu)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first Debian build of each version (its changelog is changelog.Debian).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LANXU_SUPPORT_URL}")
# Libraries come from dpkg-shlibdeps; these are loaded at run time, not linked:
# the SQLite driver, the window system plugins, the Chinese fonts, and Qt's
# Chinese translations (its file, print and page dialogs).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
include(CPack)
