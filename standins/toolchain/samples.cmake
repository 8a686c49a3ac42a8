# The sample projects of data/samples in the sample installation (samples/), with the math
# library each project lists built by the staged tools (MathLib14.A, MathLib16.A).
set(samples_src ${CMAKE_SOURCE_DIR}/data/samples)
set(samples_out ${QX_SAMPLE_DIR}/samples)
set(sample_outputs)
file(GLOB_RECURSE sample_files CONFIGURE_DEPENDS ${samples_src}/*)
foreach(src IN LISTS sample_files)
    file(RELATIVE_PATH rel ${samples_src} ${src})
    add_custom_command(OUTPUT ${samples_out}/${rel}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${samples_out}/${rel}
        DEPENDS ${src} VERBATIM)
    list(APPEND sample_outputs ${samples_out}/${rel})
endforeach()

# lib_core: 14 -> assembled for the Q6F514, 16 -> for the QX2E16.
foreach(core_device 14:Q6F514 16:QX2E16)
    string(REPLACE ":" ";" parts ${core_device})
    list(GET parts 0 core)
    list(GET parts 1 device)
    set(objs)
    foreach(src mathlib bits)
        set(obj ${CMAKE_BINARY_DIR}/samples-lib/${core}/${src}.o)
        add_custom_command(OUTPUT ${obj}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/samples-lib/${core}
            COMMAND $<TARGET_FILE:qxasm_dll> -p${device} -i -c -r dec -I${stage_mcu}/header
                    -o ${CMAKE_BINARY_DIR}/samples-lib/${core}/${src} ${samples_src}/lib/${src}.asm
            DEPENDS qxasm_dll ${samples_src}/lib/${src}.asm ${samples_src}/lib/mathlib.inc
                    ${stage_mcu}/header/QX.INC ${stage_mcu}/lkr/${device}.lkr
            VERBATIM)
        list(APPEND objs ${obj})
    endforeach()
    set(lib_${core} ${CMAKE_BINARY_DIR}/samples-lib/MathLib${core}.A)
    add_custom_command(OUTPUT ${lib_${core}}
        COMMAND $<TARGET_FILE:qxlib_exe> -c ${lib_${core}} ${objs}
        DEPENDS qxlib_exe ${objs} VERBATIM)
endforeach()
foreach(project_lib Blink14:14 Counter16:16 FarJump:16 Thermo16:16)
    string(REPLACE ":" ";" parts ${project_lib})
    list(GET parts 0 project)
    list(GET parts 1 core)
    set(out ${samples_out}/${project}/MathLib${core}.A)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${lib_${core}} ${out}
        DEPENDS ${lib_${core}} VERBATIM)
    list(APPEND sample_outputs ${out})
endforeach()
add_custom_target(qx_samples ALL DEPENDS ${sample_outputs})
