#ifndef VEXMIRA_CLI_PYRAMID_LAYOUT_H
#define VEXMIRA_CLI_PYRAMID_LAYOUT_H

#include <cstdint>
#include <string>
#include <vector>

namespace vexmira {

// The tiles of a Deep Zoom pyramid of a picture width x height pixels:
// level L is the picture at ceil(size / 2^(top - L)) pixels, top the
// level at full size and level 0 one pixel; each level is cut into tiles of
// kTileSize pixels, each with kTileOverlap pixels of its neighbours on the
// sides it has them (as vips dzsave writes by default). Tiles are numbered
// from 0 through level 0 first, then each level's tiles row by row from the
// top, each row from the left.
class PyramidLayout {
public:
    static constexpr int kTileSize = 254;
    static constexpr int kTileOverlap = 1;

    struct Level {
        int width;
        int height;
        int columns;  // of tiles
        int rows;
        std::int64_t firstTile;
    };
    // Pixels x0..x1-1 across and y0..y1-1 down (0 the top) of a level.
    struct Rect {
        int x0, y0, x1, y1;
    };

    PyramidLayout(int width, int height);

    int Levels() const { return static_cast<int>(m_levels.size()); }
    const Level& LevelAt(int level) const { return m_levels[level]; }
    std::int64_t TileCount() const { return m_nTiles; }
    // A tile's pixels at its level, overlap included.
    Rect TileRect(int level, int column, int row) const;
    // A row of tiles' pixels: all columns, and the rows of its tiles.
    Rect TileRowRect(int level, int row) const;

private:
    std::vector<Level> m_levels;
    std::int64_t m_nTiles = 0;
};

// The descriptor NAME.dzi of a pyramid of PNG tiles.
std::string DziDescriptor(int width, int height);

// The page NAME.html that shows the pyramid whose descriptor is dziName
// (beside it) with OpenSeadragon, carried in the page, and the view's
// options under the picture. It reads no other file than the tiles, so it
// works from a file:// path and offline.
std::string ViewerPage(const std::string& dziName, int width, int height, const std::string& options);

}  // namespace vexmira

#endif
