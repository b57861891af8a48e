/*
 * Keeps the main window's menu bar, shortcut keys, toolbar order and status-bar panes as constant
 * tables, and hands each out as a span over static storage that stays valid for the whole run. The
 * tables are tied together only by command numbers from resource_ids.h: a menu item, a shortcut
 * and a toolbar place that share a number belong to the same command.
 */
#include "frame_resources.h"

#include "resource_ids.h"

namespace {

// The shortcut text after "\t" is only displayed; the keys that work come from kAccelerators, so
// the two must be kept in step by hand. The recent-file item is the one entry in all these tables
// with grayed set.
constexpr MenuItemResource kFileMenu[] = {
    {ID_FILE_NEW, "&Nuevo\tCtrl+N", false},
    {ID_FILE_OPEN, "&Abrir...\tCtrl+A", false},
    {ID_FILE_SAVE, "&Guardar\tCtrl+G", false},
    {ID_FILE_SAVE_AS, "Guardar c&omo...", false},
    {ID_FILE_EXPORT_IMAGE, "&Exportar imagen...", false},
    {ID_SEPARATOR, "", false},
    {ID_FILE_PRINT, "&Imprimir...\tCtrl+I", false},
    {ID_FILE_PRINT_PREVIEW, "&Presentación preliminar", false},
    {ID_FILE_PRINT_SETUP, "Con&figurar impresora...", false},
    {ID_SEPARATOR, "", false},
    {ID_FILE_MRU_FILE1, "Archivo reciente", true},
    {ID_SEPARATOR, "", false},
    {ID_APP_EXIT, "&Salir", false},
};

// Undo and redo each show one key here, but kAccelerators also binds Alt+Backspace and
// Ctrl+Shift+Z to them.
constexpr MenuItemResource kEditMenu[] = {
    {ID_EDIT_UNDO, "&Deshacer\tCtrl+Z", false},
    {ID_EDIT_REDO, "&Rehacer\tCtrl+Y", false},
    {ID_SEPARATOR, "", false},
    {ID_EDIT_CUT, "Cor&tar\tCtrl+X", false},
    {ID_EDIT_COPY, "&Copiar\tCtrl+C", false},
    {ID_EDIT_PASTE, "&Pegar\tCtrl+V", false},
};

// Reached only as the submenu of kViewMenu's last item, so it must be defined before kViewMenu,
// whose initialiser refers to it.
constexpr MenuItemResource kColouringMenu[] = {
    {ID_VIEW_COLOURING_BANDS, "Por &bandas", false},
    {ID_VIEW_COLOURING_SMOOTH, "&Suave", false},
    {ID_VIEW_COLOURING_DISTANCE, "&Distancia al conjunto", false},
    {ID_SEPARATOR, "", false},
    {ID_VIEW_LOAD_PALETTE, "Cargar &paleta...", false},
    {ID_VIEW_BASE_PALETTE, "Paleta de c&olores base", false},
};

// The last item has ID_SEPARATOR as its command; its non-empty submenu is what makes it open
// kColouringMenu instead of being a divider.
constexpr MenuItemResource kViewMenu[] = {
    {ID_VIEW_TOOLBAR, "Barra de &herramientas", false},
    {ID_VIEW_STATUS_BAR, "Barra de &estado", false},
    {ID_VIEW_MAP, "&Mapa de C\tF3", false},
    {ID_SEPARATOR, "", false},
    {ID_VIEW_WINDOW_GRID, "&Rejilla del tamaño de la ventana", false},
    {ID_VIEW_FULL_SCREEN, "&Pantalla completa\tF11", false},
    {ID_SEPARATOR, "", false},
    {ID_VIEW_ITERATIONS, "&Límite de iteraciones...", false},
    {ID_VIEW_GO_TO, "&Ir a...", false},
    {ID_SEPARATOR, "C&oloreado", false, kColouringMenu},
};

constexpr MenuItemResource kHelpMenu[] = {
    {ID_APP_ABOUT, "&Acerca de Vexmira...", false},
    {ID_HELP_KEYS, "&Teclas y ratón...", false},
};

constexpr PopupResource kMainMenu[] = {
    {"&Archivo", kFileMenu},
    {"&Editar", kEditMenu},
    {"&Ver", kViewMenu},
    {"Ay&uda", kHelpMenu},
};

// Several keys map to one command, e.g. Ctrl+X and Shift+Del both to ID_EDIT_CUT; F6 and Shift+F6
// have no menu item.
constexpr AcceleratorResource kAccelerators[] = {
    {"Ctrl+N", ID_FILE_NEW},        {"Ctrl+A", ID_FILE_OPEN},     {"Ctrl+G", ID_FILE_SAVE},
    {"Ctrl+I", ID_FILE_PRINT},      {"Ctrl+Z", ID_EDIT_UNDO},     {"Ctrl+X", ID_EDIT_CUT},
    {"Ctrl+C", ID_EDIT_COPY},       {"Ctrl+V", ID_EDIT_PASTE},    {"Alt+Backspace", ID_EDIT_UNDO},
    {"Shift+Del", ID_EDIT_CUT},     {"Ctrl+Ins", ID_EDIT_COPY},   {"Shift+Ins", ID_EDIT_PASTE},
    {"F6", ID_NEXT_PANE},           {"Shift+F6", ID_PREV_PANE},   {"Ctrl+Y", ID_EDIT_REDO},
    {"Ctrl+Shift+Z", ID_EDIT_REDO}, {"F11", ID_VIEW_FULL_SCREEN}, {"F3", ID_VIEW_MAP},
};

// Eight non-separator places, so ID_APP_ABOUT shows the eighth image of the strip, and inserting a
// command here shifts every later image.
constexpr int kToolbarLayout[] = {
    ID_FILE_NEW,  ID_FILE_OPEN,  ID_FILE_SAVE, ID_SEPARATOR,  ID_EDIT_CUT,
    ID_EDIT_COPY, ID_EDIT_PASTE, ID_SEPARATOR, ID_FILE_PRINT, ID_APP_ABOUT,
};

// The leading ID_SEPARATOR is the message pane; ID_INDICATOR_POINTER is the number of
// IDS_POINTER_POSITION.
constexpr int kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_POINTER, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                               ID_INDICATOR_SCRL};

}  // namespace

// Each array converts to a span of its full length, so adding an entry needs no change in these
// getters.
std::span<const PopupResource> MainMenu()
{
    return kMainMenu;
}

std::span<const AcceleratorResource> MainAccelerators()
{
    return kAccelerators;
}

std::span<const int> MainToolbarLayout()
{
    return kToolbarLayout;
}

std::span<const int> StatusIndicators()
{
    return kIndicators;
}
