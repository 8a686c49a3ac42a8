# Build-time steps for installed data: enciphering INI texts and packing sealed archives with
# qxcli, so the data is protected by exactly the code that later reads it.
# Both functions only add custom commands; list their OUT files in a target's DEPENDS
# (e.g. add_custom_target(sample_data ALL DEPENDS ${outs})).

# qx_encipher_file(OUT <path> IN <path>): OUT = the enciphered hexadecimal text of IN.
function(qx_encipher_file)
    cmake_parse_arguments(A "" "OUT;IN" "" ${ARGN})
    if(NOT A_OUT OR NOT A_IN)
        message(FATAL_ERROR "qx_encipher_file: OUT and IN are required")
    endif()
    get_filename_component(out_dir ${A_OUT} DIRECTORY)
    add_custom_command(OUTPUT ${A_OUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND $<TARGET_FILE:qxcli> protect encode ${A_IN} ${A_OUT}
        DEPENDS ${A_IN} qxcli
        COMMENT "Enciphering ${A_OUT}"
        VERBATIM)
endfunction()

# qx_pack_archive(OUT <path> DIR <staging dir> [DEPENDS files or targets...]):
# OUT = the sealed ZIP of DIR's contents, entry names relative to DIR.
function(qx_pack_archive)
    cmake_parse_arguments(A "" "OUT;DIR" "DEPENDS" ${ARGN})
    if(NOT A_OUT OR NOT A_DIR)
        message(FATAL_ERROR "qx_pack_archive: OUT and DIR are required")
    endif()
    get_filename_component(out_dir ${A_OUT} DIRECTORY)
    add_custom_command(OUTPUT ${A_OUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND $<TARGET_FILE:qxcli> protect pack ${A_DIR} ${A_OUT}
        DEPENDS ${A_DEPENDS} qxcli
        COMMENT "Packing ${A_OUT}"
        VERBATIM)
endfunction()
