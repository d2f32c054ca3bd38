# Installing, and the Debian package (cpack -G DEB in the build folder).
#
# The program folder (the programs beside their Docs/) is <prefix>/lib/kestrava,
# with both commands on the PATH as links in <prefix>/bin; kestrava-cli-map,
# which kestrava-cli runs for its map command, is only in the program
# folder. Its marker file Installed.txt makes the programs write into the
# user's XDG folders, also where the folder is writable (for root, or an
# install into ~/.local). The desktop entry, the AppStream metainfo, the
# icons of 48 to 256 pixels and the scalable one, and the manual pages go
# where the desktop and man look.
include(GNUInstallDirs)
set(install_program_dir lib/kestrava)
set(app_id org.kestrava.Kestrava)

install(TARGETS kestrava-cli kestrava-cli-map RUNTIME DESTINATION ${install_program_dir})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Docs DESTINATION ${install_program_dir})
install(FILES ${CMAKE_SOURCE_DIR}/resources/Installed.txt DESTINATION ${install_program_dir})
install(FILES ${CMAKE_SOURCE_DIR}/samples/sample.gpx DESTINATION ${install_program_dir}/Samples)
set(installed_commands kestrava-cli)
if(TARGET Kestrava)
  install(TARGETS Kestrava RUNTIME DESTINATION ${install_program_dir})
  list(APPEND installed_commands Kestrava)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${app_id}.png)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/kestrava.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${app_id}.svg)
endif()
foreach(command ${installed_commands})
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${install_program_dir}/${command}
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${command}\" SYMBOLIC)")
endforeach()

# Manual pages, compressed as Debian wants them (no name or time in the gzip
# header, so the package is the same from one build to the next).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages)
foreach(command ${installed_commands})
  set(page ${CMAKE_BINARY_DIR}/man/${command}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9n -c ${CMAKE_SOURCE_DIR}/resources/man/${command}.1 > ${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/man/${command}.1
    VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
add_custom_target(kestrava_man ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrava)
set(CPACK_PACKAGE_VENDOR "The Kestrava developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "geocaching companion: the caches of a GPX file by distance")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Load a GPX file of geocaches and see them listed by distance and compass point
from a centre you choose or from a GPS receiver; filter them, open a cache's
page, read its hint, write field notes, move travel bugs, and export the
listed caches to GPS receivers and desktop programs. kestrava-cli lists,
pages, reports and exports the same without a window.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Kestrava developers <developers@kestrava.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries' packages, as dpkg-shlibdeps finds them from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Pages open in the browser through xdg-open; the GPS through gpsd.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gpsd")
include(CPack)

# The package as a user meets it: built, unpacked read-only, run as an
# unprivileged user with a home folder of its own (scripts/check-package.sh).
# Making the package (compressing every program and file) takes about three
# minutes of a two-core machine alone, longer while other tests run.
# Not in the sanitizer and fuzz builds, whose programs are no package.
if(TARGET Kestrava AND NOT KESTRAVA_SANITIZE AND NOT KESTRAVA_FUZZ)
  add_test(NAME DebianPackage.RunsFromAReadOnlyTreeAsAUserAndWritesIntoItsXdgFolders
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(DebianPackage.RunsFromAReadOnlyTreeAsAUserAndWritesIntoItsXdgFolders
                       PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endif()
