# `cpack` in a build folder makes one Debian package of both programs and both tools, with
# their desktop entries, MIME types, icons and the check utility's autostart entry. Its
# dependencies come from the shared libraries the programs link (dpkg-shlibdeps).
#
#   cmake --preset release && cmake --build --preset release
#   cpack --config build/release/CPackConfig.cmake -B build/package
include(GNUInstallDirs)

set(VALMOR_PACKAGE_MAINTAINER "Valmor desktop tools <desktop-tools@valmor.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(valmor_package_data ${PROJECT_SOURCE_DIR}/cmake/packaging)
set(valmor_package_doc ${CMAKE_INSTALL_DATADIR}/doc/valmor)

# Debian wants the copyright file and, for a package without a Debian revision, a changelog
# compressed at the highest level without a time stamp.
configure_file(${valmor_package_data}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog
    @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
    COMMENT "Compressing the package's changelog"
    VERBATIM)
add_custom_target(valmor_package_changelog ALL
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${valmor_package_data}/copyright DESTINATION ${valmor_package_doc})
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${valmor_package_doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valmor)
set(CPACK_PACKAGE_VENDOR Valmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VALMOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Snapview report previewer and CheckAdjustrack claims notifier")
# The synopsis comes from the summary; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Snapview shows and prints report snapshots (.VFP files and .VPZ packages).
CheckAdjustrack sits in the notification area and announces the adjuster's
pending claims on the Adjustrack assignment service. snaptool and atcheck
do the same work from the command line.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows are laid out in the Windows faces; reports use the metric-compatible ones.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${valmor_package_data}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Installed with DESTDIR under the prefix /usr, so that the autostart entry lands in /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
include(CPack)
