/*
 * Holds the about box and the settings dialog as constant tables of control rows, and finds a
 * layout by its resource id. Each row gives an id, a kind, its text, four numbers that place and
 * size the control, and two flags. The id is -1 on every group box and most labels. Some radio
 * buttons carry bare numbers as ids instead of named ones. The tables have static storage, so the
 * pointer FindDialogTemplate returns stays valid for the whole run.
 */
#include "dialog_templates.h"

#include "frame_resources.h"
#include "resource_ids.h"

namespace {

using K = DialogControlKind;
// G and T are both true and no is false. A row's last two fields take them, so the letter in a
// place shows which field is set. The first radio button of each run has G.
constexpr bool G = true;
constexpr bool T = true;
constexpr bool no = false;

// Rows are not in screen order. The green trackbar of base colour 1 and its two labels come after
// base colour 3, yet their position puts them between its red and blue.
constexpr DialogControlTemplate kSettingsControls[] = {
    {-1, K::GroupBox, "&Resolución", 10, 10, 55, 45, no, no},
    {IDC_RES_640, K::AutoRadioButton, "&640x480", 15, 20, 43, 10, G, T},
    {IDC_RES_800, K::AutoRadioButton, "&800x600", 15, 30, 43, 10, no, T},
    {IDC_RES_1024, K::AutoRadioButton, "&1024x768 ", 15, 40, 49, 10, no, T},
    {-1, K::GroupBox, "&Constantes", 10, 60, 55, 180, G, no},
    {IDC_EDIT_CX, K::Edit, "", 15, 70, 25, 14, no, T},
    {IDC_SPIN_CX, K::UpDown, "", 40, 70, 7, 14, no, no},
    {-1, K::Static, "Cx", 50, 75, 9, 8, G, no},
    {IDC_EDIT_CY, K::Edit, "", 15, 90, 25, 14, no, T},
    {IDC_SPIN_CY, K::UpDown, "", 40, 90, 6, 14, no, no},
    {-1, K::Static, "Cy", 50, 95, 9, 8, G, no},
    {IDC_FIX, K::AutoCheckBox, "&Arreglar", 15, 110, 40, 10, no, T},
    {IDC_EDIT_MODULUS, K::Edit, "", 15, 125, 25, 14, no, T},
    {IDC_SPIN_MODULUS, K::UpDown, "", 40, 125, 7, 14, no, no},
    {-1, K::Static, "|C|", 50, 130, 8, 8, G, no},
    {IDOK, K::DefPushButton, "OK", 250, 200, 50, 14, no, T},
    {IDCANCEL, K::PushButton, "Cancel", 250, 220, 50, 14, no, T},
    {-1, K::GroupBox, "Paleta de colores", 70, 10, 165, 250, no, no},
    {-1, K::GroupBox, "Color dase 1", 75, 20, 150, 65, no, no},
    {IDC_BASE1_R, K::Trackbar, "", 100, 35, 100, 15, no, T},
    {IDC_BASE1_B, K::Trackbar, "", 100, 65, 100, 15, no, T},
    {-1, K::Static, "Rojo", 80, 35, 16, 8, G, no},
    {-1, K::Static, "Azul", 80, 65, 14, 8, G, no},
    {IDC_BASE1_R_VALUE, K::Static, "Static", 200, 35, 19, 8, G, no},
    {IDC_BASE1_B_VALUE, K::Static, "Static", 200, 65, 19, 8, G, no},
    {-1, K::GroupBox, "Color base 2", 75, 90, 150, 60, no, no},
    {IDC_BASE2_R, K::Trackbar, "", 100, 100, 100, 15, no, T},
    {IDC_BASE2_G, K::Trackbar, "", 100, 115, 100, 15, no, T},
    {-1, K::Static, "Rojo", 80, 100, 16, 8, G, no},
    {-1, K::Static, "Verde", 80, 115, 20, 8, G, no},
    {IDC_BASE2_R_VALUE, K::Static, "Static", 200, 100, 19, 8, G, no},
    {IDC_BASE2_G_VALUE, K::Static, "Static", 200, 115, 19, 8, G, no},
    {-1, K::GroupBox, "Color base 3", 75, 155, 150, 60, no, no},
    {IDC_BASE3_G, K::Trackbar, "", 100, 180, 100, 15, no, T},
    {IDC_BASE3_B, K::Trackbar, "", 100, 195, 100, 15, no, T},
    {-1, K::Static, "Verde", 80, 180, 20, 8, G, no},
    {-1, K::Static, "Azul", 80, 195, 14, 8, G, no},
    {IDC_BASE3_G_VALUE, K::Static, "Static", 200, 180, 19, 8, G, no},
    {IDC_BASE3_B_VALUE, K::Static, "Static", 200, 195, 19, 8, G, no},
    {IDC_BASE1_G, K::Trackbar, "", 100, 50, 100, 15, no, T},
    {-1, K::Static, "Verde", 80, 50, 20, 8, G, no},
    {IDC_BASE1_G_VALUE, K::Static, "Static", 200, 50, 19, 8, G, no},
    {IDC_BASE2_B, K::Trackbar, "", 100, 130, 100, 15, no, T},
    {-1, K::Static, "Azul", 80, 130, 14, 8, G, no},
    {IDC_BASE2_B_VALUE, K::Static, "Static", 200, 130, 19, 8, G, no},
    {IDC_BASE3_R, K::Trackbar, "", 100, 165, 100, 15, no, T},
    {-1, K::Static, "Rojo", 80, 165, 16, 8, G, no},
    {IDC_BASE3_R_VALUE, K::Static, "Static", 200, 165, 19, 8, G, no},
    {IDC_COLORS_256, K::AutoRadioButton, "256 colores", 85, 220, 53, 10, G, T},
    {IDC_COLORS_511, K::AutoRadioButton, "511 colores", 160, 220, 53, 10, no, T},
    {1041, K::AutoRadioButton, "(0.36,0.1)", 15, 155, 46, 10, G, T},
    {1042, K::AutoRadioButton, "(-1.5,0)", 15, 165, 38, 10, no, T},
    {1043, K::AutoRadioButton, "(-0.8,0.4)", 15, 175, 44, 10, no, T},
    {1044, K::AutoRadioButton, "(-0.92,0.3)", 15, 185, 48, 10, no, T},
    {1045, K::AutoRadioButton, "(0,5,0)", 15, 195, 36, 10, no, T},
    {1046, K::AutoRadioButton, "(-1,0)", 15, 205, 32, 10, no, T},
    {1047, K::AutoRadioButton, "(0.35,0.08)", 15, 215, 50, 10, no, T},
    {1048, K::AutoRadioButton, "(0,0)", 15, 225, 30, 10, no, T},
    {IDC_PRESETS, K::AutoCheckBox, "(Cx,Cy)", 15, 145, 38, 10, no, T},
    {-1, K::GroupBox, "Zoom", 240, 10, 50, 25, no, no},
    {IDC_ZOOM_RESET, K::AutoCheckBox, "Reset", 245, 20, 35, 10, no, T},
    {-1, K::GroupBox, "No infinito", 240, 45, 48, 78, no, no},
    {1052, K::AutoRadioButton, "Blanco", 245, 55, 38, 10, G, T},
    {1053, K::AutoRadioButton, "Negro", 245, 65, 35, 10, no, T},
    {1054, K::AutoRadioButton, "Rojo", 245, 75, 31, 10, no, T},
    {1055, K::AutoRadioButton, "Verde", 245, 85, 35, 10, no, no},
    {1056, K::AutoRadioButton, "Azul", 245, 95, 29, 10, no, no},
    {IDC_SATURATION, K::Trackbar, "", 110, 240, 100, 15, no, T},
    {-1, K::Static, "Saturación", 75, 240, 35, 8, G, no},
    {IDC_SATURATION_VALUE, K::Static, "Static", 210, 240, 19, 8, G, no},
    {IDC_INSIDE_SWATCH, K::Static, "", 245, 108, 38, 10, G, no},
};

// The icon row carries kAppIcon32 in its text field where other rows hold a caption.
constexpr DialogControlTemplate kAboutControls[] = {
    {-1, K::Icon, kAppIcon32, 11, 17, 20, 20, no, no},
    {-1, K::Static, "Vexmira Versión 1.0", 40, 10, 119, 8, G, no},
    {IDOK, K::DefPushButton, "Aceptar", 178, 7, 32, 14, G, T},
};

// Each entry gives the dialog's id, caption, font name and size, four numbers and its control
// table. The settings size of 307 by 266 holds its furthest rows: the OK button ends at 250 + 50 =
// 300 across, and the palette group at 10 + 250 = 260 down.
constexpr DialogTemplate kTemplates[] = {
    {IDD_ABOUTBOX, "&Acerca de Vexmira...", "MS Sans Serif", 8, 0, 0, 217, 55, kAboutControls},
    {IDD_SETTINGS, "Conjunto de Julia : 0=(Cx,Cy)+(X,Y)^2", "MS Sans Serif", 8, 0, 0, 307, 266, kSettingsControls},
};

}  // namespace

// A linear scan that returns the first template with this id, or nullptr for an id that no
// template has.
const DialogTemplate* FindDialogTemplate(int id)
{
    for (const DialogTemplate& t : kTemplates) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}
