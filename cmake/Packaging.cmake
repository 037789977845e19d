# The Debian package, as Debian's own checker (lintian) wants it: a stripped binary, the man
# page and the changelog compressed as Debian compresses them, Depends computed from the
# libraries the binary links, and a maintainer that can be set.
set(SYMTAB_DEB_MAINTAINER "symtab developers <symtab@example.org>"
    CACHE STRING "The Debian package's Maintainer field: a name and an address")

find_program(GZIP gzip REQUIRED)
set(docs ${CMAKE_CURRENT_BINARY_DIR})
add_custom_command(OUTPUT ${docs}/changelog
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md -DOUT=${docs}/changelog
        -DMAINTAINER=${SYMTAB_DEB_MAINTAINER} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    VERBATIM)
# -n leaves the name and time out, so the same sources give the same bytes.
foreach(page IN ITEMS symtab.1 changelog)
    add_custom_command(OUTPUT ${docs}/${page}.gz
        COMMAND ${GZIP} -9n -c ${docs}/${page} > ${docs}/${page}.gz
        DEPENDS ${docs}/${page} VERBATIM)
endforeach()
add_custom_target(symtab_compressed_docs ALL
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/symtab.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/symtab.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where Debian looks for a package's licence and changes. A build that links GNU Readline is,
# as a whole, under its GPL, which the copyright file says before the program's own licence.
if(SYMTAB_LINE_EDITING)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/cmake/readline-licence.txt ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/cmake/readline-licence.txt readline_licence)
    file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE own_licence)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright "${readline_licence}\n${own_licence}")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
endif()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME symtab)

set(CPACK_PACKAGE_NAME symtab)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "${SYMTAB_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SYMTAB_DEB_MAINTAINER}")
# The synopsis, then the long description, whose lines CPack indents itself.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive console for a table of text keys and integers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[symtab keeps a table of text keys and 32-bit signed integers in memory for
one run. Commands are pairs of tokens typed at the console or read from a
file or pipe: a key and a number inserts or overwrites, a key and x deletes,
and a key and ? looks it up.
.
After every command symtab reports what it did and lists the whole table,
newest entry first. At a terminal, lines are edited through GNU Readline,
with history and completion of keys from the table.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripped in the package, as Debian strips; the build tree keeps its symbols.
set(CPACK_STRIP_FILES ON)
include(CPack)
