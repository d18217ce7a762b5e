# Run by CPack once it has made the package (CPACK_POST_BUILD_SCRIPTS in Packaging.cmake).
# CPack gives a package with a shared object anywhere under /usr/lib a postinst and a postrm
# that run ldconfig. The package's only one is the upload module, in a folder of its own that
# ld.so never searches and that the programs open by path, so there is nothing for ldconfig
# to do, and no dpkg trigger is due either: the package is put together again without the two
# scripts. A script that does anything else stops the build instead of being dropped.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(tree ${CPACK_TOPLEVEL_DIRECTORY}/without-ldconfig)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    foreach(script postinst postrm)
        set(path ${tree}/DEBIAN/${script})
        if(NOT EXISTS ${path})
            continue()
        endif()
        file(STRINGS ${path} lines)
        list(FILTER lines EXCLUDE REGEX "^(|#!/bin/sh|set -e|if \\[ \"\\$1\" = \"[a-z]+\" \\]; then|[ \t]*ldconfig|fi)$")
        if(lines)
            message(FATAL_ERROR "The package's ${script} does more than run ldconfig: ${lines}")
        endif()
        file(REMOVE ${path})
    endforeach()
    execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${tree})
endforeach()
cmake_policy(POP)
