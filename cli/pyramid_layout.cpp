/*
 * Computes the geometry of a Deep Zoom tile pyramid and builds the two texts that describe and
 * show it. The constructor builds the levels from one pixel up to full size, each halved upward
 * from the full size, and numbers tiles across levels through firstTile. TileRect takes the
 * vertical extent from TileRowRect and adds its own columns plus overlap. DziDescriptor and
 * ViewerPage put the same tile size, overlap and picture size into the XML and into the page's
 * inline tile source.
 */
#include "pyramid_layout.h"

#include <algorithm>

#include "openseadragon_script.h"

namespace vexmira {

namespace {

// Rounding up at each halving gives the same result as rounding once. For 1001 halved three times:
// 501, 251, 126, which is ceil(1001 / 8).
int HalvedUp(int size, int times)
{
    // ceil(size / 2^times) without overflow for the sizes the grid allows.
    for (int n = 0; n < times; ++n)
        size = (size + 1) / 2;
    return size;
}

// The smallest count with 2^levels >= n: 1 gives 0, 1000 gives 10. The 1LL keeps the shift from
// overflowing an int.
int CeilLog2(int n)
{
    int levels = 0;
    while ((1LL << levels) < n)
        ++levels;
    return levels;
}

// Text for an HTML page or an XML attribute.
std::string Escaped(const std::string& text)
{
    // Only these four characters are replaced, so attributes written with this text must use
    // double quotes.
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Text inside a JavaScript string in double quotes, in a script element.
std::string ScriptString(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '<')
            out += "\\u003c";
        else
            out += c;
    }
    return out;
}

}  // namespace

PyramidLayout::PyramidLayout(int width, int height)
{
    // top is the number of halvings that bring the longer side to one pixel. For 1000 x 600, top
    // is 10: level 0 is 1 x 1 and level 10 is 1000 x 600.
    const int top = CeilLog2(std::max(width, height));
    for (int level = 0; level <= top; ++level) {
        Level l;
        l.width = HalvedUp(width, top - level);
        l.height = HalvedUp(height, top - level);
        // Tile counts round up. A level 1000 wide has (1000 + 253) / 254 = 4 columns, the last 238
        // pixels wide.
        l.columns = (l.width + kTileSize - 1) / kTileSize;
        l.rows = (l.height + kTileSize - 1) / kTileSize;
        // A level's first tile number is the count of tiles in all smaller levels, so numbering
        // starts with level 0.
        l.firstTile = m_nTiles;
        m_nTiles += static_cast<std::int64_t>(l.columns) * l.rows;
        m_levels.push_back(l);
    }
}

PyramidLayout::Rect PyramidLayout::TileRowRect(int level, int row) const
{
    const Level& l = m_levels[level];
    // The band reaches kTileOverlap rows into its neighbours, clipped at the level's edges. For
    // row 1 of a level 600 high, it covers rows 253 to 508.
    return {0, std::max(0, row * kTileSize - kTileOverlap), l.width,
            std::min(l.height, (row + 1) * kTileSize + kTileOverlap)};
}

PyramidLayout::Rect PyramidLayout::TileRect(int level, int column, int row) const
{
    const Level& l = m_levels[level];
    const Rect band = TileRowRect(level, row);
    // Columns get the same overlap and clipping as rows, so a tile is its row's band cut across.
    return {std::max(0, column * kTileSize - kTileOverlap), band.y0,
            std::min(l.width, (column + 1) * kTileSize + kTileOverlap), band.y1};
}

std::string DziDescriptor(int width, int height)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Image xmlns=\"http://schemas.microsoft.com/deepzoom/2008\" Format=\"png\" Overlap=\"" +
           std::to_string(PyramidLayout::kTileOverlap) + "\" TileSize=\"" + std::to_string(PyramidLayout::kTileSize) +
           "\">\n  <Size Width=\"" + std::to_string(width) + "\" Height=\"" + std::to_string(height) +
           "\"/>\n</Image>\n";
}

std::string ViewerPage(const std::string& dziName, int width, int height, const std::string& options)
{
    // The descriptor's values are given inline: a page opened from a file
    // may not read another file as data, only show its pictures. The
    // canvas drawer draws such pictures; WebGL would refuse them. The
    // picture takes the window's width in its own proportions, as far as
    // the window's height allows.
    const std::string stem = dziName.substr(0, dziName.size() - 4);
    // The stem drops the last four characters of dziName, taken to be ".dzi". The tile URL is the
    // stem's "_files/" folder relative to the page, with the size and tile values as strings, as
    // in the descriptor.
    return "<!DOCTYPE html>\n"
           "<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           Escaped(stem) +
           "</title>\n<style>\n"
           "html, body { margin: 0; background: #000; color: #ccc; }\n"
           "#picture { width: 100vw; aspect-ratio: " +
           std::to_string(width) + " / " + std::to_string(height) +
           "; max-height: calc(100vh - 64px); }\n"
           "#options { height: 64px; box-sizing: border-box; padding: 0.4em; overflow: auto; "
           "font: 12px monospace; word-break: break-all; }\n"
           "</style>\n</head>\n<body>\n<div id=\"picture\"></div>\n<div id=\"options\">" +
           Escaped(options) + "</div>\n<script>\n" + std::string(kOpenSeadragonScript) +
           "\n</script>\n<script>\n"
           "var viewer = OpenSeadragon({\n"
           "  id: \"picture\",\n"
           "  drawer: \"canvas\",\n"
           "  showNavigationControl: false,\n"
           "  tileSources: { Image: { xmlns: \"http://schemas.microsoft.com/deepzoom/2008\",\n"
           "    Url: \"" +
           ScriptString(stem) + "_files/\", Format: \"png\", Overlap: \"" +
           std::to_string(PyramidLayout::kTileOverlap) + "\", TileSize: \"" + std::to_string(PyramidLayout::kTileSize) +
           "\",\n    Size: { Width: \"" + std::to_string(width) + "\", Height: \"" + std::to_string(height) +
           "\" } } }\n"
           "});\n"
           "// The levels whose tiles have loaded and where the picture is\n"
           "// drawn, for whoever checks the page.\n"
           "viewer.addHandler(\"tile-loaded\", function (event) {\n"
           "  var levels = (document.body.dataset.levels || \"\").split(\" \").filter(Boolean);\n"
           "  if (levels.indexOf(String(event.tile.level)) < 0)\n"
           "    levels.push(String(event.tile.level));\n"
           "  document.body.dataset.levels = levels.join(\" \");\n"
           "  var r = viewer.viewport.viewportToViewerElementRectangle(viewer.world.getItemAt(0).getBounds(true));\n"
           "  document.body.dataset.drawn = [r.x, r.y, r.width, r.height].join(\" \");\n"
           "});\n"
           "</script>\n</body>\n</html>\n";
}

}  // namespace vexmira
