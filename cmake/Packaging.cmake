# The documentation that goes with the binaries, and `cpack` (or `cmake --build build
# --target package`): a Debian package of what `cmake --install` puts in place, its binaries
# stripped. scripts/package.sh makes it from a Release build of its own.

# The package's Maintainer field (and its changelog's signature): set at configure time with
# -DSOUNDALIKE_MAINTAINER="Name <address>", else taken from $DEBFULLNAME and $DEBEMAIL as
# Debian's tools do, else from git's user or the author of the checked-out commit.
set(SOUNDALIKE_MAINTAINER "" CACHE STRING "Maintainer of the Debian package: Name <address>")
if(NOT SOUNDALIKE_MAINTAINER)
  if(DEFINED ENV{DEBEMAIL} AND "$ENV{DEBEMAIL}" MATCHES "<")
    set(maintainer "$ENV{DEBEMAIL}")
  elseif(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} config user.name WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      execute_process(COMMAND ${GIT_EXECUTABLE} config user.email WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE mail OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(name AND mail)
        set(maintainer "${name} <${mail}>")
      else()
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 "--format=%an <%ae>"
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE maintainer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      endif()
    endif()
  endif()
  if(maintainer)
    set(SOUNDALIKE_MAINTAINER "${maintainer}" CACHE STRING
        "Maintainer of the Debian package: Name <address>" FORCE)
  endif()
endif()

# Installs a command into the games folder. A stripped install (CPack's) also drops the
# compilers' notes, as Debian's own strip does.
function(sa_install_command target)
  install(TARGETS ${target} RUNTIME DESTINATION ${SOUNDALIKE_INSTALL_GAMESDIR})
  if(CMAKE_OBJCOPY)
    set(file "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SOUNDALIKE_INSTALL_GAMESDIR}/$<TARGET_FILE_NAME:${target}>")
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note \"${file}\")
endif()")
  endif()
endfunction()

set(SA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/soundalike)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${SA_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME soundalike)

# Debian's changelog of a native package, compressed as its policy asks (no name, no time).
find_program(SA_GZIP gzip)
if(SA_GZIP AND SOUNDALIKE_MAINTAINER)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
                     COMMAND ${SA_GZIP} -9nkf ${PROJECT_BINARY_DIR}/doc/changelog
                     DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog)
  add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${SA_DOC_DIR})
endif()

# Manual pages made from each command's --help and --version by Debian's help2man, with the
# sections --help cannot tell (description, files, environment) from packaging/NAME.h2m.
find_program(SA_HELP2MAN help2man)
function(sa_man_page name section summary)
  set(out ${PROJECT_BINARY_DIR}/man/${name}.${section})
  add_custom_command(
    OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${SA_HELP2MAN} --no-info --no-discard-stderr --section=${section} "--name=${summary}"
            --include=${PROJECT_SOURCE_DIR}/packaging/${name}.h2m --output=${out}
            $<TARGET_FILE:${name}>
    COMMAND ${SA_GZIP} -9nf ${out}
    DEPENDS ${name} ${PROJECT_SOURCE_DIR}/packaging/${name}.h2m
    COMMENT "Writing the manual page ${name}(${section})")
  add_custom_target(man-${name} ALL DEPENDS ${out}.gz)
  install(FILES ${out}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
# Not in the sanitizers' builds: nothing is packaged from them, and their leak check would
# judge the run of --help.
if(SOUNDALIKE_ASAN OR SOUNDALIKE_TSAN OR SOUNDALIKE_FUZZ)
  set(SA_PACKAGED OFF)
else()
  set(SA_PACKAGED ON)
endif()
if(SA_HELP2MAN AND SA_GZIP AND SA_PACKAGED)
  sa_man_page(soundalike 6 "party game of imitated sounds, scored by their spectra")
  sa_man_page(soundalike-score 6 "score imitations of a sound as the Soundalike game does")
else()
  message(STATUS "help2man not found: no manual pages (apt-get install help2man)")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME soundalike)
set(CPACK_PACKAGE_VENDOR "the Soundalike developers")
set(CPACK_PACKAGE_CONTACT "${SOUNDALIKE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SOUNDALIKE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "party game of imitated sounds, scored by their spectra")
# The extended description (the summary above is its first line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Soundalike is a party game for one to nine players sharing one computer. The
game plays a sound from its catalog (a siren, a cuckoo, a laser) and every
player in turn records an imitation into the microphone. Each imitation is
scored from 0 to 99.999 by comparing the short-time spectra of the recording
and the original; after each sound the players see the turn's ranking, and
after the last one a final ranking by average score.
.
Players keep their own categories and record their own sounds. Mouse, touch
and keyboard all work. The package also holds soundalike-score, which scores
sound files from the command line exactly as the game does.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SOUNDALIKE_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens libGL.so.1 (or EGL) itself at run time, so no library we link names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, fonts-dejavu-core | fonts-noto-core")
# Mesa's drivers draw without a vendor's; Font Awesome draws the icons of the buttons.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-font-awesome")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The folders a package owns are made with the usual modes, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT SOUNDALIKE_MAINTAINER)
  message(STATUS "No maintainer for the Debian package: -DSOUNDALIKE_MAINTAINER=\"Name <address>\"")
endif()
include(CPack)
