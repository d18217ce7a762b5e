# The Debian package, made by "cpack -G DEB" in a build configured with the "package"
# preset (scripts/package does both).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vuestrel-divo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vuestrel-Divo developers")
set(CPACK_PACKAGE_CONTACT "The Vuestrel-Divo developers <vuestrel-divo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "webcam pictures with captions, saved and uploaded")
set(CPACK_PACKAGE_DESCRIPTION
    "Vuestrel-Divo shows the live picture of your webcam and, on demand or on a
repeating countdown, captures a frame, writes the date, the time and a title
on it, saves it as a JPEG, rewrites a small self-reloading web page that
shows it, and uploads the picture to your web site over FTP, FTPS or SFTP.

The package holds the window (vuestrellite), the headless command
vuestrel-capture with a systemd user service that runs it from login to
logout, and vuestrel-timelapse, which makes a video of the archived
pictures.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.com/free/vuestrellite.htm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the executables and the upload module link are found by dpkg-shlibdeps,
# also those of the module in its private folder (searched relative to the staging root).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/lib/vuestrel-divo)
# Libraries opened only at run time, which dpkg-shlibdeps cannot see: QtKeychain opens
# libsecret (without it the passwords are never kept), and the first real camera opens
# libv4l2 (without it the camera's own formats are not converted). The window reaches the
# Wayland objects through Qt's platform interface, which holds only within one Qt release.
# The window's layout is drawn for Liberation Sans: with another font its labels are cut.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsecret-1-0, libv4l-0, qt6-base-abi (= ${Qt6_VERSION}), fonts-liberation2")
# Without Qt's Wayland plugin the window runs through Xwayland on a Wayland desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, qt6-wayland")
# Browse and E-mail open their links with xdg-open, Qt's first choice for the desktop's program.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
# CPack gives a package with a shared object anywhere under /usr/lib a postinst and a postrm
# that run ldconfig; the upload module's folder is private, never searched by ld.so.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/WithoutLdconfig.cmake)

include(CPack)
