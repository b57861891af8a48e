#ifndef VEXMIRA_ENGINE_EXPLORER_EXPLORER_VIEW_H
#define VEXMIRA_ENGINE_EXPLORER_EXPLORER_VIEW_H

#include <optional>
#include <string>

#include "engine/core/fractal_state.h"
#include "engine/deep/plane_drag.h"
#include "engine/view/plane.h"

namespace vexmira {

// What the desktop program shows and explores. While single precision
// resolves the window, the state alone describes the picture, computed as
// the original program computes it. Past that point the window and C are a
// deep plane of exact decimal text, and the state's window and C hold only
// their nearest floats (which tell whether someone else has replaced them).
struct ExplorerView {
    FractalState state;
    std::optional<Plane> deep;
    // C was chosen with digits floats do not hold (SetViewC): the view stays
    // deep at every depth while it keeps that C.
    bool exactC = false;
    // In single precision, the exact decimal window that the wheel and the
    // keys moved to, of which the state's floats are the rounding: those
    // moves run on it and round once, so that zooming in and out again
    // gives back the same floats. Empty when the floats are all there is.
    std::optional<Plane> exact;

    bool IsDeep() const { return deep.has_value(); }
};

// Whether single precision resolves the state's window on its grid: the
// window is finite and not empty, and neighbouring columns and rows start
// from distinct values, computed as the picture computes them.
bool SingleResolves(const FractalState& state);

// The limit 200 stands for the automatic one past single precision's reach:
// the deep mode's AutoMaxIter of the window. Any other limit is kept.
inline constexpr int kExplorerDefaultMaxIter = 200;
int PictureMaxIter(const ExplorerView& view);

// What the picture is computed from: the state with the limit of
// PictureMaxIter, and the deep plane or the state's own window and C in
// single precision.
FractalState PictureState(const ExplorerView& view);
Plane PicturePlane(const ExplorerView& view);

// Whether two views have the same arithmetic and, when deep, the same
// digits. Comparing their states is left to the caller.
bool SameDeep(const ExplorerView& a, const ExplorerView& b);

// Brings the deep plane in line with the state after the state was changed
// from outside (the parameters dialog, a new document): a window that is no
// longer the deep plane's ends the deep mode, a new C replaces the deep C
// by the floats' exact values. Then chooses the arithmetic: deep when single
// precision no longer resolves the window, single again when the deep
// window's nearest floats are resolved.
void SettleView(ExplorerView& view);

// Makes C = cx + cy i (decimal text of any length) the view's constant,
// every digit kept: a C that floats hold exactly keeps the view as it is but
// for C; any other makes the view deep (a window single precision resolves
// is then computed in the deep precision too, so that no digit of C is
// lost). False, leaving the view alone, for text that is not a number or a
// C the deep renderer cannot take, and when C is already this value.
bool SetViewC(ExplorerView& view, const std::string& cx, const std::string& cy);
// C typed with every digit (empty: not typed). While the view is deep and
// the state's C is a typed number's nearest float, the deep C takes the
// typed digits; the floats and the arithmetic stay as they are.
void SetTypedC(ExplorerView& view, const std::string& cx, const std::string& cy);

// Makes plane the view's window and C, rounding the state's floats to it,
// and settles the arithmetic. The plane must be deep.
void SetDeepPlane(ExplorerView& view, const Plane& plane);

// The moves of the explorer. A drag runs in single precision as before while
// the result is resolved; the zooms and pans run in exact decimal on the
// exact window (or a single window's floats taken exactly) and round the
// result once to single precision while it is resolved. Otherwise the view
// turns deep.
// Each returns false, leaving the view alone, when nothing changes or the
// result would not be a usable window.
//
// The release of a drag: the press is the state's (BeginDragZoom on the
// state), the rule that of EndDragZoom. Clears the drag.
bool EndDragZoom(ExplorerView& view, ClientSize client, int px, int py);
// Zoom by 2 about the point under client pixel (px, py), or about the
// window's centre.
bool ZoomView(ExplorerView& view, ClientSize client, double px, double py, bool zoomIn);
bool ZoomViewAtCentre(ExplorerView& view, bool zoomIn);
// Moves by eighths of the window (columns to the right, rows upwards).
bool PanView(ExplorerView& view, int columns, int rows);

// The window a drag from the state's press to client pixel (px, py) would
// give, in client pixels of the present window (fractional, y downwards):
// the rectangle shown while dragging. Empty (nothing) when the release would
// keep the window.
struct ClientRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};
std::optional<ClientRect> DragRect(const ExplorerView& view, ClientSize client, int px, int py);

// "Ir a...": the window of the given centre ("RE,IM") and width, two thirds
// as high, every digit kept (deep where single precision does not resolve
// it); C stays. Returns false, leaving the view alone, for text that is not
// two numbers and a positive one, or a window the deep mode cannot take.
bool GoToCentre(ExplorerView& view, const std::string& centre, const std::string& width);

// The window's centre ("RE,IM") and width as exact decimal text.
struct CentreText {
    std::string centre;
    std::string width;
};
CentreText ViewCentre(const ExplorerView& view);

// The window's width in two significant digits: "3.6", "0.012", "1.2e-1000".
std::string WidthText(const ExplorerView& view);

// The plane coordinates under client pixel (px, py) as decimal text, with
// as many decimals as tell neighbouring grid points apart; nothing when that
// takes more than maxDigits significant digits.
struct PointText {
    std::string x;
    std::string y;
};
// At most maxDecimals decimals are shown (fewer digits where room is short).
std::optional<PointText> PointerPoint(const ExplorerView& view, ClientSize client, double px, double py, int maxDigits,
                                      long maxDecimals = 1000000);

}  // namespace vexmira

#endif
