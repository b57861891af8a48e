#ifndef VEXMIRA_RES_DIALOG_TEMPLATES_H
#define VEXMIRA_RES_DIALOG_TEMPLATES_H

#include <span>

// Dialog templates as data: every control with its number, kind, text,
// place and size in dialog units, and whether it starts a group (G) or is a
// tab stop (T). The order of the controls is the order of creation, of
// tabbing and of the radio-group walk.

enum class DialogControlKind {
    GroupBox,
    AutoRadioButton,
    AutoCheckBox,
    DefPushButton,
    PushButton,
    Edit,  // one line, read-only, with a border
    Static,
    UpDown,    // vertical, arrow keys, buddy = the control created just before it
    Trackbar,  // horizontal, 0..255 set by the dialog, no ticks
    Icon,      // the image named by the text (a Qt resource path)
};

struct DialogControlTemplate {
    int id;  // -1 for controls that the code never addresses
    DialogControlKind kind;
    const char* text;  // UTF-8; "&" marks the mnemonic
    int x, y, cx, cy;
    bool group;
    bool tabStop;
};

struct DialogTemplate {
    int id;
    const char* caption;  // UTF-8
    const char* fontFamily;
    int fontPointSize;
    int x, y, cx, cy;  // client area in dialog units; 0, 0 means centred on the owner
    std::span<const DialogControlTemplate> controls;
};

// Nullptr for an unknown number: the About box (IDD_ABOUTBOX, 100) and the
// parameters dialog (IDD_SETTINGS, 131).
const DialogTemplate* FindDialogTemplate(int id);

// The parameters dialog and the controls its code addresses.
inline constexpr int IDD_SETTINGS = 131;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_RES_640 = 1004;
inline constexpr int IDC_RES_800 = 1005;
inline constexpr int IDC_RES_1024 = 1006;
inline constexpr int IDC_SPIN_CX = 1007;
inline constexpr int IDC_EDIT_CX = 1008;
inline constexpr int IDC_EDIT_CY = 1009;
inline constexpr int IDC_SPIN_CY = 1010;
inline constexpr int IDC_EDIT_MODULUS = 1012;
inline constexpr int IDC_SPIN_MODULUS = 1013;
inline constexpr int IDC_FIX = 1015;
inline constexpr int IDC_BASE1_R = 1016;
inline constexpr int IDC_BASE1_B = 1017;
inline constexpr int IDC_BASE1_R_VALUE = 1018;
inline constexpr int IDC_BASE1_B_VALUE = 1019;
inline constexpr int IDC_BASE2_R = 1023;
inline constexpr int IDC_BASE2_G = 1024;
inline constexpr int IDC_BASE3_G = 1025;
inline constexpr int IDC_BASE3_B = 1026;
inline constexpr int IDC_BASE2_R_VALUE = 1027;
inline constexpr int IDC_BASE2_G_VALUE = 1028;
inline constexpr int IDC_BASE3_G_VALUE = 1029;
inline constexpr int IDC_BASE3_B_VALUE = 1030;
inline constexpr int IDC_BASE1_G = 1032;
inline constexpr int IDC_BASE2_B = 1033;
inline constexpr int IDC_BASE3_R = 1034;
inline constexpr int IDC_BASE1_G_VALUE = 1035;
inline constexpr int IDC_BASE2_B_VALUE = 1036;
inline constexpr int IDC_BASE3_R_VALUE = 1037;
inline constexpr int IDC_COLORS_256 = 1038;
inline constexpr int IDC_COLORS_511 = 1039;
inline constexpr int IDC_PRESET_FIRST = 1041;
inline constexpr int IDC_PRESET_LAST = 1048;
inline constexpr int IDC_PRESETS = 1049;
inline constexpr int IDC_ZOOM_RESET = 1050;
inline constexpr int IDC_INSIDE_FIRST = 1052;
inline constexpr int IDC_INSIDE_LAST = 1056;
inline constexpr int IDC_SATURATION = 1057;
inline constexpr int IDC_SATURATION_VALUE = 1058;
// The inside colour in use, which may be none of the choices.
inline constexpr int IDC_INSIDE_SWATCH = 1059;

#endif
