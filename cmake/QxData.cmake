# Build-time steps for installed data: enciphering INI texts and packing sealed archives with
# qxcli, so the data is protected by exactly the code that later reads it.
# Both functions only add custom commands; list their OUT files in a target's DEPENDS
# (e.g. add_custom_target(sample_data ALL DEPENDS ${outs})).

# One qxcli protect run producing `out` (its folder is created first).
function(_qx_protect_command out verb in comment)
    get_filename_component(out_dir ${out} DIRECTORY)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND $<TARGET_FILE:qxcli> protect ${verb} ${in} ${out}
        DEPENDS ${ARGN} qxcli
        COMMENT "${comment} ${out}"
        VERBATIM)
endfunction()

# qx_encipher_file(OUT <path> IN <path>): OUT = the enciphered hexadecimal text of IN.
function(qx_encipher_file)
    cmake_parse_arguments(A "" "OUT;IN" "" ${ARGN})
    if(NOT A_OUT OR NOT A_IN)
        message(FATAL_ERROR "qx_encipher_file: OUT and IN are required")
    endif()
    _qx_protect_command(${A_OUT} encode ${A_IN} "Enciphering" ${A_IN})
endfunction()

# qx_pack_archive(OUT <path> DIR <staging dir> [DEPENDS files or targets...]):
# OUT = the sealed ZIP of DIR's contents, entry names relative to DIR.
function(qx_pack_archive)
    cmake_parse_arguments(A "" "OUT;DIR" "DEPENDS" ${ARGN})
    if(NOT A_OUT OR NOT A_DIR)
        message(FATAL_ERROR "qx_pack_archive: OUT and DIR are required")
    endif()
    _qx_protect_command(${A_OUT} pack ${A_DIR} "Packing" ${A_DEPENDS})
endfunction()
