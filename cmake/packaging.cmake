# Installation, as the Debian package (debian/) and `cmake --install` lay it out. One
# block per component: each installs its own programs, its configuration files under
# /etc (conffiles of the package), its state directories and its systemd units. Manual
# pages, the copyright and the changelog are installed by the package's tools.
include(GNUInstallDirs)

set(SUITE_PACKAGE brevix)
# Every unit in one place, where systemd looks for those of packages.
set(SUITE_SYSTEMD_UNIT_DIR lib/systemd/system)

# Creates state directories the package owns but never fills: dpkg leaves their
# contents alone over upgrades and removal; a purge removes them.
function(suite_install_state_dir)
  foreach(directory ${ARGN})
    install(DIRECTORY DESTINATION ${directory})
  endforeach()
endfunction()

# lib/brevix/NAME: a link brevix to the program and a link BREVIX.CFG to config, so that
# brevix started by that path finds config beside it.
function(suite_install_brevix_links name config)
  set(links ${CMAKE_BINARY_DIR}/package-links/${name})
  file(MAKE_DIRECTORY ${links})
  file(CREATE_LINK ../../../bin/brevix ${links}/brevix SYMBOLIC)
  file(CREATE_LINK ${config} ${links}/BREVIX.CFG SYMBOLIC)
  install(FILES ${links}/brevix ${links}/BREVIX.CFG DESTINATION lib/${SUITE_PACKAGE}/${name})
endfunction()

# --- The programs the sysop runs.
foreach(program brevix korvel tavold samapi pgrun fbbsync)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# --- The lookup server under the Linux BBS. brevix looks for BREVIX.CFG beside the
# path it was started by: the PG entry starts it as /usr/lib/brevix/pg/brevix, where
# both names are links. The PG entry itself, a program, lives beside that directory;
# brevix-setup-fbb links it into the BBS's pg directory.
suite_install_brevix_links(pg /etc/${SUITE_PACKAGE}/BREVIX.CFG)
install(TARGETS brevix-pg RUNTIME DESTINATION lib/${SUITE_PACKAGE})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/tools/setup-fbb/brevix-setup-fbb DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/messages/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${SUITE_PACKAGE}/messages)
install(FILES ${PROJECT_SOURCE_DIR}/tools/pg-entry/etc/BREVIX.CFG ${PROJECT_SOURCE_DIR}/tools/pg-entry/etc/pg-entry.conf
        DESTINATION /etc/${SUITE_PACKAGE})
suite_install_state_dir(/var/lib/${SUITE_PACKAGE}/sam /var/lib/${SUITE_PACKAGE}/state /var/lib/${SUITE_PACKAGE}/bbs)

# --- The callbook registry: state that samapi load and unload rewrite, never a conffile.
suite_install_state_dir(/var/lib/samapi)

# --- samapi refresh: its settings, and the daily timer with its service (the package
# adds a cron line for systems without systemd). The service names samapi where it is
# installed; downloads are kept in the cache between runs.
set(SUITE_REFRESH_FILES ${PROJECT_SOURCE_DIR}/samapi/refresh)
configure_file(${SUITE_REFRESH_FILES}/systemd/brevix-refresh.service.in ${CMAKE_BINARY_DIR}/refresh/brevix-refresh.service
               @ONLY)
install(FILES ${SUITE_REFRESH_FILES}/etc/refresh.conf DESTINATION /etc/${SUITE_PACKAGE})
install(FILES ${CMAKE_BINARY_DIR}/refresh/brevix-refresh.service ${SUITE_REFRESH_FILES}/systemd/brevix-refresh.timer
        DESTINATION ${SUITE_SYSTEMD_UNIT_DIR})
suite_install_state_dir(/var/cache/${SUITE_PACKAGE})

# --- brevix-session, the callbook service for packet node software: the program, its
# settings and its BREVIX.CFG (conffiles), the pair of links through which brevix finds
# that BREVIX.CFG, the session's state directory, the inetd line and the systemd
# socket units (bound to 127.0.0.1, not enabled until the sysop says so).
if(TARGET brevix-session)
  set(SESSION_ETC ${PROJECT_SOURCE_DIR}/tools/session/etc)
  install(TARGETS brevix-session RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${SESSION_ETC}/session.conf DESTINATION /etc/${SUITE_PACKAGE})
  install(FILES ${SESSION_ETC}/BREVIX.CFG DESTINATION /etc/${SUITE_PACKAGE}/session)
  suite_install_brevix_links(session /etc/${SUITE_PACKAGE}/session/BREVIX.CFG)
  suite_install_state_dir(/var/lib/${SUITE_PACKAGE}/session/state)
  install(FILES ${SESSION_ETC}/brevix-session.socket ${SESSION_ETC}/brevix-session@.service
          DESTINATION ${SUITE_SYSTEMD_UNIT_DIR})
  install(FILES ${SESSION_ETC}/brevix-session.inetd DESTINATION ${CMAKE_INSTALL_DATADIR}/${SUITE_PACKAGE}/session)
endif()

# --- brevix-lookupd, the callbook for loggers, DX clusters and node software: the
# program, its settings (a conffile), its socket and service units and those of its
# line service (bound to 127.0.0.1, not enabled until the sysop says so), and the inetd
# line. Its init script comes from debian/ (dh_installinit).
if(TARGET brevix-lookupd)
  set(LOOKUPD_ETC ${PROJECT_SOURCE_DIR}/lookupd/etc)
  install(TARGETS brevix-lookupd RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${LOOKUPD_ETC}/lookupd.conf DESTINATION /etc/${SUITE_PACKAGE})
  install(FILES ${LOOKUPD_ETC}/brevix-lookupd.socket ${LOOKUPD_ETC}/brevix-lookupd.service
                ${LOOKUPD_ETC}/brevix-lookupd-line.socket
                ${LOOKUPD_ETC}/brevix-lookupd-line@.service DESTINATION ${SUITE_SYSTEMD_UNIT_DIR})
  install(FILES ${LOOKUPD_ETC}/brevix-lookupd.inetd DESTINATION ${CMAKE_INSTALL_DATADIR}/${SUITE_PACKAGE}/lookupd)
endif()

# --- The guides, where the units and the manual pages point.
install(FILES ${PROJECT_SOURCE_DIR}/docs/install.md ${PROJECT_SOURCE_DIR}/docs/raspberry-pi.md
              ${PROJECT_SOURCE_DIR}/docs/callbook-data.md ${PROJECT_SOURCE_DIR}/docs/nodes.md
              ${PROJECT_SOURCE_DIR}/docs/loggers.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SUITE_PACKAGE})

