/*
 * Qt Test suite that drives CVexmiraView with synthetic mouse, wheel, key and context-menu events,
 * modal dialog drivers and the clipboard. It checks the view's state, signals, undo history and
 * grabbed client image against FilledPicture or a fresh GridRenderer render. The helpers place
 * events in client coordinates, grab the client area, and bound long waits with a Watchdog. Two
 * pieces of state are shared: the view's static wait budget, set once by initTestCase, and
 * g_bBackgroundOnly. BackgroundOnly changes both for one scope and restores both on exit, so the
 * tests that follow it still get a finished picture on every paint.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include "engine/core/view_moves.h"
#include "engine/deep/decimal_text.h"
#include "engine/explorer/explorer_view.h"
#include "engine/render/grid_renderer.h"
#include "picture_reference.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "tests/qt_test_helpers/modal_dialog_driver.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"
#include "tests/support/watchdog.h"
#include "ui/go_to_dlg.h"
#include "ui/iterations_dlg.h"
#include "ui/settings_dlg.h"
#include "ui/vexmira_view.h"

namespace {

// Long enough for the slowest picture here in a sanitizer build on a loaded
// machine; the waits end as soon as the picture is in.
constexpr int kPictureTimeoutMs = 60000;
// Same span as kPictureTimeoutMs, in the chrono form that Watchdog and SetWaitBudget take; the
// integer form serves qWaitFor and the failure text (60000 ms reads as "60 s").
constexpr std::chrono::milliseconds kPictureWait(kPictureTimeoutMs);

// Whether a BackgroundOnly lives: pictures then come later by design.
bool g_bBackgroundOnly = false;

// What the view shows in its client area, in device pixels. Outside
// BackgroundOnly the paint waits for the picture of the view as it stands,
// up to kPictureWait; a picture still computing after it fails the test.
QImage ClientImage(CVexmiraView& view)
{
    // Grabs only contentsRect, so the frame is left out, and converts to one fixed format so that
    // QCOMPARE against FilledPicture compares pixels and not storage formats.
    QImage image = view.grab(view.contentsRect()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Checked after the grab because the grab's paint is where the view waits; if it is still
    // computing afterwards, the image holds the last picture rather than the current one.
    if (!g_bBackgroundOnly && view.IsComputing())
        QTest::qFail(
            qPrintable(
                QStringLiteral("the picture of the view did not come within %1 s").arg(kPictureTimeoutMs / 1000)),
            __FILE__, __LINE__);
    return image;
}

// The view's own wait for the exact picture has no limit (printing needs
// the picture, however long it takes); here a picture that has not come
// within kPictureWait ends the test program, naming it.
void WaitForPicture(CVexmiraView& view, const char* what)
{
    // The watchdog lives exactly as long as the unbounded wait below; `what` names the wait in the
    // message if the limit passes.
    const Watchdog watchdog(kPictureWait, what);
    view.WaitForPicture();
}

// Offsets the client point by the contents origin so that (0, 0) is the first picture pixel. A
// release reports no buttons held, while a press or move reports the button; a move sent with
// Qt::NoButton therefore carries no held buttons.
void SendMouse(CVexmiraView& view, QEvent::Type type, Qt::MouseButton button, QPoint clientPoint)
{
    const QPointF local = clientPoint + view.contentsRect().topLeft();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, view.mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// The angle is in eighths of a degree as QWheelEvent expects: 120 is one notch and negative turns
// backward. The pixel delta is left empty, so the view sees only the angle.
void SendWheel(CVexmiraView& view, QPoint clientPoint, int angle)
{
    const QPointF local = clientPoint + view.contentsRect().topLeft();
    QWheelEvent event(local, view.mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &event);
}

// A single-precision plane window, in the same order as FractalState's four bounds.
struct WindowF {
    float xMin, xMax, yMin, yMax;
};

WindowF WindowOf(const vexmira::FractalState& s)
{
    return {s.m_xMin, s.m_xMax, s.m_yMin, s.m_yMax};
}

// Each of the four edges must lie within 1e-6 of the other window's edge; SameWindow below
// requires exact equality instead.
bool Near(const WindowF& a, const WindowF& b)
{
    const auto near = [](float x, float y) { return std::abs(x - y) < 1e-6f; };
    return near(a.xMin, b.xMin) && near(a.xMax, b.xMax) && near(a.yMin, b.yMin) && near(a.yMax, b.yMax);
}

// Only used to print the actual window when a Near check fails.
QString Text(const WindowF& w)
{
    return QStringLiteral("[%1, %2] x [%3, %4]").arg(w.xMin).arg(w.xMax).arg(w.yMin).arg(w.yMax);
}

// The tests below this one's users wait for every picture, as if it were
// computed in place; these leave every picture to the background.
class BackgroundOnly {
public:
    // A zero budget means a paint never waits, so every new picture is left to the background
    // worker while the view keeps showing the last one.
    BackgroundOnly()
    {
        CVexmiraView::SetWaitBudget(std::chrono::milliseconds(0));
        g_bBackgroundOnly = true;
    }
    ~BackgroundOnly()
    {
        // Restores the same budget that initTestCase sets, so the tests that follow again read
        // finished pictures.
        CVexmiraView::SetWaitBudget(kPictureWait);
        g_bBackgroundOnly = false;
    }
    // Not copyable, so the restore in the destructor runs once for each change.
    BackgroundOnly(const BackgroundOnly&) = delete;
    BackgroundOnly& operator=(const BackgroundOnly&) = delete;
};

// A picture that costs more than the default: C = 0 fills the unit disc,
// whose points all run to the limit. Any picture takes several bands.
vexmira::FractalState SlowState(int maxIter)
{
    vexmira::FractalState state;
    state.m_cx = 0.0f;
    state.m_cy = 0.0f;
    // The limit sets the cost: kSlowLimit for the timing tests and 20000 for the deletion test,
    // which needs a computation still running.
    state.m_nMaxIter = maxIter;
    return state;
}

// A point of the Julia set of the default C (0.36f + 0.1f i, exactly
// 0.36000001430511474609375 + 0.100000001490116119384765625 i), to 60
// digits: drags centred on it find detail at every depth.
constexpr const char* kEdgeX = "0.126641909134518549677158841839008227986189119020629298903838";
constexpr const char* kEdgeY = "1.076082316674632881381760677058379699965377332375234662445297";

// The client pixel of the plane point (x, y) in the view's window.
QPoint PixelOf(const vexmira::ExplorerView& view, QSize client, const char* x, const char* y)
{
    // A deep view uses its own deep plane; a single-precision one is first converted to a Deep
    // plane, so both take the same decimal-text arithmetic. With the default window x in [-1.8,
    // 1.8] on 640 columns, x = 0 gives (0 + 1.8) / 3.6 * 640 = 320.
    const vexmira::Plane plane = view.IsDeep() ? *view.deep : vexmira::PlaneOf(view.state, vexmira::Precision::Deep);
    using namespace vexmira::decimal_text;
    const vexmira::DeepView& d = plane.digits;
    // Column grows with x from xMin; the row is measured down from yMax, because the top row of
    // the picture shows the largest y.
    return {int(std::lround(Ratio(Subtract(x, d.xMin), Subtract(d.xMax, d.xMin)) * client.width())),
            int(std::lround(Ratio(Subtract(d.yMax, y), Subtract(d.yMax, d.yMin)) * client.height()))};
}

// Iteration limit for SlowState in the progress, replacement and printing tests: slow enough to be
// seen computing, yet finished within the time-out.
constexpr int kSlowLimit = 400;

}  // namespace

// Every slot below builds its own CVexmiraView, so no test depends on another test's view.
class VexmiraViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheMappedPicture_data();
    void showsTheMappedPicture();
    void repaintsWithoutRecomputing();
    void dragZooms_data();
    void dragZooms();
    void pictureStaysDuringTheDrag();
    void doubleClickStartsNoDrag();
    void pressOutsideOrReleaseAloneDoNothing();
    void rightClickThenCancelChangesNothing();
    void rightClickThenOkRepaints();
    void rightClickOutsideOpensNothing();
    void clicksLeaveThePicture();
    void losingTheMouseEndsTheDrag_data();
    void losingTheMouseEndsTheDrag();
    void rightPressDuringDragThenOkShowsThePicture();
    void keyboardOpensTheDialog_data();
    void keyboardOpensTheDialog();
    void scaledScreenShowsBlocksOfTheLogicalPicture();
    void zeroSizedClientAreaDrawsNothing();
    void eachStepIsUndoneAndRedoneExactly_data();
    void eachStepIsUndoneAndRedoneExactly();
    void newStepDropsTheRedoSteps();
    void dialogOkWithoutChangesIsNoStep();
    void typedCKeepsEveryDigitInADeepView();
    void iterationLimitReadsANumberOrAutomatic_data();
    void iterationLimitReadsANumberOrAutomatic();
    void iterationLimitAndGoToAreOneStepEach();
    void bandShowsTheWindowOfTheRelease_data();
    void bandShowsTheWindowOfTheRelease();
    void escapeCancelsTheDrag();
    void releaseWithinTheDragDistanceIsAClick_data();
    void releaseWithinTheDragDistanceIsAClick();
    void wheelKeepsThePointUnderThePointer_data();
    void wheelKeepsThePointUnderThePointer();
    void keysZoomAndMove_data();
    void keysZoomAndMove();
    void pointerTextTellsGridPointsApart_data();
    void pointerTextTellsGridPointsApart();
    void zoomsPastSinglePrecisionAndBack();
    void pictureTheEngineRefusesKeepsTheLastOne();
    void newerRequestReplacesTheComputingPicture_data();
    void newerRequestReplacesTheComputingPicture();
    void progressRisesThenEnds();
    void deletingTheViewDuringAComputationEnds();
    void printingWaitsForTheExactPicture();
    void undoAndRedoShowKeptPicturesAtOnce();
};

void VexmiraViewTest::initTestCase()
{
    // Standard paths point at test locations, so nothing the view stores touches the user's own
    // files.
    QStandardPaths::setTestModeEnabled(true);
    // A slow machine or a sanitizer build must not turn a picture that these
    // tests read at once into a background one.
    CVexmiraView::SetWaitBudget(kPictureWait);
}

// Each row gives a client size and a grid size. The picture must be the grid mapped onto the
// client: equal, scaled up into even blocks, uneven cells, or shrunk.
void VexmiraViewTest::showsTheMappedPicture_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("grid");
    QTest::newRow("640x480 grid on 640x480") << QSize(640, 480) << QSize(640, 480);
    QTest::newRow("640x480 grid on 1280x960: filled cells") << QSize(1280, 960) << QSize(640, 480);
    QTest::newRow("1300x1000: uneven cells") << QSize(1300, 1000) << QSize(640, 480);
    QTest::newRow("toolbar hidden: 640x505") << QSize(640, 505) << QSize(640, 480);
    QTest::newRow("smaller client area") << QSize(401, 299) << QSize(640, 480);
    QTest::newRow("grid 1024x768, same client area") << QSize(640, 480) << QSize(1024, 768);
}

void VexmiraViewTest::showsTheMappedPicture()
{
    QFETCH(QSize, client);
    QFETCH(QSize, grid);
    CVexmiraView view;
    // The client size is set before the grid is changed; the grid size is written straight into
    // the state and takes effect at the next paint.
    SetClientSize(view, client);
    view.State().m_nWidth = grid.width();
    view.State().m_nHeight = grid.height();
    // ClientSize must equal the requested size, with no toolbar or frame counted in it.
    QCOMPARE(view.ClientSize(), client);
    QCOMPARE(ClientImage(view), FilledPicture(view.State(), client));
}

void VexmiraViewTest::repaintsWithoutRecomputing()
{
    // Two grabs at one size and one at a new size reuse a single computed grid, so a ComputeCount
    // of 1 shows that a resize only remaps the kept picture.
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    ClientImage(view);
    ClientImage(view);
    SetClientSize(view, QSize(320, 200));
    const QImage resized = ClientImage(view);
    QCOMPARE(view.Picture().ComputeCount(), std::uint64_t(1));
    QCOMPARE(resized, FilledPicture(view.State(), QSize(320, 200)));

    // Writing through State() makes the kept picture stale, and the next paint computes a second
    // one.
    view.State().m_cx = -0.8f;
    ClientImage(view);
    QCOMPARE(view.Picture().ComputeCount(), std::uint64_t(2));
}

void VexmiraViewTest::dragZooms_data()
{
    // Expected windows for the default window [-1.8, 1.8] x [-1.2, 1.2] on 640x480. Column 160
    // maps to -1.8 + 160 / 640 * 3.6 = -0.9, and 480 maps to 0.9.
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    // For example, a release at (-320, 600) from a press at (320, 240) spans x from -3.6 to 0. The
    // height is 2.4 for that width, centred on row 420, which is y = 1.2 - 420 / 480 * 2.4 = -0.9;
    // that gives the corner (-3.6, -2.1).
    QTest::addColumn<QRectF>("window");  // xMin, yMin as the corner; width and height may be negative
    QTest::newRow("select the middle") << QPoint(160, 120) << QPoint(480, 360) << QRectF(-0.9, -0.6, 1.8, 1.2);
    // The height is set by the width (1.8 wide gives 1.2 high) and centred on row 125, midway
    // between 120 and 130: y = 1.2 - 125 / 480 * 2.4 = 0.575, so yMin = -0.025.
    QTest::newRow("height follows the width") << QPoint(160, 120) << QPoint(480, 130) << QRectF(-0.9, -0.025, 1.8, 1.2);
    QTest::newRow("leftward drag zooms upright")
        << QPoint(480, 120) << QPoint(160, 360) << QRectF(-0.9, -0.6, 1.8, 1.2);
    // A click, or a drag with no horizontal extent, leaves the full default window.
    QTest::newRow("click keeps the window") << QPoint(100, 50) << QPoint(100, 50) << QRectF(-1.8, -1.2, 3.6, 2.4);
    QTest::newRow("vertical only keeps the window")
        << QPoint(100, 50) << QPoint(100, 300) << QRectF(-1.8, -1.2, 3.6, 2.4);
    QTest::newRow("release outside the view") << QPoint(320, 240) << QPoint(-320, 600) << QRectF(-3.6, -2.1, 3.6, 2.4);
}

void VexmiraViewTest::dragZooms()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, release);
    QFETCH(QRectF, window);
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    ClientImage(view);

    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, press);
    // A press inside the client area opens a drag (m_bDragging is 1) and shows the cross cursor
    // until the drag ends.
    QCOMPARE(view.State().m_bDragging, 1);
    QCOMPARE(view.cursor().shape(), Qt::CrossCursor);
    // One move halfway, as a real drag sends, before the release that sets the new window.
    SendMouse(view, QEvent::MouseMove, Qt::LeftButton, (press + release) / 2);
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, release);

    const vexmira::FractalState& s = view.State();
    QCOMPARE(s.m_bDragging, 0);
    // Absolute tolerance, because the window is stored as float and the expected values are
    // doubles.
    const auto near = [](float actual, double expected) { return std::abs(actual - expected) < 1e-6; };
    QVERIFY2(near(s.m_xMin, window.left()) && near(s.m_xMax, window.left() + window.width()) &&
                 near(s.m_yMin, window.top()) && near(s.m_yMax, window.top() + window.height()),
             qPrintable(QStringLiteral("[%1, %2] x [%3, %4]").arg(s.m_xMin).arg(s.m_xMax).arg(s.m_yMin).arg(s.m_yMax)));
    // After the zoom, the painted picture must be the picture of the new state.
    QCOMPARE(ClientImage(view), FilledPicture(s, QSize(640, 480)));
}

// The picture stays during a drag, under the rectangle, and the release
// shows the zoomed picture.
void VexmiraViewTest::pictureStaysDuringTheDrag()
{
    // A 320x240 client area: a press at (80, 60) and a pointer at (240, 180) give a band 160 wide,
    // whose 4:3 height of 120 matches the client's shape.
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    const QImage before = ClientImage(view);
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(80, 60));
    SendMouse(view, QEvent::MouseMove, Qt::LeftButton, QPoint(240, 180));
    QCOMPARE(view.BandRect(), QRect(80, 60, 160, 120));
    // A direct grab while the drag is still open, to see the band drawn over the old picture.
    QImage during = view.grab(view.contentsRect()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Away from the rectangle the picture is untouched.
    QCOMPARE(during.copy(0, 0, 60, 240), before.copy(0, 0, 60, 240));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(240, 180));
    // The release ends the drag, and the band is then empty.
    QCOMPARE(view.BandRect(), QRect());
    const QImage after = ClientImage(view);
    // The zoomed picture must differ from the old one and must match its own state.
    QVERIFY(after != before);
    QCOMPARE(after, FilledPicture(view.State(), QSize(320, 240)));
}

void VexmiraViewTest::doubleClickStartsNoDrag()
{
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    // A plain click first; the state it leaves is the baseline for the rest of the test.
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 50));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 50));
    const vexmira::FractalState once = view.State();

    // A double-click press sets no drag, so the release at (300, 300) below has no drag to end.
    SendMouse(view, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(100, 50));
    QCOMPARE(view.State().m_bDragging, 0);
    // Had the double click opened a drag, this release would zoom again.
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(300, 300));
    // Comparing the window's bounds proves that the release did not zoom.
    QCOMPARE(view.State().m_xMin, once.m_xMin);
    QCOMPARE(view.State().m_xMax, once.m_xMax);
    QCOMPARE(view.State().m_yMin, once.m_yMin);
}

void VexmiraViewTest::pressOutsideOrReleaseAloneDoNothing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    const vexmira::FractalState fresh = view.State();
    // Each point lies one pixel outside the 640x480 area (valid columns 0 to 639, valid rows 0 to
    // 479), so none of the presses opens a drag.
    for (const QPoint outside : {QPoint(-1, 10), QPoint(640, 10), QPoint(10, 480)}) {
        SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, outside);
        QCOMPARE(view.State().m_bDragging, 0);
    }
    // A release with no drag open changes no bounds.
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(300, 200));
    QCOMPARE(view.State().m_xMin, fresh.m_xMin);
    QCOMPARE(view.State().m_xMax, fresh.m_xMax);
    // Only the left button starts a drag.
    SendMouse(view, QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(300, 200));
    QCOMPARE(view.State().m_bDragging, 0);
}

namespace {

// Ends the parameters dialog as soon as it is up, with OK or Cancel.
ModalDialogDriver<CSettingsDlg>* DialogCloser(bool accept)
{
    // Returns an owning raw pointer; every caller holds it in a unique_ptr, so the driver lives
    // until the end of its test. Shown() counts how many dialogs the driver saw.
    return new ModalDialogDriver<CSettingsDlg>(
        [accept](CSettingsDlg& dialog) { accept ? dialog.accept() : dialog.reject(); });
}

bool SameWindow(const vexmira::FractalState& a, const vexmira::FractalState& b)
{
    // Exact float equality of all four bounds, for checks that a window was left untouched.
    return a.m_xMin == b.m_xMin && a.m_xMax == b.m_xMax && a.m_yMin == b.m_yMin && a.m_yMax == b.m_yMax;
}

}  // namespace

void VexmiraViewTest::rightClickThenCancelChangesNothing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    const QImage before = ClientImage(view);
    const vexmira::FractalState state = view.State();

    // The closer must exist before the right press, since the dialog is modal and the press does
    // not return until it closes.
    const std::unique_ptr<ModalDialogDriver<CSettingsDlg>> closer(DialogCloser(false));
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(100, 100));
    // The right press opened the dialog exactly once.
    QCOMPARE(closer->Shown(), 1);
    const vexmira::FractalState& now = view.State();
    // Cancel must leave every field the dialog edits: colours, palette size, saturation, grid, C
    // and window.
    QVERIFY(now.m_palette == state.m_palette && now.m_inside == state.m_inside && now.m_base1 == state.m_base1);
    QCOMPARE(now.m_nColors, state.m_nColors);
    QCOMPARE(now.m_nSaturation, state.m_nSaturation);
    QCOMPARE(QSize(now.m_nWidth, now.m_nHeight), QSize(state.m_nWidth, state.m_nHeight));
    QCOMPARE(QPointF(now.m_cx, now.m_cy), QPointF(state.m_cx, state.m_cy));
    QCOMPARE(QRectF(QPointF(now.m_xMin, now.m_yMin), QPointF(now.m_xMax, now.m_yMax)),
             QRectF(QPointF(state.m_xMin, state.m_yMin), QPointF(state.m_xMax, state.m_yMax)));
    QCOMPARE(ClientImage(view), before);
    // A cancelled dialog costs no new computation; the one picture from the first grab is kept.
    QCOMPARE(view.Picture().ComputeCount(), std::uint64_t(1));
}

// OK writes the dialog's record back into the state, and the view shows the
// picture of the state it leaves.
void VexmiraViewTest::rightClickThenOkRepaints()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    ClientImage(view);

    const std::unique_ptr<ModalDialogDriver<CSettingsDlg>> closer(DialogCloser(true));
    // A right press at (10, 10), inside the client area, opens the dialog; OK applies whatever
    // record the dialog holds.
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
    QCOMPARE(closer->Shown(), 1);
    QCOMPARE(ClientImage(view), FilledPicture(view.State(), QSize(320, 240)));
}

void VexmiraViewTest::rightClickOutsideOpensNothing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    const std::unique_ptr<ModalDialogDriver<CSettingsDlg>> closer(DialogCloser(false));
    // Column 320 of a 320-wide area and column -1 are both outside, so neither press opens the
    // dialog.
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(320, 10));
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(-1, 10));
    QCOMPARE(closer->Shown(), 0);
}

void VexmiraViewTest::zeroSizedClientAreaDrawsNothing()
{
    CVexmiraView view;
    // A zero-sized area has no pixel, so the grab has nothing to draw, and a press at (0, 0) lies
    // outside it.
    SetClientSize(view, QSize(0, 0));
    QCOMPARE(view.ClientSize(), QSize(0, 0));
    view.grab();
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(0, 0));
    QCOMPARE(view.State().m_bDragging, 0);

    // Squeezed to nothing in the middle of a drag: the release closes the
    // drag and keeps the window.
    SetClientSize(view, QSize(64, 48));
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
    // The area shrinks to nothing while the drag opened at (10, 10) is still open.
    SetClientSize(view, QSize(0, 0));
    const float xMin = view.State().m_xMin;
    // The release at (30, 30) ends the drag, but with no client area it sets no window, so xMin
    // stays as it was.
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(30, 30));
    QCOMPARE(view.State().m_bDragging, 0);
    QCOMPARE(view.State().m_xMin, xMin);
    view.grab();
}

// A click and a double click on one spot: the window and the picture stay
// as they were, and a later drag zooms from the full window.
void VexmiraViewTest::clicksLeaveThePicture()
{
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    const QImage before = ClientImage(view);
    const vexmira::FractalState fresh = view.State();
    // A press and release at one spot, then a double-click press and its release, all at (100,
    // 50).
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 50));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 50));
    SendMouse(view, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(100, 50));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 50));
    QCOMPARE(view.State().m_bDragging, 0);
    QVERIFY(SameWindow(view.State(), fresh));
    // No drag is left open, so the cursor is back to the arrow.
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(ClientImage(view), before);

    // The same drag as dragZooms' "select the middle" row must give exactly its window, which
    // proves the clicks left the full default window.
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(160, 120));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(480, 360));
    QCOMPARE(view.State().m_xMin, -0.9f);
    QCOMPARE(view.State().m_xMax, 0.9f);
    QCOMPARE(view.State().m_yMin, -0.6f);
    QCOMPARE(view.State().m_yMax, 0.6f);
}

void VexmiraViewTest::losingTheMouseEndsTheDrag_data()
{
    // The event type is stored as an int so that the rows can name it; the test body turns it back
    // into the event to send.
    QTest::addColumn<int>("loss");
    QTest::newRow("focus to another window") << int(QEvent::FocusOut);
    QTest::newRow("window deactivated") << int(QEvent::ActivationChange);
    QTest::newRow("view hidden") << int(QEvent::Hide);
}

// The release never comes: the drag ends without a zoom, the picture shows
// again, and the late release changes nothing.
void VexmiraViewTest::losingTheMouseEndsTheDrag()
{
    QFETCH(int, loss);
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    const QImage before = ClientImage(view);
    const vexmira::FractalState fresh = view.State();
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(80, 60));
    QCOMPARE(view.State().m_bDragging, 1);
    // Each branch takes the mouse from the view in a different way while the drag is open.
    if (loss == QEvent::FocusOut) {
        QFocusEvent event(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&view, &event);
    } else if (loss == QEvent::ActivationChange) {
        QEvent event(QEvent::ActivationChange);
        QApplication::sendEvent(&view, &event);
    } else {
        // Shown first, so that hide() has a visible widget to hide and the view gets its Hide
        // event.
        view.show();
        view.hide();
    }
    QCOMPARE(view.State().m_bDragging, 0);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    // Ending the drag this way restores the picture without the band and without computing
    // anything new.
    QCOMPARE(ClientImage(view), before);
    // The release that arrives late finds no drag and leaves the window alone.
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(240, 180));
    QVERIFY(SameWindow(view.State(), fresh));
}

void VexmiraViewTest::rightPressDuringDragThenOkShowsThePicture()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    const vexmira::FractalState fresh = view.State();
    // A left press at (80, 60) opens a drag that is never released before the dialog.
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(80, 60));
    int draggingWhileOpen = -1;
    // The callback reads the drag flag while the dialog is up, so the test can see whether the
    // drag ended before the dialog opened.
    ModalDialogDriver<CSettingsDlg> driver([&](CSettingsDlg& dialog) {
        draggingWhileOpen = view.State().m_bDragging;
        dialog.accept();
    });
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(200, 100));
    QCOMPARE(driver.Shown(), 1);
    QCOMPARE(draggingWhileOpen, 0);
    QCOMPARE(view.State().m_bDragging, 0);
    QCOMPARE(ClientImage(view), FilledPicture(view.State(), QSize(320, 240)));
    // The late left release must not zoom, because the right press already ended the drag.
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(240, 180));
    QVERIFY(SameWindow(view.State(), fresh));
}

void VexmiraViewTest::keyboardOpensTheDialog_data()
{
    // "menu" and "mouse menu" are sent as QContextMenuEvent with a keyboard or a mouse reason; the
    // other rows are F10 clicks with the modifiers the row names.
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("opened");
    QTest::newRow("Menu key (keyboard context menu)") << QStringLiteral("menu") << 1;
    QTest::newRow("Shift+F10") << QStringLiteral("shift+f10") << 1;
    QTest::newRow("F10 alone") << QStringLiteral("f10") << 0;
    QTest::newRow("Ctrl+Shift+F10") << QStringLiteral("ctrl+shift+f10") << 0;
    // A mouse-reason context menu must not open a second dialog; the right press is the mouse's
    // own way in.
    QTest::newRow("context menu from the mouse") << QStringLiteral("mouse menu") << 0;
}

// The keyboard's equivalents of a right click open the dialog as the right
// click does (OK applies and repaints); no other key does anything.
void VexmiraViewTest::keyboardOpensTheDialog()
{
    QFETCH(QString, input);
    QFETCH(int, opened);
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    // Strong focus lets the key clicks below reach the view.
    QCOMPARE(view.focusPolicy(), Qt::StrongFocus);
    ClientImage(view);
    ModalDialogDriver<CSettingsDlg> driver([](CSettingsDlg& dialog) {
        // Choosing 511 colours makes an OK visible: m_nColors becomes 511 instead of the default
        // 256.
        qobject_cast<QRadioButton*>(dialog.Item(IDC_COLORS_511))->click();
        dialog.accept();
    });
    if (input == QStringLiteral("menu") || input == QStringLiteral("mouse menu")) {
        const auto reason = input == QStringLiteral("menu") ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse;
        QContextMenuEvent event(reason, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&view, &event);
    } else {
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (input.contains(QStringLiteral("shift")))
            modifiers |= Qt::ShiftModifier;
        if (input.contains(QStringLiteral("ctrl")))
            modifiers |= Qt::ControlModifier;
        QTest::keyClick(&view, Qt::Key_F10, modifiers);
    }
    QCOMPARE(driver.Shown(), opened);
    // The dialog opens only for the Menu key and Shift+F10. When it opens, the OK is applied;
    // otherwise the colours stay at 256.
    QCOMPARE(view.State().m_nColors, opened ? 511 : 256);
    QCOMPARE(ClientImage(view), FilledPicture(view.State(), QSize(320, 240)));
}

// At any device-pixel ratio the picture is the ratio-1 picture of the
// logical client area, each of its pixels filling its block of device
// pixels. ctest runs this case once more with QT_SCALE_FACTOR=2.
void VexmiraViewTest::scaledScreenShowsBlocksOfTheLogicalPicture()
{
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    view.show();
    const QPixmap grabbed = view.grab(view.contentsRect());
    // 1 normally, or 2 when ctest sets QT_SCALE_FACTOR=2.
    const qreal ratio = grabbed.devicePixelRatio();
    const QImage device = grabbed.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage logical = FilledPicture(view.State(), QSize(640, 480));
    // The device image holds ratio times the logical pixels along each axis, rounded.
    QCOMPARE(device.size(), QSize(qRound(640 * ratio), qRound(480 * ratio)));
    int mismatches = 0;
    for (int y = 0; y < device.height() && mismatches == 0; ++y) {
        for (int x = 0; x < device.width(); ++x) {
            // Device pixel (x, y) takes logical pixel (floor(x / ratio), floor(y / ratio)),
            // clamped to the last column and row in case a fractional ratio rounds past them; at
            // ratio 1.5, x = 959 gives 639.
            const QPoint source(std::min(int(x / ratio), 639), std::min(int(y / ratio), 479));
            if (device.pixel(x, y) != logical.pixel(source)) {
                ++mismatches;
                QWARN(qPrintable(QStringLiteral("device pixel (%1, %2) differs").arg(x).arg(y)));
                // The loop stops at the first mismatch, so a failure prints a single warning.
                break;
            }
        }
    }
    QCOMPARE(mismatches, 0);
}

void VexmiraViewTest::eachStepIsUndoneAndRedoneExactly_data()
{
    // Each row names one kind of step: a drag either way, a wheel notch either way, the zoom keys,
    // two arrows, or a dialog OK that changes the colours.
    QTest::addColumn<QString>("step");
    for (const char* step : {"drag", "leftward drag", "wheel forward", "wheel backward", "plus", "minus", "keypad plus",
                             "left arrow", "up arrow", "dialog OK with 511 colours"})
        QTest::newRow(step) << QString::fromLatin1(step);
}

// Every kind of step goes back to the exact earlier state and picture, and
// forward again to the exact later one.
void VexmiraViewTest::eachStepIsUndoneAndRedoneExactly()
{
    QFETCH(QString, step);
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    // historyChanged is expected once for the step, once for the Undo, and once for the Redo.
    QSignalSpy changed(&view, &CVexmiraView::historyChanged);
    const QImage first = ClientImage(view);
    const vexmira::FractalState fresh = view.State();
    QVERIFY(!view.CanUndo() && !view.CanRedo());

    // A rightward drag from (50, 40) to (250, 200), or the same rectangle dragged the other way.
    if (step.endsWith(QStringLiteral("drag"))) {
        const bool left = step.startsWith(QStringLiteral("leftward"));
        SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, left ? QPoint(250, 200) : QPoint(50, 40));
        SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, left ? QPoint(50, 40) : QPoint(250, 200));
    } else if (step.startsWith(QStringLiteral("wheel"))) {
        SendWheel(view, QPoint(100, 70), step.endsWith(QStringLiteral("forward")) ? 120 : -120);
    } else if (step == QStringLiteral("plus")) {
        QTest::keyClick(&view, Qt::Key_Plus);
    } else if (step == QStringLiteral("minus")) {
        QTest::keyClick(&view, Qt::Key_Minus);
    } else if (step == QStringLiteral("keypad plus")) {
        QTest::keyClick(&view, Qt::Key_Plus, Qt::KeypadModifier);
    } else if (step == QStringLiteral("left arrow")) {
        QTest::keyClick(&view, Qt::Key_Left);
    } else if (step == QStringLiteral("up arrow")) {
        QTest::keyClick(&view, Qt::Key_Up);
    } else {
        // The settings dialog, opened with Shift+F10, sets 511 colours and accepts.
        ModalDialogDriver<CSettingsDlg> driver([](CSettingsDlg& dialog) {
            qobject_cast<QRadioButton*>(dialog.Item(IDC_COLORS_511))->click();
            dialog.accept();
        });
        QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(driver.Shown(), 1);
    }
    const vexmira::FractalState later = view.State();
    QVERIFY(!SameView(later, fresh));
    const QImage second = ClientImage(view);
    QVERIFY(second != first);
    // One step leaves something to undo and nothing to redo.
    QVERIFY(view.CanUndo() && !view.CanRedo());
    QCOMPARE(changed.count(), 1);

    view.Undo();
    QVERIFY(SameView(view.State(), fresh));
    QCOMPARE(ClientImage(view), first);
    QVERIFY(!view.CanUndo() && view.CanRedo());
    // A second Undo with nothing left to undo changes neither the state nor the signal count,
    // which stays at 2.
    view.Undo();
    QVERIFY(SameView(view.State(), fresh));
    QCOMPARE(changed.count(), 2);

    // Redo must bring back the exact later state and the same picture bytes.
    view.Redo();
    QVERIFY(SameView(view.State(), later));
    QCOMPARE(ClientImage(view), second);
    QVERIFY(view.CanUndo() && !view.CanRedo());
    QCOMPARE(changed.count(), 3);
}

void VexmiraViewTest::newStepDropsTheRedoSteps()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    const vexmira::FractalState fresh = view.State();
    // History after these keys: fresh, then zoomed, then moved right; the Undo returns to zoomed
    // and leaves the right move to redo.
    QTest::keyClick(&view, Qt::Key_Plus);
    const vexmira::FractalState zoomed = view.State();
    QTest::keyClick(&view, Qt::Key_Right);
    view.Undo();
    QVERIFY(view.CanRedo());
    // A new step after an Undo drops the step that was waiting to be redone.
    QTest::keyClick(&view, Qt::Key_Down);
    QVERIFY(!view.CanRedo());
    view.Undo();
    QVERIFY(SameView(view.State(), zoomed));
    view.Undo();
    // Two Undos reach the fresh state; the two steps undone can now be redone.
    QVERIFY(SameView(view.State(), fresh));
    QVERIFY(!view.CanUndo());
    QCOMPARE(view.CanRedo(), true);
}

// Twenty steps back and forth show their pictures without computing: the
// picture is current as soon as Deshacer or Rehacer returns, even with every
// picture left to the background.
void VexmiraViewTest::undoAndRedoShowKeptPicturesAtOnce()
{
    CVexmiraView view;
    SetClientSize(view, QSize(160, 120));
    // The grid is set to the client size, so each picture is 160x120 and twenty of them are cheap
    // to compute.
    view.State().m_nWidth = 160;
    view.State().m_nHeight = 120;
    WaitForPicture(view, "the first picture");
    constexpr int kSteps = 20;
    for (int n = 0; n < kSteps; ++n) {
        // Every third key moves right and the others zoom, so each of the twenty steps has a
        // different window; each picture is waited for, so all of them get computed.
        QTest::keyClick(&view, n % 3 == 2 ? Qt::Key_Right : Qt::Key_Plus);
        WaitForPicture(view, "a step's picture");
    }
    // The cache holds the first picture plus one picture per step: 21.
    QCOMPARE(view.Cache().Count(), std::size_t(kSteps + 1));
    // From here on a paint never waits. Undo and Redo can therefore show a current picture only if
    // it is taken from the cache.
    const BackgroundOnly background;
    QSignalSpy shown(&view, &CVexmiraView::pictureShown);
    for (int n = 0; n < kSteps; ++n) {
        view.Undo();
        QVERIFY2(view.IsPictureCurrent(), "Deshacer must show a kept picture at once");
        QVERIFY(!view.IsComputing());
    }
    for (int n = 0; n < kSteps; ++n) {
        view.Redo();
        QVERIFY2(view.IsPictureCurrent(), "Rehacer must show a kept picture at once");
    }
    // One pictureShown per Undo and per Redo: 2 * 20 = 40.
    QCOMPARE(shown.count(), 2 * kSteps);
    // Kept pictures are the computed ones, byte for byte.
    vexmira::GridImage fresh;
    // A fresh render of the final state must match the kept picture byte for byte.
    vexmira::GridRenderer().Render(view.State(), fresh);
    QVERIFY(view.Picture().Grid().pixels == fresh.pixels);
}

void VexmiraViewTest::iterationLimitReadsANumberOrAutomatic_data()
{
    QTest::addColumn<QString>("text");
    // -1 in the table stands for a refused entry, which ReadLimit returns as an empty optional.
    QTest::addColumn<int>("limit");  // -1: refused
    // Empty text and the trimmed word both give the automatic limit of 200; numbers are accepted
    // from 1 to 1000000.
    QTest::newRow("empty is automatic") << QString() << 200;
    QTest::newRow("the word") << QString::fromUtf8(" Automático ") << 200;
    QTest::newRow("a number") << QStringLiteral("5000") << 5000;
    QTest::newRow("the largest") << QStringLiteral("1000000") << 1000000;
    QTest::newRow("too large") << QStringLiteral("1000001") << -1;
    QTest::newRow("zero") << QStringLiteral("0") << -1;
    QTest::newRow("negative") << QStringLiteral("-5") << -1;
    QTest::newRow("a fraction") << QStringLiteral("2.5") << -1;
    QTest::newRow("a word") << QStringLiteral("mil") << -1;
}

void VexmiraViewTest::iterationLimitReadsANumberOrAutomatic()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    const std::optional<int> read = CIterationsDlg::ReadLimit(text);
    // value_or(-1) turns a refusal into the table's -1.
    QCOMPARE(read.value_or(-1), limit);
}

// Each OK is one step, undone as one; a refused entry keeps the dialog open
// with its message and changes nothing.
void VexmiraViewTest::iterationLimitAndGoToAreOneStepEach()
{
    // Catches the message boxes, so a refused entry can be counted without a dialog blocking the
    // test.
    MessageCatcher messages;
    CVexmiraView view;
    SetClientSize(view, QSize(160, 120));
    view.show();
    {
        // The first OK with "0" is refused: the dialog must stay visible, and one message is
        // caught. The second OK with "750" closes it.
        ModalDialogDriver<CIterationsDlg> driver([](CIterationsDlg& dialog) {
            QCOMPARE(dialog.Edit()->text(), QString());
            dialog.Edit()->setText(QStringLiteral("0"));
            dialog.accept();
            QVERIFY(dialog.isVisible());
            dialog.Edit()->setText(QStringLiteral("750"));
            dialog.accept();
        });
        view.SetIterationLimit();
        QCOMPARE(driver.Shown(), 1);
    }
    // Exactly one message, from the "0" entry.
    QCOMPARE(messages.texts.size(), 1);
    QCOMPARE(view.State().m_nMaxIter, 750);
    QVERIFY(view.CanUndo());

    // Centre text with more digits than a float holds, entered as "x,y".
    const QString centre = QStringLiteral("-0.74364388703715875221967676815148,0.1318259042053119704943");
    {
        ModalDialogDriver<CGoToDlg> driver([&](CGoToDlg& dialog) {
            // Before any edit, the dialog shows the current centre and the current width written
            // out in full.
            QCOMPARE(dialog.CentreEdit()->text(), QStringLiteral("0,0"));
            QCOMPARE(dialog.WidthEdit()->text(), QStringLiteral("3.599999904632568359375"));
            // Three comma-separated values are refused, which keeps the dialog open and adds the
            // second message.
            dialog.CentreEdit()->setText(QStringLiteral("1,2,3"));
            dialog.accept();
            QVERIFY(dialog.isVisible());
            dialog.CentreEdit()->setText(centre);
            // A width of 1e-25 is past single precision, so the view becomes deep and keeps the
            // typed centre digit for digit.
            dialog.WidthEdit()->setText(QStringLiteral("1e-25"));
            dialog.accept();
        });
        view.GoTo();
        QCOMPARE(driver.Shown(), 1);
    }
    QCOMPARE(messages.texts.size(), 2);
    QVERIFY(view.View().IsDeep());
    const vexmira::CentreText now = vexmira::ViewCentre(view.View());
    QCOMPARE(QString::fromStdString(now.centre), centre);
    QCOMPARE(QString::fromStdString(now.width), QStringLiteral("1e-25"));
    // Going deep keeps the iteration limit that was set by the earlier step.
    QCOMPARE(view.State().m_nMaxIter, 750);
    // Each OK was one step: the first Undo leaves deep mode with the limit still 750, and the
    // second restores the automatic 200.
    view.Undo();
    QVERIFY(!view.View().IsDeep());
    QCOMPARE(view.State().m_nMaxIter, 750);
    view.Undo();
    QCOMPARE(view.State().m_nMaxIter, 200);
    QVERIFY(!view.CanUndo());
}

void VexmiraViewTest::dialogOkWithoutChangesIsNoStep()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    const std::unique_ptr<ModalDialogDriver<CSettingsDlg>> closer(DialogCloser(true));
    // The fresh white inside is none of the dialog's colours: an OK leaves
    // it, and the view, as they are.
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
    // Two right presses, each closed with OK, and neither adds an undo step.
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
    QCOMPARE(closer->Shown(), 2);
    QVERIFY(!view.CanUndo());
    QCOMPARE(view.State().m_inside, (vexmira::Rgb{255, 255, 255}));
}

// Cx typed with forty digits into a deep view becomes its deep C digit for
// digit; an untouched OK afterwards keeps them.
void VexmiraViewTest::typedCKeepsEveryDigitInADeepView()
{
    CVexmiraView view;
    SetClientSize(view, QSize(160, 120));
    // Paste reads a view from this command-line text; a width of 1e-20 makes it deep.
    QGuiApplication::clipboard()->setText(QStringLiteral("--grid 640x480 --c 0.36,0.1 --center 0.1,0.6 --width 1e-20"));
    view.Paste();
    QVERIFY(view.View().IsDeep());
    // Kept to show that an edit of Cx alone leaves the deep Cy digits untouched.
    const std::string cy = view.View().deep->digits.cy;
    const QString digits = QStringLiteral("-0.7436438870371587522196767681514803731640");
    ModalDialogDriver<CSettingsDlg> typer([&](CSettingsDlg& dialog) {
        // The Cx field is selected whole and overtyped, so only the typed digits remain in it.
        auto* edit = qobject_cast<QLineEdit*>(dialog.Item(IDC_EDIT_CX));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, digits);
        dialog.accept();
    });
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
    QCOMPARE(typer.Shown(), 1);
    QVERIFY(view.View().IsDeep());
    // All forty typed digits must survive in the deep C, not be cut down to float.
    QCOMPARE(QString::fromStdString(view.View().deep->digits.cx), digits);
    QCOMPARE(view.View().deep->digits.cy, cy);
    QVERIFY(view.CanUndo());
}

void VexmiraViewTest::bandShowsTheWindowOfTheRelease_data()
{
    // The band drawn for a press and a current pointer, in client pixels; a vertical-only drag
    // gives an empty band.
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QRect>("band");
    QTest::newRow("the middle") << QPoint(160, 120) << QPoint(480, 360) << QRect(160, 120, 320, 240);
    // 3:2 whatever the vertical extent, centred between the two heights.
    QTest::newRow("height follows the width") << QPoint(160, 120) << QPoint(480, 130) << QRect(160, 5, 320, 240);
    QTest::newRow("leftward") << QPoint(480, 120) << QPoint(160, 360) << QRect(160, 120, 320, 240);
    QTest::newRow("vertical only: none") << QPoint(160, 120) << QPoint(160, 300) << QRect();
}

// The rectangle is the window that releasing at the pointer gives: the
// view's own release afterwards lands exactly on the window drawn.
void VexmiraViewTest::bandShowsTheWindowOfTheRelease()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, pointer);
    QFETCH(QRect, band);
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    view.show();
    const vexmira::FractalState fresh = view.State();
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, press);
    SendMouse(view, QEvent::MouseMove, Qt::LeftButton, pointer);
    QCOMPARE(view.BandRect(), band);
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, pointer);
    // A vertical-only drag zooms nothing, so there is no new window to check.
    if (band.isNull())
        return;
    // The released window, seen in the earlier window's pixels.
    const vexmira::FractalState& s = view.State();
    // px and py map a plane point into the pixels of the window shown before the release. In the
    // middle row, px(0.9) = (0.9 + 1.8) / 3.6 * 640 = 480.
    const auto px = [&](float x) { return (x - fresh.m_xMin) / (fresh.m_xMax - fresh.m_xMin) * 640; };
    const auto py = [&](float y) { return (fresh.m_yMax - y) / (fresh.m_yMax - fresh.m_yMin) * 480; };
    QCOMPARE(qRound(px(s.m_xMin)), band.left());
    // QRect's right() and bottom() are the last pixel inside, so the window's far edges land one
    // pixel past them.
    QCOMPARE(qRound(px(s.m_xMax)), band.right() + 1);
    QCOMPARE(qRound(py(s.m_yMax)), band.top());
    QCOMPARE(qRound(py(s.m_yMin)), band.bottom() + 1);
}

void VexmiraViewTest::escapeCancelsTheDrag()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    const QImage before = ClientImage(view);
    const vexmira::FractalState fresh = view.State();
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(80, 60));
    SendMouse(view, QEvent::MouseMove, Qt::LeftButton, QPoint(240, 180));
    QVERIFY(!view.BandRect().isNull());
    // Escape ends the open drag at once: the band and the flag are cleared and the cursor is back
    // to the arrow.
    QTest::keyClick(&view, Qt::Key_Escape);
    QCOMPARE(view.BandRect(), QRect());
    QCOMPARE(view.State().m_bDragging, 0);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    // The release afterwards must neither zoom nor add an undo step.
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(240, 180));
    QVERIFY(SameView(view.State(), fresh));
    QVERIFY(!view.CanUndo());
    QCOMPARE(ClientImage(view), before);
}

void VexmiraViewTest::releaseWithinTheDragDistanceIsAClick_data()
{
    // The platform's drag threshold; each row's offset lies just below it or exactly at it.
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("a wobble to the right") << QPoint(distance - 1, 0) << false;
    // The two components together come to distance - 1, so the distance counts both axes; with a
    // distance of 10 the offset is (-5, 4), which totals 9.
    QTest::newRow("a wobble to the left and down") << QPoint(-(distance / 2), distance - 1 - distance / 2) << false;
    QTest::newRow("the drag distance") << QPoint(distance, 0) << true;
    QTest::newRow("the drag distance to the left") << QPoint(-distance, 0) << true;
}

void VexmiraViewTest::releaseWithinTheDragDistanceIsAClick()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, zooms);
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    const vexmira::FractalState fresh = view.State();
    const QPoint press(300, 200);
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, press);
    SendMouse(view, QEvent::MouseMove, Qt::LeftButton, press + offset);
    // The band appears only once the pointer has moved the full drag distance; below it, the
    // release counts as a click.
    QCOMPARE(view.BandRect().isNull(), !zooms);
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, press + offset);
    QCOMPARE(view.State().m_bDragging, 0);
    QCOMPARE(!SameView(view.State(), fresh), zooms);
    QCOMPARE(view.CanUndo(), zooms);
}

void VexmiraViewTest::wheelKeepsThePointUnderThePointer_data()
{
    // Angles are in eighths of a degree, and 120 makes one notch. Each notch forward halves the
    // window and each notch backward doubles it.
    QTest::addColumn<QList<int>>("angles");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("scale");  // of the window's width after the last event
    QTest::newRow("one notch forward") << QList<int>{120} << 1 << 0.5;
    QTest::newRow("one notch backward") << QList<int>{-120} << 1 << 2.0;
    QTest::newRow("two notches at once") << QList<int>{240} << 2 << 0.25;
    // Partial turns add up: four turns of 30 make one 120 notch, while three make none.
    QTest::newRow("fine wheel: four eighths") << QList<int>{30, 30, 30, 30} << 1 << 0.5;
    QTest::newRow("fine wheel: not yet a notch") << QList<int>{30, 30, 30} << 0 << 1.0;
    // A reversal throws away what had built up: 90 is dropped by the -30, and the final 90 alone
    // is still short of a notch.
    QTest::newRow("a turn back starts afresh") << QList<int>{90, -30, 90} << 0 << 1.0;
}

void VexmiraViewTest::wheelKeepsThePointUnderThePointer()
{
    QFETCH(QList<int>, angles);
    QFETCH(int, steps);
    QFETCH(double, scale);
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    const QPoint at(97, 389);
    // The default width and height, to scale by the expected factor.
    const float width = view.State().m_xMax - view.State().m_xMin;
    const float height = view.State().m_yMax - view.State().m_yMin;
    QSignalSpy changed(&view, &CVexmiraView::historyChanged);
    for (int angle : angles)
        SendWheel(view, at, angle);
    // Each applied notch is one history step; partial turns make none.
    QCOMPARE(changed.count(), steps);
    QCOMPARE(view.State().m_xMax - view.State().m_xMin, float(width * scale));
    QCOMPARE(view.State().m_yMax - view.State().m_yMin, float(height * scale));
    // The plane point under the pointer stays there.
    const vexmira::PlanePoint p = vexmira::PlanePointAt(view.State(), {640, 480}, at.x(), at.y());
    const vexmira::PlanePoint q = vexmira::PlanePointAt(vexmira::FractalState(), {640, 480}, at.x(), at.y());
    QVERIFY(std::abs(p.x - q.x) < 1e-6 && std::abs(p.y - q.y) < 1e-6);
}

void VexmiraViewTest::keysZoomAndMove_data()
{
    // Expected windows start from the default [-1.8, 1.8] x [-1.2, 1.2]. Plus halves the window
    // about its centre and minus doubles it. Each arrow shifts it by an eighth of its size: Right
    // moves x by 3.6 / 8 = 0.45, so xMin goes to -1.35.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QRectF>("window");  // xMin, yMin, width, height
    QTest::newRow("+") << int(Qt::Key_Plus) << int(Qt::NoModifier) << true << QRectF(-0.9, -0.6, 1.8, 1.2);
    QTest::newRow("+ with Shift") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << true
                                  << QRectF(-0.9, -0.6, 1.8, 1.2);
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << true << QRectF(-0.9, -0.6, 1.8, 1.2);
    QTest::newRow("-") << int(Qt::Key_Minus) << int(Qt::NoModifier) << true << QRectF(-3.6, -2.4, 7.2, 4.8);
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << true << QRectF(-3.6, -2.4, 7.2, 4.8);
    QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << true << QRectF(-1.35, -1.2, 3.6, 2.4);
    QTest::newRow("left") << int(Qt::Key_Left) << int(Qt::NoModifier) << true << QRectF(-2.25, -1.2, 3.6, 2.4);
    QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << true << QRectF(-1.8, -0.9, 3.6, 2.4);
    QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << true << QRectF(-1.8, -1.5, 3.6, 2.4);
    // A key with Ctrl does nothing and adds no step, so the window stays as it was.
    QTest::newRow("Ctrl+right does nothing")
        << int(Qt::Key_Right) << int(Qt::ControlModifier) << false << QRectF(-1.8, -1.2, 3.6, 2.4);
    QTest::newRow("Ctrl+- does nothing") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << false
                                         << QRectF(-1.8, -1.2, 3.6, 2.4);
}

void VexmiraViewTest::keysZoomAndMove()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, moves);
    QFETCH(QRectF, window);
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // QRectF's right() is left + width, so it gives xMax directly; top() is yMin here.
    const WindowF expected{float(window.left()), float(window.right()), float(window.top()), float(window.bottom())};
    QVERIFY2(Near(WindowOf(view.State()), expected), qPrintable(Text(WindowOf(view.State()))));
    QCOMPARE(view.CanUndo(), moves);
}

void VexmiraViewTest::pointerTextTellsGridPointsApart_data()
{
    // The coordinates in the text are rounded to enough decimals that neighbouring grid columns
    // read differently. At (160, 120) in the default window, x = -0.9 and y = 1.2 - 120 / 480 *
    // 2.4 = 0.6.
    QTest::addColumn<QRectF>("window");  // xMin, yMin, width, height
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("text");
    QTest::newRow("default window") << QRectF(-1.8, -1.2, 3.6, 2.4) << QPoint(160, 120)
                                    << QStringLiteral("x = -0.9000   y = 0.6000   ancho 3.6");
    QTest::newRow("top left corner") << QRectF(-1.8, -1.2, 3.6, 2.4) << QPoint(0, 0)
                                     << QStringLiteral("x = -1.8000   y = 1.2000   ancho 3.6");
    // A thousandth wide: grid steps of about 1.6e-6 need seven decimals.
    QTest::newRow("zoomed") << QRectF(0.25, 0.1, 0.001, 0.000666667) << QPoint(320, 240)
                            << QStringLiteral("x = 0.2505000   y = 0.1003333   ancho 0.001");
}

void VexmiraViewTest::pointerTextTellsGridPointsApart()
{
    QFETCH(QRectF, window);
    QFETCH(QPoint, at);
    QFETCH(QString, text);
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    // The window is written straight into the state; the text the view reports is read from it.
    view.State().m_xMin = float(window.left());
    view.State().m_xMax = float(window.right());
    view.State().m_yMin = float(window.top());
    view.State().m_yMax = float(window.bottom());
    QSignalSpy shown(&view, &CVexmiraView::pointerTextChanged);
    // A move with no button held reports the pointer text once.
    SendMouse(view, QEvent::MouseMove, Qt::NoButton, at);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.last().at(0).toString(), text);
    // Neighbouring grid columns read differently.
    QVERIFY(view.PointerText(QPointF(at)) != view.PointerText(QPointF(at) + QPointF(1, 0)));
    // Leaving the view clears the text to an empty string.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    QCOMPARE(shown.last().at(0).toString(), QString());
}

// The moc output is included below because the Q_OBJECT class is declared in this file. The slots
// defined after it are plain member definitions.
QTEST_MAIN(VexmiraViewTest)
#include "tst_vexmira_view.moc"

// Drags of x4 about a point of the set: single precision while it resolves
// the window, the engine's deep mode after, each picture the engine's own;
// Deshacer goes back across the limit to the very same pictures.
void VexmiraViewTest::zoomsPastSinglePrecisionAndBack()
{
    // Each drag goes from 80 pixels left of the edge point to 80 pixels right of it: 160 of 640
    // columns, so the window shrinks to a quarter of its width each time.
    const QSize client(640, 480);
    CVexmiraView view;
    SetClientSize(view, client);
    WaitForPicture(view, "the first picture");
    std::vector<vexmira::GridImage> pictures{view.Picture().Grid()};
    vexmira::GridRenderer engine;
    int singleDrags = 0;
    int deepDrags = 0;
    // Deep pictures cost tens of times more under the sanitizers: there one
    // past the switch.
#ifdef VEXMIRA_DEEP_SHALLOW_ONLY
    constexpr int kDeepDrags = 1;
#else
    // Seven deep drags normally; the loop stops after 40 drags even if that many deep ones never
    // came.
    constexpr int kDeepDrags = 7;
#endif
    for (int n = 0; n < 40 && deepDrags < kDeepDrags; ++n) {
        const vexmira::ExplorerView before = view.View();
        const QPoint edge = PixelOf(before, client, kEdgeX, kEdgeY);
        // The drag is centred on the edge point's pixel in the current window, so each zoom stays
        // on detail.
        SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, edge - QPoint(80, 0));
        SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, edge + QPoint(80, 0));
        WaitForPicture(view, "the picture after a drag");
        const vexmira::ExplorerView& after = view.View();
        QVERIFY(view.IsPictureCurrent());
        vexmira::GridImage expected;
        if (after.IsDeep()) {
            ++deepDrags;
            // Deep mode is expected only after more than five single-precision drags, and only
            // once a deep window is reached.
            QVERIFY2(singleDrags > 5, qPrintable(QString::number(singleDrags)));
            // A deep view uses the automatic limit for its digits; a single-precision one keeps
            // 200.
            QCOMPARE(vexmira::PictureMaxIter(after), vexmira::AutoMaxIter(after.deep->digits));
            engine.Render(vexmira::PictureState(after), *after.deep, expected);
            // The switch to deep happens only from a window that single precision still resolves.
            if (!before.IsDeep())
                QVERIFY(vexmira::SingleResolves(before.state));
        } else {
            ++singleDrags;
            QCOMPARE(after.state.m_nMaxIter, 200);
            engine.Render(after.state, expected);
        }
        // The view's picture must equal the engine's own render of the same view.
        QVERIFY(view.Picture().Grid().pixels == expected.pixels);
        // Every picture has detail: more than a handful of colours above the
        // palette strip.
        std::vector<std::uint32_t> colours(
            expected.pixels.begin() + std::ptrdiff_t(vexmira::kPaletteStripRows) * expected.columns,
            expected.pixels.end());
        std::sort(colours.begin(), colours.end());
        QVERIFY(std::unique(colours.begin(), colours.end()) - colours.begin() > 20);
        pictures.push_back(expected);
    }
    QVERIFY(view.View().IsDeep());
    // Skips the last picture, which is the one on screen, then undoes back through every earlier
    // picture, single-precision ones included.
    for (auto picture = pictures.rbegin() + 1; picture != pictures.rend(); ++picture) {
        view.Undo();
        WaitForPicture(view, "the picture after Deshacer");
        QVERIFY(view.Picture().Grid().pixels == picture->pixels);
    }
    // Back at the first picture the view is single precision again and nothing is left to undo.
    QVERIFY(!view.View().IsDeep() && !view.CanUndo());
}

// A view the engine cannot compute (here a negative limit, which the deep
// mode refuses) leaves the last picture up, says so once and asks no more.
void VexmiraViewTest::pictureTheEngineRefusesKeepsTheLastOne()
{
    MessageCatcher messages;
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    WaitForPicture(view, "the first picture");
    const vexmira::GridImage first = view.Picture().Grid();
    // A deep view pasted from text, at a width of 1e-40.
    QGuiApplication::clipboard()->setText(QStringLiteral("--grid 640x480 --c 0.36,0.1 --center 0.1,0.6 --width 1e-40"));
    view.Paste();
    QVERIFY(view.View().IsDeep());
    // A negative limit, set straight in the state; deep mode refuses it.
    view.State().m_nMaxIter = -1;
    WaitForPicture(view, "the engine's refusal");
    // The refusal shows this one message; QTRY_COMPARE allows for it coming through the event
    // loop.
    QTRY_COMPARE(messages.texts, QStringList{QStringLiteral("No se ha podido calcular la imagen de esta vista.")});
    QVERIFY(!view.IsComputing());
    // The refused view leaves the first picture on screen.
    QVERIFY(view.Picture().Grid().pixels == first.pixels);
    // Asking again through a wait, a grab and the event loop must bring no second message.
    WaitForPicture(view, "a refused picture asked for again");
    view.grab();
    QCoreApplication::processEvents();
    QCOMPARE(messages.texts.size(), 1);

    // Undo returns to a view the engine can compute, and its picture becomes current.
    view.Undo();
    WaitForPicture(view, "the picture after Deshacer");
    QVERIFY(view.IsPictureCurrent());
}

void VexmiraViewTest::newerRequestReplacesTheComputingPicture_data()
{
    // Qt::Key_Z and Qt::Key_Y stand for Undo() and Redo() calls here, not for key presses.
    // newPictures counts the computations expected beyond the first picture.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("newPictures");
    QTest::newRow("zoom, zoom again") << QList<int>{Qt::Key_Plus, Qt::Key_Plus} << 1;
    QTest::newRow("zoom, then move") << QList<int>{Qt::Key_Plus, Qt::Key_Left} << 1;
    // Undoing back to the state already shown needs no new picture.
    QTest::newRow("zoom, then undo to the picture shown") << QList<int>{Qt::Key_Plus, Qt::Key_Z} << 0;
    QTest::newRow("zoom, undo, redo") << QList<int>{Qt::Key_Plus, Qt::Key_Z, Qt::Key_Y} << 1;
}

// Whatever the timing, a picture shown is the picture of the state of that
// moment, and only the last request's picture appears.
void VexmiraViewTest::newerRequestReplacesTheComputingPicture()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, newPictures);
    // Declared before the view, so every picture in this test is left to the background.
    BackgroundOnly background;
    CVexmiraView view;
    // The slow state is set before the size, so the first picture is a slow one too.
    view.State() = SlowState(kSlowLimit);
    SetClientSize(view, QSize(640, 480));
    WaitForPicture(view, "the first picture");
    const std::uint64_t before = view.Picture().ComputeCount();
    std::vector<bool> shownFresh;
    // Records, for each picture shown, whether it belonged to the view's state at that moment.
    connect(&view, &CVexmiraView::pictureShown, &view,
            [&] { shownFresh.push_back(view.Picture().IsFor(view.State())); });
    QSignalSpy progress(&view, &CVexmiraView::progressChanged);

    for (const int key : keys) {
        if (key == Qt::Key_Z)
            view.Undo();
        else if (key == Qt::Key_Y)
            view.Redo();
        else
            QTest::keyClick(&view, static_cast<Qt::Key>(key));
        // After each request, the view is either computing or already shows the picture of the
        // current state.
        QVERIFY(view.IsComputing() || view.Picture().IsFor(view.State()));
        // In background mode the grab only paints the picture on hand; it neither waits nor fails.
        ClientImage(view);
    }
    QVERIFY2(QTest::qWaitFor([&] { return !view.IsComputing(); }, kPictureTimeoutMs),
             "the picture of the last request did not come");
    QVERIFY(view.Picture().IsFor(view.State()));
    // Replaced requests never finish, so only the last request's picture is counted.
    QCOMPARE(view.Picture().ComputeCount() - before, std::uint64_t(newPictures));
    QCOMPARE(shownFresh, std::vector<bool>(newPictures, true));
    QCOMPARE(ClientImage(view), FilledPicture(view.State(), QSize(640, 480)));
    QVERIFY(!progress.isEmpty());
    // The first progress value is 0 and the last is -1, which ends the run.
    QCOMPARE(progress.first().at(0).toInt(), 0);
    QCOMPARE(progress.last().at(0).toInt(), -1);
}

void VexmiraViewTest::progressRisesThenEnds()
{
    BackgroundOnly background;
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    WaitForPicture(view, "the first picture");
    QSignalSpy progress(&view, &CVexmiraView::progressChanged);
    QSignalSpy shown(&view, &CVexmiraView::pictureShown);
    // Setting the slow state and painting starts a computation that the zero budget leaves
    // running.
    view.State() = SlowState(kSlowLimit);
    ClientImage(view);
    QVERIFY(view.IsComputing());
    QVERIFY2(QTest::qWaitFor([&] { return !shown.isEmpty(); }, kPictureTimeoutMs), "the slow picture did not come");
    // Exactly one picture appears for the one request.
    QCOMPARE(shown.count(), 1);
    QVERIFY(!view.IsComputing());

    QList<int> percents;
    for (const QList<QVariant>& arguments : progress)
        percents << arguments.at(0).toInt();
    // At least three values: the starting 0, one or more steps between, and the final -1.
    QVERIFY2(percents.size() >= 3, qPrintable(QStringLiteral("%1 progress signals").arg(percents.size())));
    QCOMPARE(percents.first(), 0);
    QCOMPARE(percents.last(), -1);
    // The values between the start and the end rise strictly and stay below 100.
    for (int n = 1; n + 1 < percents.size(); ++n) {
        QVERIFY(percents[n] > percents[n - 1]);
        QVERIFY(percents[n] < 100);
    }
}

// The worker stops within one band; a view that waited for the whole picture
// would keep this test running far past its time-out.
void VexmiraViewTest::deletingTheViewDuringAComputationEnds()
{
    BackgroundOnly background;
    auto view = std::make_unique<CVexmiraView>();
    // A limit of 20000 makes the picture far slower than kSlowLimit, so it is still computing when
    // the view is destroyed.
    view->State() = SlowState(20000);
    SetClientSize(*view, QSize(640, 480));
    QSignalSpy progress(view.get(), &CVexmiraView::progressChanged);
    ClientImage(*view);
    QVERIFY(view->IsComputing());
    // Two progress signals show that the worker has started bands.
    QVERIFY2(QTest::qWaitFor([&] { return progress.count() >= 2; }, kPictureTimeoutMs),
             "no progress of the slow picture");
    QVERIFY(view->IsComputing());
    // Bounds the destruction: the reset must return within the time-out while the picture is still
    // computing.
    const Watchdog watchdog(kPictureWait, "the view's end during a computation");
    view.reset();
}

void VexmiraViewTest::printingWaitsForTheExactPicture()
{
    BackgroundOnly background;
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    WaitForPicture(view, "the first picture");
    // A slow picture starts in the background and is still computing when the page is drawn.
    view.State() = SlowState(kSlowLimit);
    ClientImage(view);
    QVERIFY(view.IsComputing());

    QImage page(700, 600, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    // The painter must end before the page is read.
    QPainter painter(&page);
    {
        const Watchdog watchdog(kPictureWait, "the exact picture for the page");
        // DrawPage waits for the exact picture despite the zero budget; the watchdog ends the
        // program if it never comes.
        view.DrawPage(painter, QSize(640, 480));
    }
    painter.end();
    QVERIFY(!view.IsComputing());
    QVERIFY(view.Picture().IsFor(view.State()));
    // The page pixel at (320, 240) must be the pixel of the current state's picture, not of the
    // earlier one.
    QCOMPARE(page.pixel(320, 240), FilledPicture(view.State(), QSize(640, 480)).pixel(320, 240));
}
