/*
 * Checks the picture the view keeps of a computed fractal. The tests cover how grid points map to
 * device pixels, how the mapped screen and paper images compare with a reference painting, when a
 * kept picture still counts as made for a state, and how the picture cache stays within its byte
 * budget. ComputePicture renders a state into a GridImage and passes both to CJuliaPicture::Adopt.
 * The picture tests go through it before IsFor or Map, except where an empty grid leaves the
 * picture with nothing adopted. The mapping puts grid row 0 at the device's bottom edge and rounds
 * halves up. CPictureCache is tested on its own through Keep, Find, Count and Bytes.
 */
#include <cmath>
#include <limits>
#include <utility>

#include <QTest>

#include "engine/render/grid_renderer.h"
#include "picture_reference.h"
#include "ui/julia_picture.h"
#include "ui/picture_cache.h"
#include "ui/picture_mapping.h"

namespace {

// The picture of state computed and kept, as the view's worker hands it over.
void ComputePicture(CJuliaPicture& picture, const vexmira::FractalState& state)
{
    // The picture is rendered on the test's own thread, so IsFor and Map can be called right after
    // with no worker to wait for.
    vexmira::GridImage grid;
    vexmira::GridRenderer().Render(state, grid);
    // Adopt takes the state together with its grid, and IsFor later compares against that state.
    picture.Adopt(state, std::move(grid));
}

}  // namespace

// Each _data slot feeds the slot of the same name one row at a time through QFETCH.
// QTEST_GUILESS_MAIN below runs them without a window system.
class JuliaPictureTest : public QObject {
    Q_OBJECT

private slots:
    void cacheKeepsRecentPicturesWithinItsBudget();
    void mappingPlacesGridPoints_data();
    void mappingPlacesGridPoints();
    void mapEqualsPaintingEveryPoint_data();
    void mapEqualsPaintingEveryPoint();
    void isForTheStateItWasComputedFor_data();
    void isForTheStateItWasComputedFor();
    void notANumberConstantCountsAsUnchanged();
    void emptyAreaGivesNoImage_data();
    void emptyAreaGivesNoImage();
};

void JuliaPictureTest::mappingPlacesGridPoints_data()
{
    // Worked rows: on the same 640x480, the point (160, 120) lands at (160, 480 - 120 = 360).
    // Doubling to 1280x960 turns (7, 5) into (14, 960 - 10 = 950). Shrinking 640 to 300 sends x =
    // 1 to about 0.47, which rounds to 0, and x = 2 to about 0.94, which rounds to 1.
    QTest::addColumn<QSize>("grid");
    QTest::addColumn<QSize>("device");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("pixel");
    QTest::newRow("same size: origin at the bottom")
        << QSize(640, 480) << QSize(640, 480) << QPoint(0, 0) << QPoint(0, 480);
    QTest::newRow("same size: (i, H - j)")
        << QSize(640, 480) << QSize(640, 480) << QPoint(160, 120) << QPoint(160, 360);
    // Grid column 640 maps to x = 640, one past the last pixel of a 640-wide device. This is why
    // the paper image below carries an extra column and row.
    QTest::newRow("same size: top right corner outside")
        << QSize(640, 480) << QSize(640, 480) << QPoint(640, 480) << QPoint(640, 0);
    QTest::newRow("double size: even pixels") << QSize(640, 480) << QSize(1280, 960) << QPoint(7, 5) << QPoint(14, 950);
    QTest::newRow("below a half rounds down") << QSize(640, 480) << QSize(300, 200) << QPoint(1, 1) << QPoint(0, 200);
    QTest::newRow("above a half rounds up") << QSize(640, 480) << QSize(300, 200) << QPoint(2, 2) << QPoint(1, 199);
    // 1 × 2 / 4 is exactly 0.5, so x becomes 1 and y becomes 2 - 1 = 1.
    QTest::newRow("exact half rounds up") << QSize(4, 4) << QSize(2, 2) << QPoint(1, 1) << QPoint(1, 1);
    // The far corner must land exactly on the device's edges, 30000 across and 0 up, even though
    // the device is about 29 times the grid.
    QTest::newRow("large grid, no overflow")
        << QSize(1024, 768) << QSize(30000, 30000) << QPoint(1024, 768) << QPoint(30000, 0);
}

void JuliaPictureTest::mappingPlacesGridPoints()
{
    QFETCH(QSize, grid);
    QFETCH(QSize, device);
    QFETCH(QPoint, point);
    QFETCH(QPoint, pixel);
    // The mapping is built from the four sizes alone, and DeviceX and DeviceY each map one axis
    // independently.
    const PictureMapping mapping(grid.width(), grid.height(), device.width(), device.height());
    QCOMPARE(QPoint(mapping.DeviceX(point.x()), mapping.DeviceY(point.y())), pixel);
}

