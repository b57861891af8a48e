#ifndef VEXMIRA_ENGINE_DEEP_VIEW_WINDOW_H
#define VEXMIRA_ENGINE_DEEP_VIEW_WINDOW_H

#include <string>
#include <vector>

#include "engine/core/fractal_state.h"
#include "engine/view/plane.h"
#include "engine/view/view_options.h"

namespace vexmira {

// The window and C a view reading gives: the state's window and C in single
// precision, and the plane in the reading's precision.
struct WindowOfView {
    FractalState state;
    Plane plane;
};

// Settles the window and C of reading in its precision: by corners or by
// centre and size, every digit kept, with the drags applied in order, each
// as the desktop view makes it. window.state comes in with the reading's
// grid and goes out with the window and C as near as single precision
// holds them. The error names the option that made the window unusable.
std::string ReadWindow(const ViewReading& reading, WindowOfView& window);

// The corners of a window given by centre and size, in double: the height
// is two thirds of the width unless given.
std::string WindowAroundCentre(const CentreOptions& c, std::vector<double>& window);

// The same in the deep precision, exact but for two thirds of the width.
std::string DeepWindowAroundCentre(const CentreOptions& c, DeepView& view);

// count numbers of the deep precision in text, named name in an error.
std::string ReadDeepNumbers(const char* name, const std::string& text, std::size_t count, const char* expected,
                            std::vector<std::string>& numbers);

// A deep window must run from left to right and from bottom to top.
bool DeepWindowIsUsable(const DeepView& view);
inline constexpr const char* kDeepWindowProblem =
    "the window is empty or reversed: XMIN must be below XMAX and YMIN below YMAX";

// Why a deep window may be refused, though every number is good.
inline constexpr const char* kDeepTooDeep = "the window is too deep to compute";

// The four corners of a deep window in text, as the option name gives them:
// numbers of the deep precision, the window running left to right and
// bottom to top.
std::string ReadDeepCorners(const char* name, const std::string& text, DeepView& view);

// The limit of --max-iter auto for a picture of the plane: AutoMaxIter of its
// window, within 1..kMaxIterLimit.
int AutoIterationLimit(const Plane& plane);

}  // namespace vexmira

#endif
