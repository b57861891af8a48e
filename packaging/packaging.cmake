# Manual pages and the Debian package: `cpack -G DEB` in the build folder
# makes vexmira_<version>_<arch>.deb from the install rules of the whole tree.

set(VEXMIRA_HOMEPAGE "https://vexmira.example.org/")
set(VEXMIRA_MAINTAINER "Vexmira developers <vexmira@example.org>")

# The manual pages (plain roff) and the changelog are installed compressed,
# as Debian installs them; the changelog goes to the folder named after the
# package. gzip -n leaves out the time stamp, so builds repeat exactly.
find_program(VEXMIRA_GZIP gzip REQUIRED)
set(vexmira_gzipped
    "man/vexmira-render.1|${CMAKE_INSTALL_MANDIR}/man1"
    "man/es/vexmira-render.1|${CMAKE_INSTALL_MANDIR}/es/man1"
    "packaging/changelog|${CMAKE_INSTALL_DATAROOTDIR}/doc/vexmira")
if(VEXMIRA_GUI)
    list(APPEND vexmira_gzipped "man/vexmira.1|${CMAKE_INSTALL_MANDIR}/man1")
endif()
set(vexmira_gzipped_outputs)
foreach(entry IN LISTS vexmira_gzipped)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 destination)
    set(output "${PROJECT_BINARY_DIR}/gzipped/${source}.gz")
    get_filename_component(output_dir "${output}" DIRECTORY)
    add_custom_command(
        OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
        COMMAND ${VEXMIRA_GZIP} -9nc "${PROJECT_SOURCE_DIR}/${source}" > "${output}"
        DEPENDS "${PROJECT_SOURCE_DIR}/${source}"
        COMMENT "Compressing ${source}")
    list(APPEND vexmira_gzipped_outputs "${output}")
    install(FILES "${output}" DESTINATION "${destination}")
endforeach()
add_custom_target(vexmira_gzipped ALL DEPENDS ${vexmira_gzipped_outputs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexmira)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Vexmira developers")
set(CPACK_PACKAGE_CONTACT "${VEXMIRA_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VEXMIRA_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEXMIRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VEXMIRA_HOMEPAGE}")
# The libraries come from dpkg-shlibdeps on the binaries; the Spanish Qt
# translations are loaded at run time, so no binary names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(VEXMIRA_GUI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
endif()
# The first line is the synopsis; CPack indents the rest and turns empty
# lines into Debian's " ." paragraph breaks.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "filled Julia set explorer (Spanish interface)
Vexmira draws the filled Julia set of the quadratic map z -> z^2 + C and
lets you explore it: drag with the left mouse button to zoom into a range of
the plane, right-click to choose the grid size, the constant C, a palette
built from three base colours and a brightness offset, and the colour of the
points that never escape. The picture can be printed and previewed. The
interface is in Spanish.

vexmira-render writes the same pictures, posters of any size included, to
PNG or PPM files from the command line.

Vexmira dibuja el conjunto de Julia relleno de la aplicación cuadrática
z -> z^2 + C y permite explorarlo: arrastrando con el botón izquierdo del
ratón se amplía un tramo del plano; con el botón derecho se eligen el tamaño
de la cuadrícula, la constante C, una paleta hecha de tres colores base y un
desplazamiento de brillo, y el color de los puntos que nunca escapan. La
imagen se puede imprimir y ver antes de imprimir.

vexmira-render escribe las mismas imágenes, también carteles de cualquier
tamaño, en archivos PNG o PPM desde la línea de órdenes.")

include(CPack)
