# Run by CPack on the staged tree of the Debian package before it is packed: strips the
# program as Debian does, compresses the man page and the changelog as Debian wants them
# (gzip -9n: no name, no time, so the package is reproducible) and, for a static
# program, tells lintian that it is so on purpose.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(CPACK_RECMINT_STRIP)
    execute_process(COMMAND ${CPACK_RECMINT_STRIP} --strip-unneeded --remove-section=.comment
        --remove-section=.note ${root}/bin/recmint RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${CPACK_RECMINT_STRIP} ${root}/bin/recmint failed: ${status}")
    endif()
endif()
foreach(file share/man/man1/recmint.1 share/doc/recmint/changelog)
    execute_process(COMMAND gzip -9nf ${root}/${file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip ${root}/${file} failed: ${status}")
    endif()
endforeach()
if(CPACK_RECMINT_STATIC_PROGRAM)
    file(WRITE ${root}/share/lintian/overrides/recmint
        "# Linked statically on purpose: it starts faster and runs on any system.\n"
        "recmint: statically-linked-binary [usr/bin/recmint]\n")
endif()
