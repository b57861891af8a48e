/*
 * Holds the rows of the keys-and-mouse help as one constant table and returns it as a span over
 * static storage, in the order the rows are written.
 */
#include "key_help.h"

namespace {

// The shortcut rows repeat the keys of the accelerator table under Spanish key names, so changing
// a shortcut there needs the matching text changed here too.
constexpr KeyHelpRow kKeyHelp[] = {
    {"Arrastrar con el botón izquierdo", "Acerca la zona del rectángulo"},
    {"Esc",
     "Cancela el arrastre en curso; si no lo hay, quita la vista previa; si no la hay, sale de la pantalla "
     "completa"},
    {"Rueda adelante / atrás", "Acerca / aleja al doble alrededor del puntero"},
    {"+ / -", "Acerca / aleja al doble alrededor del centro"},
    {"Flechas", "Mueven la ventana un octavo de su ancho o de su alto"},
    {"Clic derecho, tecla Menú, Mayús+F10", "Abre el diálogo de parámetros"},
    {"Ctrl+Z, Alt+Retroceso", "Deshacer"},
    {"Ctrl+Y, Ctrl+Mayús+Z", "Rehacer"},
    {"Ctrl+C, Ctrl+Insert", "Copia la imagen y las opciones de vexmira-render que la reproducen"},
    {"Ctrl+V, Mayús+Insert", "Pega una vista copiada"},
    {"Ctrl+N", "Nuevo"},
    {"Ctrl+A", "Abrir"},
    {"Ctrl+G", "Guardar"},
    {"Ctrl+I", "Imprimir"},
    {"F10, Alt", "Abre la barra de menús"},
    {"F11", "Pantalla completa"},
    {"F3", "Muestra u oculta el mapa de C"},
    {"Puntero sobre el mapa de C", "Muestra el conjunto de Julia de la C bajo el puntero, sin fijarla"},
    {"Clic en el mapa de C", "Fija esa C (un paso del historial)"},
    {"Arrastrar, rueda, + / -, flechas en el mapa", "Acercan y mueven el mapa como en la vista"},
    {"N en el mapa de C", "Lleva C al centro de componente o punto de Misiurewicz más cercano al puntero"},
};

}  // namespace

// The span covers every row and lives for the whole run.
std::span<const KeyHelpRow> KeyHelpRows()
{
    return kKeyHelp;
}
