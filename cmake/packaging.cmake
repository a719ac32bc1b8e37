# The Debian package (scripts/package.sh): what `cmake --install` puts in
# place, under /usr. Libraries the programs link come from dpkg-shlibdeps; the
# ones they open at run time, the embedded database engine, Qt's platform
# plugins and translations and the fonts are named here.
find_program(VELMAR_DPKG dpkg)
if(VELMAR_DPKG)
  execute_process(COMMAND ${VELMAR_DPKG} --print-architecture OUTPUT_VARIABLE VELMAR_DEB_ARCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  set(VELMAR_DEB_ARCH amd64)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmar developers")
set(CPACK_PACKAGE_CONTACT "The Velmar developers <velmar@velmar.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME velmar_${PROJECT_VERSION}_${VELMAR_DEB_ARCH}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VELMAR_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMAR_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libfbclient2, firebird3.0-server-core, libarchive13, libcurl4, libssl3, qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese horse race predictor")
# CPack puts the summary above it as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmar predicts Japanese horse races from the CNX race data of a race day.
It ranks the runners by rating and by predicted odds, turns both into the
R, O and QV indices, classifies the race, sets the marks and suggests
quinella, trio and trifecta tickets, and writes them out for betting
software. It shows the pace map and the gap horse map, prints race sheets
and keeps a history of its predictions to review them.
.
This package holds the desktop program velmar, the command-line tool
velmar-cli and a generated sample race day.")
include(CPack)
