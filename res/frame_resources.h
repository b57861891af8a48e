#ifndef VEXMIRA_RES_FRAME_RESOURCES_H
#define VEXMIRA_RES_FRAME_RESOURCES_H

#include <span>

// The main window's menu bar, shortcut keys and toolbar layout as data.

struct MenuItemResource {
    int command;       // ID_SEPARATOR for a separator (or a submenu)
    const char* text;  // UTF-8; "\t" separates the label from the shortcut text
    bool grayed;
    std::span<const MenuItemResource> submenu = {};  // not empty: the item opens these
};

struct PopupResource {
    const char* title;
    std::span<const MenuItemResource> items;
};

struct AcceleratorResource {
    const char* keys;  // QKeySequence portable text
    int command;
};

std::span<const PopupResource> MainMenu();
std::span<const AcceleratorResource> MainAccelerators();

// One command per toolbar place, ID_SEPARATOR for a separator; the n-th
// non-separator place shows the n-th image of the strip.
std::span<const int> MainToolbarLayout();
inline constexpr int kToolbarButtonWidth = 16;
inline constexpr int kToolbarButtonHeight = 15;
inline constexpr const char* kToolbarImages = ":/vexmira/toolbar.xpm";
inline constexpr const char* kAppIcon16 = ":/vexmira/vexmira-16.xpm";
inline constexpr const char* kAppIcon32 = ":/vexmira/vexmira-32.xpm";

// The status bar's panes, message pane first.
std::span<const int> StatusIndicators();

#endif
