#ifndef VEXMIRA_ENGINE_CORE_BASIC_WINDOW_H
#define VEXMIRA_ENGINE_CORE_BASIC_WINDOW_H

namespace vexmira {

// A rectangle of the plane in the numbers of one precision: the values at
// grid columns 0 and W and rows 0 and H, in either order.
template <class T>
struct BasicWindow {
    T xMin{};
    T xMax{};
    T yMin{};
    T yMax{};
    friend bool operator==(const BasicWindow&, const BasicWindow&) = default;
};

}  // namespace vexmira

#endif
