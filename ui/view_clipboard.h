#ifndef VEXMIRA_UI_VIEW_CLIPBOARD_H
#define VEXMIRA_UI_VIEW_CLIPBOARD_H

#include <optional>

#include <QImage>
#include <QString>
#include <QStringList>

#include "engine/core/fractal_state.h"
#include "engine/explorer/explorer_view.h"
#include "engine/render/grid_image.h"

class QMimeData;

// The grid picture as an image, W + 1 x H + 1 pixels with the strip, grid
// row H at the top as vexmira-render writes it.
QImage GridPictureImage(const vexmira::GridImage& grid);

// The view as vexmira-render's options: one line that gives the same picture,
// in single precision or with the window and C of plane (every digit of a
// deep one).
QString ViewOptionsText(const vexmira::FractalState& state);
QString ViewOptionsText(const vexmira::FractalState& state, const vexmira::Plane& plane);

// What Copiar puts on the clipboard: the picture and the text of the state
// and plane it was computed for, together.
QMimeData* ViewMimeData(const vexmira::FractalState& state, const vexmira::Plane& plane,
                        const vexmira::GridImage& grid);

// Reads pasted text with the engine's reader of view texts. The options
// about the output, the run, sequences and the arithmetic are read but left
// out: every digit is taken (single precision only when the deep mode
// refuses the text), and the view chooses its arithmetic by depth. A limit
// that is the automatic one of the pasted window stays automatic. A text
// with --c alone sets C and keeps the current window. Gives the view and the
// options left out, or the string number of the refusal and its text, which
// says what is missing or wrong.
struct PastedView {
    std::optional<vexmira::ExplorerView> view;
    // The options given that describe no view ("--supersample", ...).
    QStringList dropped;
    int refusal = 0;
    QString refusalText;
};
// With anyGrid (the grid follows the window) a grid the dialog has not is
// taken too.
PastedView ReadPastedView(const QString& text, const vexmira::ExplorerView& current, bool anyGrid = false);

#endif
