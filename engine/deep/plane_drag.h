#ifndef VEXMIRA_ENGINE_DEEP_PLANE_DRAG_H
#define VEXMIRA_ENGINE_DEEP_PLANE_DRAG_H

#include <string>

#include "engine/core/drag_zoom.h"
#include "engine/view/plane.h"

namespace vexmira {

// The drag of the double mode: the press point kept in double, and its
// client pixel.
struct DoubleDrag {
    bool open = false;
    double xStart = 0.0;
    double yStart = 0.0;
    int pressX = 0;
    int pressY = 0;
};

// The press and release steps of the double mode: the same rule as
// BeginDragZoom and EndDragZoom on the plane's window, every value in double
// (one third is the double 1/3) and nothing rounded to single precision.
bool BeginDragZoom(const Plane& plane, DoubleDrag& drag, ClientSize client, int px, int py);
bool EndDragZoom(Plane& plane, DoubleDrag& drag, ClientSize client, int px, int py);

// The drag of the deep precision: the press point as exact decimal text, and
// its client pixel.
struct DeepDrag {
    bool open = false;
    std::string xStart;
    std::string yStart;
    int pressX = 0;
    int pressY = 0;
};

// The press and release steps of the deep precision, on a deep plane: the
// same rule, computed in decimal. Press and release points are exact but
// for the division of the window by the client size, which is rounded
// kGuardDigits digits below the window's size; the new window's height is
// two thirds of its width, rounded likewise.
bool BeginDragZoom(const Plane& plane, DeepDrag& drag, ClientSize client, int px, int py);
bool EndDragZoom(Plane& plane, DeepDrag& drag, ClientSize client, int px, int py);

}  // namespace vexmira

#endif
