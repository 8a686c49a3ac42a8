# The Debian package qx-tools (`cmake --build build --target package` -> build/qx-tools_*.deb).
#
# Layout under the prefix (/usr in the package):
#   lib/qx-tools/              IDE, Translator, Reflash, qxcli, qx-devsim, qx_editor.so
#   bin/                       qx-ide, qx-translator, qx-reflash, qxcli, qx-devsim (links)
#   share/qx-tools/            the installation: Bin/, Device/, Pats/, Version.TXT, mcu.packet, samples/
#   share/applications, share/icons/hicolor, share/mime/packages, share/man/man1
#   lib/udev/rules.d/70-qx-tools.rules
# The programs find share/qx-tools from lib/qx-tools (common/platform/install_folder.h). The
# packaged Bin/QXTOOLS.INI says [Install] Shared=1, so nothing is ever written below the prefix:
# the files the programs keep beside the installation go to the user's XDG folders.

set(QX_PKG_PREFIX /usr)
set(QX_PKG_PROGRAMS lib/qx-tools)
set(QX_PKG_DATA share/qx-tools)
set(QX_PKG_STAGE ${CMAKE_BINARY_DIR}/package-stage)
set(QX_PKG_SOURCE ${CMAKE_SOURCE_DIR}/packaging)

# --- Programs, and their links in bin/ --------------------------------------------------------
set(qx_pkg_links qxcli:qxcli qx-devsim:qx-devsim)
foreach(program qxcli qx-devsim)
    install(TARGETS ${program} RUNTIME DESTINATION ${QX_PKG_PROGRAMS})
endforeach()
if(QX_GUI)
    install(TARGETS IDE Translator Reflash RUNTIME DESTINATION ${QX_PKG_PROGRAMS})
    # The IDE's editing component module goes beside it; the IDE also knows this folder.
    install(TARGETS qx_editor LIBRARY DESTINATION ${QX_PKG_PROGRAMS})
    target_compile_definitions(qx_shell_ui PRIVATE QX_EDITOR_INSTALLED_DIR="${QX_PKG_PREFIX}/${QX_PKG_PROGRAMS}")
    list(APPEND qx_pkg_links qx-ide:IDE qx-translator:Translator qx-reflash:Reflash)
endif()
file(MAKE_DIRECTORY ${QX_PKG_STAGE}/bin ${QX_PKG_STAGE}/Bin)
foreach(pair IN LISTS qx_pkg_links)
    string(REPLACE ":" ";" parts ${pair})
    list(GET parts 0 link)
    list(GET parts 1 program)
    file(CREATE_LINK ../${QX_PKG_PROGRAMS}/${program} ${QX_PKG_STAGE}/bin/${link} SYMBOLIC)
endforeach()
install(DIRECTORY ${QX_PKG_STAGE}/bin/ DESTINATION bin)

# --- The installation's data ------------------------------------------------------------------
# From the sources and the build's own products, never the whole sample folder: tests and runs
# write build products and settings into it.
set(qx_data_src ${CMAKE_SOURCE_DIR}/data)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qx_data_src}/Bin/QXTOOLS.INI)
file(READ ${qx_data_src}/Bin/QXTOOLS.INI qx_tools_ini)
string(REGEX REPLACE "\n\\[Install\\]\nShared=0" "\n[Install]\nShared=1" qx_tools_ini "${qx_tools_ini}")
if(NOT qx_tools_ini MATCHES "\nShared=1")
    message(FATAL_ERROR "data/Bin/QXTOOLS.INI lacks the [Install] Shared=0 the package turns on")
endif()
file(CONFIGURE OUTPUT ${QX_PKG_STAGE}/Bin/QXTOOLS.INI CONTENT "${qx_tools_ini}" @ONLY)
if(QX_GUI)  # "Firmware Update" starts Bin/Upgrade*.exe
    file(CREATE_LINK ../../../${QX_PKG_PROGRAMS}/Reflash ${QX_PKG_STAGE}/Bin/Upgrade.exe SYMBOLIC)
endif()
install(DIRECTORY ${QX_PKG_STAGE}/Bin/ DESTINATION ${QX_PKG_DATA}/Bin)
install(FILES ${QX_SAMPLE_DIR}/Bin/CHIP.SYS DESTINATION ${QX_PKG_DATA}/Bin)
install(FILES ${QX_SAMPLE_DIR}/mcu.packet ${qx_data_src}/Version.TXT DESTINATION ${QX_PKG_DATA})
# Device/ only ever holds what data/CMakeLists.txt stages there (plain and enciphered chips).
install(DIRECTORY ${QX_SAMPLE_DIR}/Device/ DESTINATION ${QX_PKG_DATA}/Device FILES_MATCHING PATTERN "*.dev")
install(DIRECTORY ${qx_data_src}/Pats/ DESTINATION ${QX_PKG_DATA}/Pats)
install(DIRECTORY ${qx_data_src}/samples/ DESTINATION ${QX_PKG_DATA}/samples)
install(DIRECTORY ${QX_SAMPLE_DIR}/samples/ DESTINATION ${QX_PKG_DATA}/samples
        FILES_MATCHING PATTERN "MathLib*.A" PATTERN obj EXCLUDE PATTERN output EXCLUDE PATTERN lnk EXCLUDE)

