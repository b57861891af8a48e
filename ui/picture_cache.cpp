/*
 * Keeps recent grids in a list ordered most recently used first. Keep and Find both locate an
 * entry with a linear Lookup and splice a hit to the front. Keep evicts from the back until the
 * new entry's estimated bytes fit within the budget.
 */
#include "picture_cache.h"

#include "julia_picture.h"

namespace {

// Counts four bytes per pixel, the state's fixed size and the lengths of the plane's six digit
// strings; nothing else the entry holds is counted.
std::size_t EntryBytes(const vexmira::Plane& plane, const vexmira::GridImage& grid)
{
    const vexmira::DeepView& d = plane.digits;
    return grid.pixels.size() * sizeof(std::uint32_t) + sizeof(vexmira::FractalState) + d.xMin.size() + d.xMax.size() +
           d.yMin.size() + d.yMax.size() + d.cx.size() + d.cy.size();
}

}  // namespace

std::list<CPictureCache::Entry>::iterator CPictureCache::Lookup(const vexmira::FractalState& state,
                                                                const vexmira::Plane& plane)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (SamePicture(it->state, it->plane, state, plane))
            return it;
    }
    return m_entries.end();
}

void CPictureCache::Keep(const vexmira::FractalState& state, const vexmira::Plane& plane,
                         const vexmira::GridImage& grid)
{
    // A picture already kept is only moved to the front; its stored grid is not replaced by the
    // new one.
    if (const auto it = Lookup(state, plane); it != m_entries.end()) {
        m_entries.splice(m_entries.begin(), m_entries, it);
        return;
    }
    const std::size_t bytes = EntryBytes(plane, grid);
    if (bytes > m_nBudget)
        return;
    // With a budget of 100 holding 70 bytes, a 50-byte entry drops entries from the back until the
    // total is 50 or less.
    while (!m_entries.empty() && m_nBytes + bytes > m_nBudget) {
        m_nBytes -= m_entries.back().bytes;
        m_entries.pop_back();
    }
    m_entries.push_front(Entry{state, plane, grid, bytes});
    m_nBytes += bytes;
}

std::optional<vexmira::GridImage> CPictureCache::Find(const vexmira::FractalState& state, const vexmira::Plane& plane)
{
    const auto it = Lookup(state, plane);
    if (it == m_entries.end())
        return std::nullopt;
    m_entries.splice(m_entries.begin(), m_entries, it);
    return it->grid;
}