void JuliaPictureTest::mapEqualsPaintingEveryPoint_data()
{
    QTest::addColumn<QSize>("grid");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("colours");
    QTest::newRow("640x480 on 640x480") << QSize(640, 480) << QSize(640, 480) << 256;
    QTest::newRow("640x480 on 1280x960: 2x2 cells") << QSize(640, 480) << QSize(1280, 960) << 256;
    QTest::newRow("640x480 on a smaller area") << QSize(640, 480) << QSize(333, 251) << 256;
    QTest::newRow("1024x768 on the same 640x480 area") << QSize(1024, 768) << QSize(640, 480) << 256;
    QTest::newRow("800x600, 511 colours, strip squeezed") << QSize(800, 600) << QSize(97, 43) << 511;
    QTest::newRow("uneven stretch") << QSize(640, 480) << QSize(1001, 517) << 256;
    QTest::newRow("one pixel") << QSize(640, 480) << QSize(1, 1) << 256;
}

// The kept, mapped picture must be the one the literal routine paints through
// the same mapping: last point painted wins, the strip covers the picture; on
// the screen each point then fills its cell up to the next point's pixel.
void JuliaPictureTest::mapEqualsPaintingEveryPoint()
{
    QFETCH(QSize, grid);
    QFETCH(QSize, area);
    QFETCH(int, colours);
    vexmira::FractalState state;
    state.m_nWidth = grid.width();
    state.m_nHeight = grid.height();
    state.m_nColors = colours;
    // Red is k itself, so neighbouring entries differ at least there, and a point painted with the
    // wrong index shows up in the comparison. k * 7 wraps modulo 256 when it is narrowed to
    // uint8_t.
    for (int k = 0; k < vexmira::kPaletteEntries; ++k)
        state.m_palette[k] = vexmira::Rgb{std::uint8_t(k), std::uint8_t(k * 7), std::uint8_t(255 - k)};

    CJuliaPicture picture;
    ComputePicture(picture, state);

    // The screen image is exactly the area. Mapped pixels beyond it, such as x = W for grid column
    // W, fall outside it.
    const QImage screen = picture.Map(area, CJuliaPicture::Surface::Screen);
    QCOMPARE(screen.size(), area);
    // The converted copy is what gets compared, so Map may keep whatever format it likes as long
    // as the pixels agree.
    QCOMPARE(screen.convertToFormat(QImage::Format_ARGB32_Premultiplied), FilledPicture(state, area));

    // On paper grid column W and row 0 are not clipped, and every point
    // fills its cell as on the screen: no dots with paper between them.
    const QSize paperSize = area + QSize(1, 1);
    // For a 640x480 area the paper is 641x481, which leaves room for x = 640 and y = 480, where
    // the mapping puts grid column W and row 0.
    const QImage paper = picture.Map(area, CJuliaPicture::Surface::Paper);
    QCOMPARE(paper.size(), paperSize);
    // The paper image must be opaque.
    QVERIFY(!paper.hasAlphaChannel());
    QCOMPARE(paper.convertToFormat(QImage::Format_ARGB32_Premultiplied), FilledPicture(state, area, paperSize));
}

using StateChange = void (*)(vexmira::FractalState&);
// QTest::addColumn needs a type registered as a Qt metatype, so the function pointer type is
// declared here before the data slot uses it.
Q_DECLARE_METATYPE(StateChange)

void JuliaPictureTest::isForTheStateItWasComputedFor_data()
{
    QTest::addColumn<StateChange>("change");
    QTest::addColumn<bool>("stillFor");
    // Each row applies one change to a state the picture was computed for. stillFor says whether
    // IsFor must still accept the changed state.
    QTest::newRow("nothing changed") << StateChange([](vexmira::FractalState&) {}) << true;
    // The drag fields are not part of the comparison, so starting a band keeps the picture.
    QTest::newRow("the drag's own bookkeeping") << StateChange([](vexmira::FractalState& s) {
        s.m_bDragging = 1;
        s.m_xStart = 0.25f;
        s.m_yStart = -0.5f;
    }) << true;
    QTest::newRow("one window edge") << StateChange([](vexmira::FractalState& s) { s.m_xMax = 0.5f; }) << false;
    QTest::newRow("one palette entry") << StateChange([](vexmira::FractalState& s) {
        s.m_palette[3] = vexmira::Rgb{1, 2, 3};
    }) << false;
    QTest::newRow("grid size") << StateChange([](vexmira::FractalState& s) {
        s.m_nWidth = 80;
        s.m_nHeight = 60;
    }) << false;
    QTest::newRow("iteration limit") << StateChange([](vexmira::FractalState& s) { ++s.m_nMaxIter; }) << false;
    // nextafter gives the smallest possible change to the float. The comparison must therefore be
    // exact, not within a tolerance.
    QTest::newRow("C one float step away")
        << StateChange([](vexmira::FractalState& s) { s.m_cy = std::nextafter(s.m_cy, 1.0f); }) << false;
}

