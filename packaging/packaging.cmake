# Manual pages and the Debian packages: `cpack -G DEB` in the build folder
# makes one package per install component:
#   renderer  vexmira-render_<version>_<arch>.deb: the headless renderer and
#             its manual pages; nothing of Qt, CUPS or X11
#   desktop   vexmira_<version>_<arch>.deb: the desktop program, its desktop
#             entry, icons, AppStream data and manual pages (VEXMIRA_GUI only)

set(VEXMIRA_HOMEPAGE "https://vexmira.example.org/")
set(VEXMIRA_MAINTAINER "Vexmira developers <vexmira@example.org>")

# The manual pages (plain roff) and the changelog are installed compressed,
# as Debian installs them. gzip -n leaves out the time stamp, so builds
# repeat exactly. Each entry: source|destination|component.
find_program(VEXMIRA_GZIP gzip REQUIRED)
set(vexmira_gzipped
    "man/vexmira-render.1|${CMAKE_INSTALL_MANDIR}/man1|renderer"
    "man/es/vexmira-render.1|${CMAKE_INSTALL_MANDIR}/es/man1|renderer")
if(VEXMIRA_INSTALL_PACKAGE_DOCS)
    list(APPEND vexmira_gzipped "packaging/changelog|${CMAKE_INSTALL_DATAROOTDIR}/doc/vexmira-render|renderer")
endif()
if(VEXMIRA_GUI)
    list(APPEND vexmira_gzipped
        "man/vexmira.1|${CMAKE_INSTALL_MANDIR}/man1|desktop"
        "man/es/vexmira.1|${CMAKE_INSTALL_MANDIR}/es/man1|desktop")
    if(VEXMIRA_INSTALL_PACKAGE_DOCS)
        list(APPEND vexmira_gzipped "packaging/changelog|${CMAKE_INSTALL_DATAROOTDIR}/doc/vexmira|desktop")
    endif()
endif()
set(vexmira_gzipped_outputs)
foreach(entry IN LISTS vexmira_gzipped)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 destination)
    list(GET entry 2 component)
    set(output "${PROJECT_BINARY_DIR}/gzipped/${source}.gz")
    if(NOT output IN_LIST vexmira_gzipped_outputs)
        get_filename_component(output_dir "${output}" DIRECTORY)
        add_custom_command(
            OUTPUT "${output}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
            COMMAND ${VEXMIRA_GZIP} -9nc "${PROJECT_SOURCE_DIR}/${source}" > "${output}"
            DEPENDS "${PROJECT_SOURCE_DIR}/${source}"
            COMMENT "Compressing ${source}")
        list(APPEND vexmira_gzipped_outputs "${output}")
    endif()
    install(FILES "${output}" DESTINATION "${destination}" COMPONENT ${component})
endforeach()
add_custom_target(vexmira_gzipped ALL DEPENDS ${vexmira_gzipped_outputs})

# Each package carries the licence in Debian's machine-readable form (unless
# debian/ installs its own), and its binaries lose the compilers' .comment
# notes, which strip keeps.
set(vexmira_components renderer)
set(vexmira_programs vexmira-render)
set(vexmira_packages vexmira-render)
if(VEXMIRA_GUI)
    list(APPEND vexmira_components desktop)
    list(APPEND vexmira_programs vexmira)
    list(APPEND vexmira_packages vexmira)
endif()
foreach(component program package IN ZIP_LISTS vexmira_components vexmira_programs vexmira_packages)
    if(VEXMIRA_INSTALL_PACKAGE_DOCS)
        install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
                COMPONENT ${component})
    endif()
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                    COMMAND_ERROR_IS_FATAL ANY)"
            COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexmira)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Vexmira developers")
set(CPACK_PACKAGE_CONTACT "${VEXMIRA_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VEXMIRA_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_ALL ${vexmira_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEXMIRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VEXMIRA_HOMEPAGE}")
# The libraries come from dpkg-shlibdeps on each package's binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The first line of a description is the synopsis; CPack indents the rest
# and turns empty lines into Debian's " ." paragraph breaks.
set(CPACK_DEBIAN_RENDERER_PACKAGE_NAME vexmira-render)
set(CPACK_DEBIAN_RENDERER_DESCRIPTION "filled Julia set renderer for the command line
vexmira-render writes the filled Julia set of the quadratic map
z -> z^2 + C to PNG or PPM files, without a window: the same pictures as
the desktop program Vexmira, posters of any size and zoom sequences for
films included. It needs no display and no graphical toolkit, so it suits
servers, render farms and batch jobs on a cluster.")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME vexmira)
# Qt's Spanish translations are loaded at run time and the program runs
# without them; the views it copies are command lines for the renderer.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "qt6-translations-l10n, vexmira-render")
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "filled Julia set explorer (Spanish interface)
Vexmira draws the filled Julia set of the quadratic map z -> z^2 + C and
lets you explore it: drag with the left mouse button to zoom into a range of
the plane, right-click to choose the grid size, the constant C, a palette
built from three base colours and a brightness offset, and the colour of the
points that never escape. The picture can be printed and previewed. The
interface is in Spanish.

The package vexmira-render writes the same pictures, posters of any size
included, to PNG or PPM files from the command line.")

include(CPack)