# --- Desktop integration ----------------------------------------------------------------------
install(FILES ${QX_PKG_SOURCE}/qx-tools.xml DESTINATION share/mime/packages)
install(FILES ${CMAKE_SOURCE_DIR}/data/udev/70-qx-tools.rules DESTINATION lib/udev/rules.d)
set(qx_pkg_generated)
find_program(QX_RSVG_CONVERT rsvg-convert)
find_program(QX_HELP2MAN help2man)
find_program(QX_GZIP gzip)
if(QX_GUI)
    install(FILES ${QX_PKG_SOURCE}/qx-ide.desktop ${QX_PKG_SOURCE}/qx-translator.desktop
                  ${QX_PKG_SOURCE}/qx-reflash.desktop DESTINATION share/applications)
    foreach(icon qx-ide qx-translator qx-reflash)
        set(svg ${QX_PKG_SOURCE}/icons/${icon}.svg)
        install(FILES ${svg} DESTINATION share/icons/hicolor/scalable/apps)
        if(NOT QX_RSVG_CONVERT)
            continue()
        endif()
        foreach(size 16 22 24 32 48 64 128 256)
            set(png ${QX_PKG_STAGE}/icons/${size}x${size}/apps/${icon}.png)
            add_custom_command(OUTPUT ${png}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${QX_PKG_STAGE}/icons/${size}x${size}/apps
                COMMAND ${QX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
                DEPENDS ${svg} VERBATIM)
            list(APPEND qx_pkg_generated ${png})
        endforeach()
    endforeach()
    if(QX_RSVG_CONVERT)
        install(DIRECTORY ${QX_PKG_STAGE}/icons/ DESTINATION share/icons/hicolor FILES_MATCHING PATTERN "*.png")
    else()
        message(WARNING "rsvg-convert not found (scripts/setup.sh installs it): the package carries only the scalable icons")
    endif()
endif()

# Manual pages from the programs' --help (not in the sanitizer build, which is never packaged).
if(QX_HELP2MAN AND QX_GZIP AND NOT QX_SANITIZE)
    foreach(entry "qxcli|the command-line tool of the QX microcontroller tool set"
                  "qx-devsim|simulated emulator, writer and boot loaders for the QX tool set")
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 program)
        list(GET parts 1 summary)
        set(page ${QX_PKG_STAGE}/man/${program}.1)
        add_custom_command(OUTPUT ${page}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${QX_PKG_STAGE}/man
            COMMAND ${QX_HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
                    --name=${summary} --include=${QX_PKG_SOURCE}/${program}.h2m
                    --output=${page} $<TARGET_FILE:${program}>
            COMMAND ${QX_GZIP} -9nf ${page}
            DEPENDS ${program} ${QX_PKG_SOURCE}/${program}.h2m VERBATIM)
        list(APPEND qx_pkg_generated ${page}.gz)
        install(FILES ${page}.gz DESTINATION share/man/man1)
    endforeach()
elseif(NOT QX_SANITIZE)
    message(WARNING "help2man not found (scripts/setup.sh installs it): the package carries no manual pages")
endif()
add_custom_target(qx_package_files ALL DEPENDS ${qx_pkg_generated})

# --- CPack: the Debian package ----------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qx-tools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QX tools")
set(CPACK_PACKAGE_CONTACT "QX tools maintainers <qx-tools@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Development and production tools for the QX 8-bit microcontrollers")
set(CPACK_PACKAGE_DESCRIPTION "IDE (projects, editor, builds, in-circuit debugging, chip programming),
Translator (burn files for the standalone writer), Reflash (firmware upgrades), the
command-line tool qxcli, the simulated hardware qx-devsim, the family tool chain and sample
projects.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${QX_PKG_PREFIX})
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond what the programs link: libcurl is opened on the first web fetch, hidapi on the first
# device search (without it no real device is found), and gputils runs for C builds. Qt's X11 and offscreen platforms come with libqt6gui6; Wayland's is recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, libhidapi-hidraw0, gputils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, shared-mime-info, desktop-file-utils, hicolor-icon-theme, fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${QX_PKG_SOURCE}/debian/postinst ${QX_PKG_SOURCE}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
