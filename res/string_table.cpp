/*
 * Maps resource numbers to UTF-8 texts through one constant table kept sorted by number, and turns
 * them into QString on request. LoadString finds a number by binary search; PromptStatusText and
 * PromptTooltip both go through LoadString and split a command's prompt at its first newline into
 * the status-bar text and the tooltip. A static_assert checks the order when the file compiles, so
 * an entry put out of order stops the build instead of making lookups miss it at run time.
 * Placeholders such as %1 come back unfilled for the callers to replace.
 */
#include "string_table.h"

#include <algorithm>
#include <iterator>

#include "resource_ids.h"

namespace {

// One number and its text; the number alone is the sort and search key.
struct StringEntry {
    // A number from resource_ids.h; command prompts sit under the command's own number, e.g.
    // ID_FILE_NEW (57600), so one number reaches the menu item and its prompt. Two entries with
    // the same number pass the sort check, since equal neighbours count as sorted, and LoadString
    // then always returns the earlier one.
    int id;
    // Decoded afresh on each lookup. A command's prompt holds the status text, a newline, then the
    // tooltip; a text without a newline has no tooltip. No entry's text is empty.
    const char* text;  // UTF-8
};

// Sorted by number.
constexpr StringEntry kStrings[] = {
    {IDR_MAINFRAME, "Vexmira\n\nVexmi\n\n\nVexmira.Document\nVexmi Document"},
    {IDS_PRINT_PRINTING, "Imprimiendo"},
    {IDS_PRINT_ON_THE, "en la"},
    {IDS_PRINT_CANCEL, "Cancelar"},
    {IDS_PRINT_SETUP_OK, "Aceptar"},
    {IDS_PREVIEW_PRINT, "&Imprimir..."},
    {IDS_PREVIEW_NEXT, "&Siguiente"},
    {IDS_PREVIEW_PREVIOUS, "&Anterior"},
    {IDS_PREVIEW_ZOOM_IN, "Ac&ercar"},
    {IDS_PREVIEW_ZOOM_OUT, "A&lejar"},
    {IDS_PREVIEW_CLOSE, "&Cerrar"},
    {IDS_MODULUS_BELOW_CX, "El módulo |C| no puede ser menor que |Cx|."},
    {IDS_PRINT_TO_PDF, "Archivo PDF"},
    {IDS_POINTER_POSITION, "x = %1   y = %2   ancho %3"},
    {IDS_TOOLBAR_TITLE, "Barra de herramientas"},
    {IDS_NO_DISPLAY,
     "vexmira: no se encuentra ninguna pantalla (DISPLAY no está definida). Inícielo desde una sesión de "
     "escritorio o en una pantalla virtual: xvfb-run vexmira\n"},
    {IDS_COMPUTING, "Calculando la imagen: %1 %"},
    {IDS_PASTE_NOT_A_VIEW, "El portapapeles no contiene una vista de Vexmira."},
    {IDS_PASTE_GRID,
     "La vista del portapapeles tiene una cuadrícula de %1x%2 puntos; el diálogo solo admite "
     "640x480, 800x600 y 1024x768."},
    {IDS_POINTER_RELATIVE, "x = %1 %   y = %2 % de la ventana   ancho %3"},
    {IDS_PICTURE_FAILED, "No se ha podido calcular la imagen de esta vista."},
    {IDS_USAGE,
     "Uso: vexmira [archivo]\n"
     "     vexmira /p archivo\n"
     "     vexmira /pt archivo impresora\n"
     "     vexmira /unregister\n"
     "\n"
     "  archivo                  abre el archivo (no se lee nada de él)\n"
     "  /p archivo               imprime el dibujo en la impresora predeterminada,\n"
     "                           sin mostrar la ventana\n"
     "  /pt archivo impresora    imprime el dibujo en la impresora indicada\n"
     "  /unregister              borra la configuración del programa\n"
     "  --help                   muestra esta ayuda\n"
     "  --version                muestra la versión\n"
     "\n"
     "Los modificadores empiezan por / o por -. La lista de archivos recientes y\n"
     "el número de páginas de la presentación preliminar se guardan en\n"
     "%1\n"},
    {IDS_VERSION_LINE, "Vexmira 1.0\n"},
    {IDS_PRINT_NO_FILE_NAME, "Falta el nombre del archivo que se debe imprimir."},
    {IDS_FOLDER_NOT_FOUND, "%1\nLa carpeta no existe. Compruebe que la ruta es correcta."},
    {IDS_FILE_TYPE_FOLDER, "Carpeta"},
    {IDS_FILE_SIZE_ONE_BYTE, "%1 byte"},
    {IDS_FILE_SIZE_BYTES, "%1 bytes"},
    {IDS_MAP_TITLE, "Mapa de C"},
    {IDS_MAP_POINTER, "C = %1, %2   ancho %3"},
    {IDS_MAP_CENTRE, "C es el centro de una componente de periodo %1."},
    {IDS_MAP_MISIUREWICZ, "C es un punto de Misiurewicz: preperiodo %1, periodo %2."},
    {IDS_MAP_NO_FEATURE, "No hay ningún centro ni punto de Misiurewicz cerca del puntero."},
    {IDS_KEYS_TITLE, "Teclas y ratón"},
    {IDS_KEYS_INPUT, "Tecla o ratón"},
    {IDS_KEYS_ACTION, "Qué hace"},
    {IDS_PASTE_UNKNOWN_OPTION, "El texto del portapapeles tiene una opción que Vexmira no conoce: %1."},
    {IDS_PASTE_BAD_VALUE, "El valor «%2» de %1 en el texto del portapapeles no es válido."},
    {IDS_PASTE_MISSING_VALUE, "Al texto del portapapeles le falta el valor de %1."},
    {IDS_PASTE_NO_WINDOW,
     "Al texto del portapapeles le falta la ventana: --window, o --center y --width (con --c solo cambia C)."},
    {IDS_PASTE_WINDOW_TWICE, "El texto del portapapeles da la ventana o la cuadrícula de dos maneras a la vez."},
    {IDS_PASTE_BAD_WINDOW, "La ventana del texto del portapapeles está vacía o no se puede calcular."},
    {IDS_PASTE_DROPPED, "Pegado sin %1, que no describen la vista."},
    {IDS_PASTE_HELP, "El texto del portapapeles pide la ayuda (--help), no una vista."},
    {IDS_DISPLAY_UNREACHABLE,
     "vexmira: no se puede abrir la pantalla «%1». Compruebe que DISPLAY nombra una pantalla en marcha, o "
     "inícielo en una pantalla virtual: xvfb-run vexmira\n"},
    {IDS_ITERATIONS_TITLE, "Límite de iteraciones"},
    {IDS_ITERATIONS_LABEL, "&Límite:"},
    {IDS_ITERATIONS_AUTOMATIC, "automático"},
    {IDS_ITERATIONS_BAD,
     "Escriba un número entero de 1 a 1000000, o deje el límite vacío para el automático (200, y más al "
     "acercarse más allá de la precisión simple)."},
    {IDS_GO_TO_TITLE, "Ir a"},
    {IDS_GO_TO_CENTRE, "&Centro (re,im):"},
    {IDS_GO_TO_WIDTH, "&Ancho:"},
    {IDS_GO_TO_BAD, "Escriba el centro como dos números separados por una coma y el ancho como un número positivo."},
    {IDS_EXPORT_TITLE, "Exportar imagen"},
    {IDS_EXPORT_WIDTH, "&Ancho en píxeles:"},
    {IDS_EXPORT_HEIGHT, "A&lto en píxeles:"},
    {IDS_EXPORT_SUPERSAMPLE, "&Supermuestreo (N×N muestras por píxel):"},
    {IDS_EXPORT_STRIP, "&Tira de la paleta"},
    {IDS_EXPORT_PROGRESS, "Exportando la imagen a %1..."},
    {IDS_EXPORT_FILTER, "Imágenes PNG (*.png)"},
    {IDS_VIEW_FILTER, "Vistas de Vexmira (*.vxm)"},
    {IDS_PICTURE_FILTER, "Imágenes de Vexmira (*.png)"},
    {IDS_SAVE_CHANGES, "¿Desea guardar los cambios efectuados en %1?"},
    {IDS_VIEW_FILE_BAD_LINE, "La línea %2 de %1 no es válida: %3\nEl archivo no se ha abierto."},
    {IDS_VIEW_FILE_BAD, "%1 no es un archivo de vista válido: es demasiado grande."},
    {IDS_VIEW_FILE_NO_VIEW, "%1 no contiene una vista que Vexmira pueda mostrar."},
    {IDS_VIEW_FILE_GRID,
     "La vista de %1 tiene una cuadrícula de %2x%3 puntos; el diálogo solo admite 640x480, 800x600 y 1024x768."},
    {IDS_ANSWER_YES, "&Sí"},
    {IDS_ANSWER_NO, "&No"},
    {IDS_EXPORT_FAILED, "No se ha podido exportar la imagen: falta memoria."},
    {IDS_PALETTE_BAD, "No se puede usar la paleta %1: %2"},
    {IDS_PALETTE_MAP_NOT_COLOUR, "línea %1: se esperaban tres números enteros de 0 a 255 (R G B)"},
    {IDS_PALETTE_MAP_TOO_MANY, "línea %1: una paleta tiene %2 colores como máximo"},
    {IDS_PALETTE_MAP_NO_COLOURS, "no tiene colores: se esperaban líneas de R G B"},
    {IDS_PALETTE_GGR_NOT_GRADIENT, "no es un degradado de GIMP: la primera línea debe ser «GIMP Gradient»"},
    {IDS_PALETTE_GGR_NO_COUNT, "línea %1: se esperaba el número de segmentos, de 1 a %2"},
    {IDS_PALETTE_GGR_ENDS_EARLY, "línea %1: el archivo termina antes de sus %2 segmentos"},
    {IDS_PALETTE_GGR_NOT_SEGMENT,
     "línea %1: se esperaba un segmento: izquierda, centro y derecha, los colores izquierdo y derecho como R G B A "
     "de 0 a 1, el tipo de mezcla y el tipo de coloreado"},
    {IDS_PALETTE_GGR_POSITIONS,
     "línea %1: las posiciones del segmento deben cumplir 0 <= izquierda <= centro <= derecha <= 1"},
    {IDS_PALETTE_GGR_OVERLAP, "línea %1: el segmento empieza antes de que termine el anterior"},
    {IDS_PALETTE_GGR_BLENDING, "línea %1: el tipo de mezcla debe ir de 0 a 5"},
    {IDS_PALETTE_GGR_COLOURING, "línea %1: el tipo de coloreado debe ser 0, 1 o 2"},
    {IDS_PALETTE_TOO_LARGE, "es demasiado grande para un archivo de paleta"},
    {IDS_PALETTE_FILTER, "Paletas (*.map *.ggr)"},
    {ID_VIEW_FULL_SCREEN, "Muestra la ventana en toda la pantalla o la devuelve a su tamaño\nPantalla completa"},
    {ID_HELP_KEYS, "Muestra las teclas y las acciones del ratón\nTeclas y ratón"},
    {ID_VIEW_WINDOW_GRID,
     "Calcula un punto por cada píxel de la ventana, sea cual sea su tamaño\nRejilla del tamaño de la ventana"},
    {ID_VIEW_ITERATIONS, "Fija el número máximo de iteraciones por punto\nLímite de iteraciones"},
    {ID_VIEW_GO_TO, "Muestra la ventana de un centro y un ancho dados\nIr a"},
    {ID_VIEW_MAP, "Muestra u oculta el mapa de C\nAlternar Mapa de C"},
    {ID_FILE_EXPORT_IMAGE, "Guarda la imagen de la vista en un archivo PNG del tamaño elegido\nExportar imagen"},
    {ID_VIEW_COLOURING_BANDS, "Colorea cada punto por su paso de escape, en bandas de la paleta\nColoreado por bandas"},
    {ID_VIEW_COLOURING_SMOOTH, "Colorea por la cuenta de escape continua, sin bordes entre bandas\nColoreado suave"},
    {ID_VIEW_COLOURING_DISTANCE,
     "Dibuja en tinta lo que está a menos de un píxel del conjunto y colorea el resto por su distancia\nColoreado por "
     "distancia al conjunto"},
    {ID_VIEW_LOAD_PALETTE, "Sustituye la paleta por la de un archivo .map o .ggr\nCargar paleta"},
    {ID_VIEW_BASE_PALETTE, "Vuelve a la paleta de los tres colores base\nPaleta de colores base"},
    {AFX_IDS_APP_TITLE, "Vexmira"},
    {AFX_IDS_IDLEMESSAGE, "Preparado"},
    {ID_FILE_NEW, "Crea un nuevo documento\nNuevo"},
    {ID_FILE_OPEN, "Abre un documento ya existente\nAbrir"},
    {ID_FILE_SAVE, "Guarda el documento activo\nGuardar"},
    {ID_FILE_SAVE_AS, "Guarda el documento activo con un nuevo nombre\nGuardar como"},
    {ID_FILE_PRINT_SETUP, "Cambia las opciones de impresora y de impresión\nConfigurar impresora"},
    {ID_FILE_PRINT, "Imprime el documento activo\nImprimir"},
    {ID_FILE_PRINT_PREVIEW, "Muestra páginas completas\nPresentación preliminar"},
    {ID_FILE_MRU_FILE1, "Abre este documento"},
    {ID_FILE_MRU_FILE2, "Abre este documento"},
    {ID_FILE_MRU_FILE3, "Abre este documento"},
    {ID_FILE_MRU_FILE4, "Abre este documento"},
    {ID_EDIT_COPY, "Copia la selección y la coloca en el portapapeles\nCopiar"},
    {ID_EDIT_CUT, "Corta la selección y la coloca en el portapapeles\nCortar"},
    {ID_EDIT_PASTE, "Inserta el contenido del portapapeles\nPegar"},
    {ID_EDIT_UNDO, "Deshace la última acción\nDeshacer"},
    {ID_EDIT_REDO, "Rehace la última acción deshecha\nRehacer"},
    {ID_APP_ABOUT, "Muestra información del programa, número de versión y copyright\nAcerca de"},
    {ID_APP_EXIT, "Sale de la aplicación; le pide que guarde los documentos\nSalir"},
    {ID_INDICATOR_CAPS, "MAY"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "DESP"},
    {ID_VIEW_TOOLBAR, "Muestra u oculta la barra de herramientas\nAlternar Barra de herramientas"},
    {ID_VIEW_STATUS_BAR, "Muestra u oculta la barra de estado\nAlternar Barra de estado"},
    {AFX_IDS_OPENFILE, "Abrir"},
    {AFX_IDS_SAVEFILE, "Guardar como"},
    {AFX_IDS_ALLFILTER, "Todos los archivos (*.*)"},
    {AFX_IDS_UNTITLED, "Sin título"},
    {AFX_IDS_PRINTONPORT, "en  %1"},
    {AFX_IDS_ONEPAGE, "&Una página"},
    {AFX_IDS_TWOPAGE, "&Dos páginas"},
    {AFX_IDS_PRINTPAGENUM, "Página %u"},
    {AFX_IDS_PRINTTOFILE, "a  %1"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "Imposible crear el documento vacío."},
    {AFX_IDP_FAILED_TO_START_PRINT, "Imposible iniciar impresión."},
    {AFX_IDP_COMMAND_FAILURE, "Falló el comando."},
    {AFX_IDP_UNREG_DONE,
     "Se quitaron las entradas del Registro del sistema y eliminaron los archivos INI (si existían)."},
    {AFX_IDP_PARSE_REAL, "Introduzca un número."},
    {AFX_IDP_FILE_NONE, "No ha ocurrido ningún error."},
    {AFX_IDP_FILE_GENERIC, "Error desconocido al acceder a %1."},
    {AFX_IDP_FILE_NOT_FOUND, "No se encontró %1."},
    {AFX_IDP_FILE_BAD_PATH, "%1 contiene una ruta no válida."},
    {AFX_IDP_FILE_TOO_MANY_OPEN, "Imposible abrir %1, hay demasiados archivos abiertos."},
    {AFX_IDP_FILE_ACCESS_DENIED, "Acceso denegado a %1."},
    {AFX_IDP_FILE_INVALID_FILE, "Controlador no válido asociado a %1."},
    {AFX_IDP_FILE_REMOVE_CURRENT, "Imposible eliminar %1 porque es el directorio actual."},
    {AFX_IDP_FILE_DIR_FULL, "Imposible crear %1 porque el directorio está lleno."},
    {AFX_IDP_FILE_BAD_SEEK, "Fin de búsqueda en %1 "},
    {AFX_IDP_FILE_HARD_IO, "Error de E/S de hardware al acceder a %1."},
    {AFX_IDP_FILE_SHARING, "Violación de acceso compartido al acceder a %1."},
    {AFX_IDP_FILE_LOCKING, "Violación de bloqueo al acceder %1. "},
    {AFX_IDP_FILE_DISKFULL, "Disco lleno al acceder a %1."},
    {AFX_IDP_FILE_EOF, "Se intentó acceder a %1 más allá del final."},
};

// The order must be by number, not by the grouping of resource_ids.h: IDS_MODULUS_BELOW_CX (30800)
// comes before IDS_USAGE (30850) here although the header declares it later, and ID_FILE_NEW
// (57600) follows AFX_IDS_IDLEMESSAGE (57345). The comparator looks only at id, so texts play no
// part in the check.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }),
              "the string table must stay sorted by number");

}  // namespace

