# Copies the part of an SDCC installation that the C compiler stand-ins use into STAGE:
# the compiler and its preprocessor, the generic and PIC headers, the PIC run-time libraries,
# and the stand-in's own headers (into STAGE/qx). Run with cmake -P.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/bin ${STAGE}/share/sdcc/include ${STAGE}/share/sdcc/lib/pic14
     ${STAGE}/share/sdcc/lib/pic16 ${STAGE}/qx)
file(COPY ${PREFIX}/bin/sdcc ${PREFIX}/bin/sdcpp DESTINATION ${STAGE}/bin
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(GLOB generic ${PREFIX}/share/sdcc/include/*.h)
file(COPY ${generic} DESTINATION ${STAGE}/share/sdcc/include)
file(COPY ${PREFIX}/share/sdcc/include/pic14 ${PREFIX}/share/sdcc/include/pic16 DESTINATION ${STAGE}/share/sdcc/include)
foreach(lib libsdcc.lib libm.lib libc.lib)
    file(COPY ${PREFIX}/share/sdcc/lib/pic14/${lib} DESTINATION ${STAGE}/share/sdcc/lib/pic14)
endforeach()
foreach(lib crt0iz.o libc18f.lib libm18f.lib libsdcc.lib)
    file(COPY ${PREFIX}/share/sdcc/lib/pic16/${lib} DESTINATION ${STAGE}/share/sdcc/lib/pic16)
endforeach()
file(GLOB own ${HEADERS}/*)
file(COPY ${own} DESTINATION ${STAGE}/qx)
