# Installation and the Debian package. One block per component: each installs its own
# files, names its configuration files with suite_install_conffile() so that dpkg keeps a
# sysop's edits over upgrades, and its state directories with suite_install_state_dir();
# the package's control files come last, from what the blocks declared.
include(GNUInstallDirs)

set(SUITE_PACKAGE brevix)
set(SUITE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Installs files into an absolute directory under /etc and lists them as conffiles.
function(suite_install_conffile destination)
  install(FILES ${ARGN} DESTINATION ${destination})
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME)
    set_property(GLOBAL APPEND PROPERTY SUITE_CONFFILES ${destination}/${name})
  endforeach()
endfunction()

# Creates state directories the package owns but never fills: dpkg leaves their
# contents alone over upgrades and removal; a purge removes them.
function(suite_install_state_dir)
  foreach(directory ${ARGN})
    install(DIRECTORY DESTINATION ${directory})
  endforeach()
endfunction()

# The package installs under /usr whatever prefix the build was configured with (by
# default /usr/local, for `cmake --install`): files that name an installed path are
# configured with the package's.
set(SUITE_PACKAGE_PREFIX /usr)
function(suite_configure_for_package input output)
  set(CMAKE_INSTALL_FULL_BINDIR ${SUITE_PACKAGE_PREFIX}/${CMAKE_INSTALL_BINDIR})
  set(CMAKE_INSTALL_FULL_DATADIR ${SUITE_PACKAGE_PREFIX}/${CMAKE_INSTALL_DATADIR})
  configure_file(${input} ${output} @ONLY)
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

# Compresses input into output when it changes, as manual pages and the changelog are
# shipped; -n keeps the name and time out, so that the package is the same each build.
function(suite_gzip input output)
  get_filename_component(directory ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
                     COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${input} ${output}
                     DEPENDS ${input} VERBATIM)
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
suite_install_conffile(/etc/${SUITE_PACKAGE} ${PROJECT_SOURCE_DIR}/tools/pg-entry/etc/BREVIX.CFG
                       ${PROJECT_SOURCE_DIR}/tools/pg-entry/etc/pg-entry.conf)
suite_install_state_dir(/var/lib/${SUITE_PACKAGE}/sam /var/lib/${SUITE_PACKAGE}/state /var/lib/${SUITE_PACKAGE}/bbs)

# --- The callbook registry: state that samapi load and unload rewrite, never a conffile.
suite_install_state_dir(/var/lib/samapi)

# --- samapi refresh: its settings, the daily timer and its service, and the cron line
# for systems without systemd. The service and the cron line name samapi where it is
# installed; downloads are kept in the cache between runs.
set(SUITE_REFRESH_FILES ${PROJECT_SOURCE_DIR}/samapi/refresh)
suite_configure_for_package(${SUITE_REFRESH_FILES}/systemd/brevix-refresh.service.in
                            ${CMAKE_BINARY_DIR}/refresh/brevix-refresh.service)
suite_configure_for_package(${SUITE_REFRESH_FILES}/etc/cron.d-brevix.in ${CMAKE_BINARY_DIR}/refresh/cron.d/${SUITE_PACKAGE})
suite_install_conffile(/etc/${SUITE_PACKAGE} ${SUITE_REFRESH_FILES}/etc/refresh.conf)
suite_install_conffile(/etc/cron.d ${CMAKE_BINARY_DIR}/refresh/cron.d/${SUITE_PACKAGE})
install(FILES ${CMAKE_BINARY_DIR}/refresh/brevix-refresh.service ${SUITE_REFRESH_FILES}/systemd/brevix-refresh.timer
        DESTINATION lib/systemd/system)
suite_install_state_dir(/var/cache/${SUITE_PACKAGE})

