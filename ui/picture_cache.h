#ifndef VEXMIRA_UI_PICTURE_CACHE_H
#define VEXMIRA_UI_PICTURE_CACHE_H

#include <cstddef>
#include <list>
#include <optional>

#include "engine/core/fractal_state.h"
#include "engine/render/grid_image.h"
#include "engine/view/plane.h"

// The pictures shown last, kept within a memory budget, so that Deshacer and
// Rehacer (or any way back to a recent view) show a picture at once instead
// of computing it again. The least recently used go first.
class CPictureCache {
public:
    // 64 MiB holds about fifty pictures of the 640x480 grid.
    static constexpr std::size_t kDefaultBudget = std::size_t(64) << 20;

    explicit CPictureCache(std::size_t budgetBytes = kDefaultBudget) : m_nBudget(budgetBytes) {}

    // Keeps a copy of grid as the picture of state and plane; a picture
    // larger than the whole budget is not kept.
    void Keep(const vexmira::FractalState& state, const vexmira::Plane& plane, const vexmira::GridImage& grid);

    // The kept picture of state and plane, which becomes the most recently
    // used; nothing when none is kept.
    std::optional<vexmira::GridImage> Find(const vexmira::FractalState& state, const vexmira::Plane& plane);

    std::size_t Count() const { return m_entries.size(); }
    std::size_t Bytes() const { return m_nBytes; }

private:
    struct Entry {
        vexmira::FractalState state;
        vexmira::Plane plane;
        vexmira::GridImage grid;
        std::size_t bytes = 0;
    };

    std::list<Entry>::iterator Lookup(const vexmira::FractalState& state, const vexmira::Plane& plane);

    std::size_t m_nBudget;
    std::size_t m_nBytes = 0;
    // Most recently used first.
    std::list<Entry> m_entries;
};

#endif
