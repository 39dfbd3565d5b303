# `make package`: a Debian package of everything `make install` puts down,
# under /usr, with stripped programs and dependencies from dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the TAVO developers")
set(CPACK_PACKAGE_CONTACT "the TAVO developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programming tool for the RQ-540 portable radio")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Reads the RQ-540's memory image over a serial cloning lead, edits its
hardware parameters and six channels full screen in a terminal, saves
and loads data files, writes the image back and prints a report.
rq540 does the same from the command line, and radio-sim plays the radio
on a pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# bash-completion loads the rq540 completion when rq540 is first completed
# (the completion itself needs none of its helpers); tavo-print hands reports
# to CUPS's lp.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, cups-client")
include(CPack)