# --- brevix-session, the callbook service for packet node software: the program, its
# settings and its BREVIX.CFG (conffiles), the pair of links through which brevix finds
# that BREVIX.CFG, the session's state directory, the inetd line and the systemd
# socket units (bound to 127.0.0.1, not enabled until the sysop says so).
if(TARGET brevix-session)
  set(SESSION_ETC ${PROJECT_SOURCE_DIR}/tools/session/etc)
  install(TARGETS brevix-session RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  suite_install_conffile(/etc/${SUITE_PACKAGE} ${SESSION_ETC}/session.conf)
  suite_install_conffile(/etc/${SUITE_PACKAGE}/session ${SESSION_ETC}/BREVIX.CFG)
  suite_install_brevix_links(session /etc/${SUITE_PACKAGE}/session/BREVIX.CFG)
  suite_install_state_dir(/var/lib/${SUITE_PACKAGE}/session/state)
  install(FILES ${SESSION_ETC}/brevix-session.socket ${SESSION_ETC}/brevix-session@.service
          DESTINATION /lib/systemd/system)
  install(FILES ${SESSION_ETC}/brevix-session.inetd DESTINATION ${CMAKE_INSTALL_DATADIR}/${SUITE_PACKAGE}/session)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/nodes.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SUITE_PACKAGE})
endif()

# --- Manual pages: every page in docs/man (NAME.SECTION) is compressed and installed in
# its section, so a new page needs nothing here.
file(GLOB SUITE_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.[1-8])
set(SUITE_COMPRESSED_MAN_PAGES)
foreach(page ${SUITE_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*\\.([1-8])$" "\\1" section ${name})
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  suite_gzip(${page} ${compressed})
  list(APPEND SUITE_COMPRESSED_MAN_PAGES ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${SUITE_COMPRESSED_MAN_PAGES})

# --- Documents: the guides, the copyright and the package's changelog.
set(SUITE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${SUITE_PACKAGE})
install(FILES ${PROJECT_SOURCE_DIR}/docs/install.md ${PROJECT_SOURCE_DIR}/docs/callbook-data.md
              ${SUITE_PACKAGING_DIR}/copyright
        DESTINATION ${SUITE_DOC_DIR})
set(SUITE_CHANGELOG ${CMAKE_BINARY_DIR}/package-doc/changelog.gz)
suite_gzip(${SUITE_PACKAGING_DIR}/changelog ${SUITE_CHANGELOG})
add_custom_target(package_changelog ALL DEPENDS ${SUITE_CHANGELOG})
install(FILES ${SUITE_CHANGELOG} DESTINATION ${SUITE_DOC_DIR})
install(FILES ${SUITE_PACKAGING_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${SUITE_PACKAGE})

# --- The Debian package.
# The version is the changelog's newest entry, so the two cannot disagree.
file(STRINGS ${SUITE_PACKAGING_DIR}/changelog SUITE_CHANGELOG_HEAD LIMIT_COUNT 1)
string(REGEX REPLACE "^[^(]*\\(([^)]*)\\).*$" "\\1" SUITE_PACKAGE_VERSION "${SUITE_CHANGELOG_HEAD}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${SUITE_PACKAGE_PREFIX})
set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE})
set(CPACK_PACKAGE_VERSION ${SUITE_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "Brevix maintainers <brevix@lists.example.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "callbook lookup service for packet-radio BBSs")
set(CPACK_PACKAGE_DESCRIPTION
    "A user connected to a packet-radio BBS looks up amateur radio stations by\n"
    "callsign, name or zip code and gets name and address, licence class, licence\n"
    "dates and home BBS. The callbook is built from the public FCC ULS and ISED\n"
    "licence files. The service runs as a PG program of the Linux BBS (package fbb).")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fbb)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

get_property(SUITE_CONFFILES GLOBAL PROPERTY SUITE_CONFFILES)
list(JOIN SUITE_CONFFILES "\n" SUITE_CONFFILES_TEXT)
file(WRITE ${CMAKE_BINARY_DIR}/package-control/conffiles "${SUITE_CONFFILES_TEXT}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/package-control/conffiles
    ${SUITE_PACKAGING_DIR}/postinst ${SUITE_PACKAGING_DIR}/prerm ${SUITE_PACKAGING_DIR}/postrm)
include(CPack)