void JuliaPictureTest::isForTheStateItWasComputedFor()
{
    QFETCH(StateChange, change);
    QFETCH(bool, stillFor);
    vexmira::FractalState state;
    state.m_nWidth = 40;
    state.m_nHeight = 30;
    CJuliaPicture picture;
    // A picture that has adopted nothing matches no state, not even a default one.
    QVERIFY(!picture.IsFor(state));
    ComputePicture(picture, state);
    QVERIFY(picture.IsFor(state));
    change(state);
    QCOMPARE(picture.IsFor(state), stillFor);
}

// A constant that is not a number compares equal to itself, bit for bit,
// so that it does not force a recompute on every paint.
void JuliaPictureTest::notANumberConstantCountsAsUnchanged()
{
    vexmira::FractalState state;
    state.m_nWidth = 40;
    state.m_nHeight = 30;
    state.m_cx = std::numeric_limits<float>::quiet_NaN();
    CJuliaPicture picture;
    ComputePicture(picture, state);
    // Under an ordinary float == this would fail, because NaN never equals itself.
    QVERIFY(picture.IsFor(state));
}

void JuliaPictureTest::emptyAreaGivesNoImage_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QSize>("grid");
    QTest::newRow("no width") << QSize(0, 480) << QSize(640, 480);
    QTest::newRow("no height") << QSize(640, 0) << QSize(640, 480);
    QTest::newRow("negative") << QSize(-3, -3) << QSize(640, 480);
    QTest::newRow("no grid") << QSize(640, 480) << QSize(0, 0);
}

void JuliaPictureTest::emptyAreaGivesNoImage()
{
    QFETCH(QSize, area);
    QFETCH(QSize, grid);
    vexmira::FractalState state;
    state.m_nWidth = grid.width();
    state.m_nHeight = grid.height();
    CJuliaPicture picture;
    // With a 0x0 grid nothing is computed, so Map is asked of a picture that never adopted a grid.
    if (!grid.isEmpty())
        ComputePicture(picture, state);
    // Both surfaces give a null QImage, which callers can test with isNull() before painting.
    QVERIFY(picture.Map(area, CJuliaPicture::Surface::Screen).isNull());
    QVERIFY(picture.Map(area, CJuliaPicture::Surface::Paper).isNull());
}

// The least recently used picture goes first when the budget is full; a
// picture found again counts as used.
void JuliaPictureTest::cacheKeepsRecentPicturesWithinItsBudget()
{
    vexmira::GridImage grid;
    grid.columns = 10;
    grid.rows = 10;
    // With 32-bit pixels, 100 pixels take 400 bytes, which is the 400 in one below.
    grid.pixels.assign(100, 7);
    const auto stateWith = [](float cx) {
        vexmira::FractalState s;
        s.m_cx = cx;
        return s;
    };
    const auto plane = [](const vexmira::FractalState& s) { return vexmira::PlaneOf(s, vexmira::Precision::Single); };
    // Each kept picture counts its pixel bytes plus one FractalState. A budget of 3 * one
    // therefore holds exactly three such pictures.
    const std::size_t one = 400 + sizeof(vexmira::FractalState);
    CPictureCache cache(3 * one);
    for (const float cx : {0.1f, 0.2f, 0.3f})
        cache.Keep(stateWith(cx), plane(stateWith(cx)), grid);
    QCOMPARE(cache.Count(), std::size_t(3));
    QCOMPARE(cache.Bytes(), 3 * one);
    // Finding 0.1 again makes it the most recent picture, so 0.2 becomes the oldest.
    QVERIFY(cache.Find(stateWith(0.1f), plane(stateWith(0.1f))).has_value());
    // A fourth picture over a full budget drops one: 0.2, because 0.1 was just used.
    cache.Keep(stateWith(0.4f), plane(stateWith(0.4f)), grid);
    QCOMPARE(cache.Count(), std::size_t(3));
    QVERIFY2(!cache.Find(stateWith(0.2f), plane(stateWith(0.2f))), "the least recently used goes first");
    const std::optional<vexmira::GridImage> kept = cache.Find(stateWith(0.1f), plane(stateWith(0.1f)));
    QVERIFY(kept && kept->pixels == grid.pixels);
    // A deep plane is another picture than the single one of the same state.
    QVERIFY(!cache.Find(stateWith(0.1f), vexmira::PlaneOf(stateWith(0.1f), vexmira::Precision::Deep)));
    // Larger than the whole budget: not kept, nothing dropped.
    vexmira::GridImage huge = grid;
    // 4 * one pixels of four bytes each come to 16 * one bytes, far above the 3 * one budget.
    huge.pixels.assign(4 * one, 1);
    cache.Keep(stateWith(0.5f), plane(stateWith(0.5f)), huge);
    // The count stays at 3: the huge picture is not kept, and no room was made for it.
    QCOMPARE(cache.Count(), std::size_t(3));
}

QTEST_GUILESS_MAIN(JuliaPictureTest)
#include "tst_julia_picture.moc"
