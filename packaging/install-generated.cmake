# Run by `cmake --install`: writes the files that name where the program lands (the desktop
# entry's Path=, the manual page) for the prefix given at install time, then installs them
# with the metadata. The install block of CMakeLists.txt sets the PORUKARI_* variables first.

# A relative GNUInstallDirs directory lies under the prefix; an absolute one stands as it is.
function(porukari_install_dir out relative_or_absolute)
  if(IS_ABSOLUTE "${relative_or_absolute}")
    set(${out} "${relative_or_absolute}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${relative_or_absolute}" PARENT_SCOPE)
  endif()
endfunction()

porukari_install_dir(datadir "${PORUKARI_DATADIR}")
porukari_install_dir(mandir "${PORUKARI_MANDIR}")
set(PORUKARI_DATA_DIR "${datadir}/porukari")
# Written in a fresh temporary directory rather than the build tree: installs with different
# prefixes may run side by side, and one run as root must leave no root-owned files in a build.
execute_process(COMMAND mktemp -d -t porukari-install.XXXXXXXX
                OUTPUT_VARIABLE generated OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE mktemp_result)
if(NOT mktemp_result EQUAL 0)
  message(FATAL_ERROR "no temporary directory for the generated files: ${mktemp_result}")
endif()

configure_file("${PORUKARI_SOURCE_DIR}/packaging/porukari.desktop.in"
               "${generated}/porukari.desktop" @ONLY)
configure_file("${PORUKARI_SOURCE_DIR}/packaging/${PORUKARI_APP_ID}.metainfo.xml.in"
               "${generated}/${PORUKARI_APP_ID}.metainfo.xml" @ONLY)
configure_file("${PORUKARI_SOURCE_DIR}/packaging/porukari.1.in"
               "${generated}/porukari.1" @ONLY)
# -n leaves the name and the time out of the gzip header, so the same page gives the same bytes.
execute_process(COMMAND "${PORUKARI_GZIP}" -9 -n -c "${generated}/porukari.1"
                OUTPUT_FILE "${generated}/porukari.1.gz"
                RESULT_VARIABLE gzip_result)
if(NOT gzip_result EQUAL 0)
  file(REMOVE_RECURSE "${generated}")
  message(FATAL_ERROR "gzip of the manual page failed: ${gzip_result}")
endif()

file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE
     FILES "${generated}/porukari.desktop")
file(INSTALL DESTINATION "${datadir}/metainfo" TYPE FILE
     FILES "${generated}/${PORUKARI_APP_ID}.metainfo.xml")
file(INSTALL DESTINATION "${mandir}/man1" TYPE FILE
     FILES "${generated}/porukari.1.gz")
file(REMOVE_RECURSE "${generated}")