// Returns an empty QString for a number that is not in the table; since no entry's text is empty,
// an empty result always means the number is absent. The search costs about log2 of the table's
// size in comparisons.
QString LoadString(int id)
{
    // This comparator takes the table entry first and the wanted number second, the argument order
    // lower_bound passes; it yields the first entry whose id is not below id. For IDS_COMPUTING
    // (30805) that is the IDS_COMPUTING entry itself.
    const auto* it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                      [](const StringEntry& e, int wanted) { return e.id < wanted; });
    // Both tests are needed: the end iterator means the number is above every entry, e.g. 70000
    // against the last entry, AFX_IDP_FILE_EOF (61870); a mismatch means it falls into a gap, e.g.
    // 30810 stops at IDS_USAGE (30850), and 100 stops at IDR_MAINFRAME (128).
    if (it == std::end(kStrings) || it->id != id)
        return {};
    // The texts hold non-ASCII letters and guillemets, so they are decoded as UTF-8, not Latin-1.
    return QString::fromUtf8(it->text);
}

// Gives the part of the prompt before its first newline, the whole text if it has none
// (ID_FILE_MRU_FILE1 gives "Abre este documento"), and an empty string for an unknown number.
QString PromptStatusText(int id)
{
    // An unknown number yields an empty prompt here, and splitting it gives an empty result too,
    // so this function needs no separate check.
    const QString prompt = LoadString(id);
    // Field 0 to field 0 is the text up to the first newline: "Crea un nuevo documento\nNuevo"
    // (ID_FILE_NEW) gives "Crea un nuevo documento".
    return prompt.section(QLatin1Char('\n'), 0, 0);
}

// Gives everything after the first newline, or an empty string when there is none, so
// ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE4 have no tooltip.
QString PromptTooltip(int id)
{
    const QString prompt = LoadString(id);
    // indexOf returns -1 both for a prompt without a newline and for the empty string an unknown
    // number yields.
    const qsizetype newline = prompt.indexOf(QLatin1Char('\n'));
    // mid keeps all that follows, later newlines included. For ID_FILE_NEW the newline is at index
    // 23, after the 23 characters of "Crea un nuevo documento", so mid(24) returns "Nuevo".
    return newline < 0 ? QString() : prompt.mid(newline + 1);
}
