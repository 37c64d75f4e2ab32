# Installation and the Debian package: programs in /usr/bin, message files, examples
# and the BBS's PG entry under /usr/share/brevix, the commented configuration under
# /etc, and the PG directory /usr/lib/brevix/pg where brevix finds BREVIX.CFG.
include(GNUInstallDirs)

set(SUITE_PACKAGE brevix)
foreach(program brevix korvel tavold samapi pgrun fbbsync)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/messages/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${SUITE_PACKAGE}/messages)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${SUITE_PACKAGE}/examples
        USE_SOURCE_PERMISSIONS)
install(PROGRAMS $<TARGET_FILE:brevix-pg> DESTINATION ${CMAKE_INSTALL_DATADIR}/${SUITE_PACKAGE}/pg RENAME brevix)
install(FILES ${PROJECT_SOURCE_DIR}/docs/install.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SUITE_PACKAGE} OPTIONAL)

# Configuration: absolute destinations, kept by the package as conffiles.
install(FILES ${PROJECT_SOURCE_DIR}/tools/pg-entry/etc/BREVIX.CFG ${PROJECT_SOURCE_DIR}/tools/pg-entry/etc/pg-entry.conf
        DESTINATION /etc/${SUITE_PACKAGE})
install(FILES ${PROJECT_SOURCE_DIR}/tools/pg-entry/etc/samapi.conf DESTINATION /etc)

# brevix looks for BREVIX.CFG beside the path it was started by: the PG entry starts
# it as /usr/lib/brevix/pg/brevix, where both names are links.
set(SUITE_PG_LINKS ${CMAKE_BINARY_DIR}/package-links)
file(MAKE_DIRECTORY ${SUITE_PG_LINKS})
file(CREATE_LINK ${CMAKE_INSTALL_FULL_BINDIR}/brevix ${SUITE_PG_LINKS}/brevix SYMBOLIC)
file(CREATE_LINK /etc/${SUITE_PACKAGE}/BREVIX.CFG ${SUITE_PG_LINKS}/BREVIX.CFG SYMBOLIC)
install(FILES ${SUITE_PG_LINKS}/brevix ${SUITE_PG_LINKS}/BREVIX.CFG
        DESTINATION lib/${SUITE_PACKAGE}/pg)
install(DIRECTORY DESTINATION /var/lib/${SUITE_PACKAGE}/state)
install(DIRECTORY DESTINATION /var/lib/${SUITE_PACKAGE}/bbs)

# samapi refresh: its settings, the daily timer and its service, and the cron line for
# systems without systemd.
# The service and the cron line name samapi where it is installed.
set(SUITE_REFRESH_FILES ${PROJECT_SOURCE_DIR}/samapi/refresh)
configure_file(${SUITE_REFRESH_FILES}/systemd/brevix-refresh.service.in ${CMAKE_BINARY_DIR}/refresh/brevix-refresh.service
               @ONLY)
configure_file(${SUITE_REFRESH_FILES}/etc/cron.d-brevix.in ${CMAKE_BINARY_DIR}/refresh/cron.d-brevix @ONLY)
install(FILES ${SUITE_REFRESH_FILES}/etc/refresh.conf DESTINATION /etc/${SUITE_PACKAGE})
install(FILES ${CMAKE_BINARY_DIR}/refresh/cron.d-brevix DESTINATION /etc/cron.d RENAME ${SUITE_PACKAGE})
install(FILES ${CMAKE_BINARY_DIR}/refresh/brevix-refresh.service ${SUITE_REFRESH_FILES}/systemd/brevix-refresh.timer
        DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/docs/callbook-data.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SUITE_PACKAGE})
install(DIRECTORY DESTINATION /var/cache/${SUITE_PACKAGE})
set(SUITE_REFRESH_CONFFILES "/etc/${SUITE_PACKAGE}/refresh.conf\n/etc/cron.d/${SUITE_PACKAGE}\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE})
set(CPACK_PACKAGE_VERSION 0.2.0)
set(CPACK_PACKAGE_CONTACT "BBS sysop <root@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Callbook lookup service for packet-radio BBSs")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS fbb)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
file(WRITE ${CMAKE_BINARY_DIR}/package-control/conffiles
     "/etc/${SUITE_PACKAGE}/BREVIX.CFG\n/etc/${SUITE_PACKAGE}/pg-entry.conf\n/etc/samapi.conf\n")
file(APPEND ${CMAKE_BINARY_DIR}/package-control/conffiles "${SUITE_REFRESH_CONFFILES}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package-control/conffiles)

# brevix-session, the callbook service for packet node software: the program, its
# settings and its BREVIX.CFG (conffiles), the pair of links through which brevix finds
# that BREVIX.CFG, the session's state directory, the inetd line and the systemd
# socket units (bound to 127.0.0.1, not enabled until the sysop says so).
if(TARGET brevix-session)
  set(SESSION_ETC ${PROJECT_SOURCE_DIR}/tools/session/etc)
  install(TARGETS brevix-session RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${SESSION_ETC}/session.conf DESTINATION /etc/${SUITE_PACKAGE})
  install(FILES ${SESSION_ETC}/BREVIX.CFG DESTINATION /etc/${SUITE_PACKAGE}/session)
  set(SESSION_LINKS ${CMAKE_BINARY_DIR}/package-links/session)
  file(MAKE_DIRECTORY ${SESSION_LINKS})
  file(CREATE_LINK ${CMAKE_INSTALL_FULL_BINDIR}/brevix ${SESSION_LINKS}/brevix SYMBOLIC)
  file(CREATE_LINK /etc/${SUITE_PACKAGE}/session/BREVIX.CFG ${SESSION_LINKS}/BREVIX.CFG SYMBOLIC)
  install(FILES ${SESSION_LINKS}/brevix ${SESSION_LINKS}/BREVIX.CFG DESTINATION lib/${SUITE_PACKAGE}/session)
  install(DIRECTORY DESTINATION /var/lib/${SUITE_PACKAGE}/session/state)
  install(FILES ${SESSION_ETC}/brevix-session.socket ${SESSION_ETC}/brevix-session@.service
          DESTINATION /lib/systemd/system)
  install(FILES ${SESSION_ETC}/brevix-session.inetd DESTINATION ${CMAKE_INSTALL_DATADIR}/${SUITE_PACKAGE}/session)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/nodes.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SUITE_PACKAGE})
  file(APPEND ${CMAKE_BINARY_DIR}/package-control/conffiles
       "/etc/${SUITE_PACKAGE}/session.conf\n/etc/${SUITE_PACKAGE}/session/BREVIX.CFG\n")
endif()
include(CPack)
