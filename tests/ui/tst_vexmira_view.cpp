#include <memory>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include "picture_reference.h"
#include "res/resource_ids.h"
#include "tests/qt_test_helpers/modal_dialog_driver.h"
#include "tests/qt_test_helpers/ui_test_helpers.h"
#include "ui/settings_dlg.h"
#include "ui/vexmira_view.h"

namespace {

// What the view shows in its client area, in device pixels.
QImage ClientImage(CVexmiraView& view)
{
    return view.grab(view.contentsRect()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage AllBlack(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgb(0, 0, 0));
    return image;
}

void SendMouse(CVexmiraView& view, QEvent::Type type, Qt::MouseButton button, QPoint clientPoint)
{
    const QPointF local = clientPoint + view.contentsRect().topLeft();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, view.mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

}  // namespace

class VexmiraViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheMappedPicture_data();
    void showsTheMappedPicture();
    void repaintsWithoutRecomputing();
    void dragZooms_data();
    void dragZooms();
    void repaintDuringDragPaintsNothing();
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
};

void VexmiraViewTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void VexmiraViewTest::showsTheMappedPicture_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("grid");
    QTest::newRow("640x480 grid on 640x480") << QSize(640, 480) << QSize(640, 480);
    QTest::newRow("640x480 grid on 1280x960: lattice") << QSize(1280, 960) << QSize(640, 480);
    QTest::newRow("smaller client area") << QSize(401, 299) << QSize(640, 480);
    QTest::newRow("grid 1024x768, same client area") << QSize(640, 480) << QSize(1024, 768);
}

void VexmiraViewTest::showsTheMappedPicture()
{
    QFETCH(QSize, client);
    QFETCH(QSize, grid);
    CVexmiraView view;
    SetClientSize(view, client);
    view.State().m_nWidth = grid.width();
    view.State().m_nHeight = grid.height();
    QCOMPARE(view.ClientSize(), client);
    QCOMPARE(ClientImage(view), PaintPointByPoint(view.State(), client, client, qRgb(0, 0, 0)));
}

void VexmiraViewTest::repaintsWithoutRecomputing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    ClientImage(view);
    ClientImage(view);
    SetClientSize(view, QSize(320, 200));
    const QImage resized = ClientImage(view);
    QCOMPARE(view.Picture().ComputeCount(), std::uint64_t(1));
    QCOMPARE(resized, PaintPointByPoint(view.State(), QSize(320, 200), QSize(320, 200), qRgb(0, 0, 0)));

    view.State().m_cx = -0.8f;
    ClientImage(view);
    QCOMPARE(view.Picture().ComputeCount(), std::uint64_t(2));
}

void VexmiraViewTest::dragZooms_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QRectF>("window");  // xMin, yMin as the corner; width and height may be negative
    QTest::newRow("select the middle") << QPoint(160, 120) << QPoint(480, 360) << QRectF(-0.9, -0.6, 1.8, 1.2);
    QTest::newRow("height follows the width") << QPoint(160, 120) << QPoint(480, 130) << QRectF(-0.9, -0.025, 1.8, 1.2);
    QTest::newRow("leftward drag reverses") << QPoint(480, 120) << QPoint(160, 360) << QRectF(0.9, 0.6, -1.8, -1.2);
    QTest::newRow("click keeps the window") << QPoint(100, 50) << QPoint(100, 50) << QRectF(-1.8, -1.2, 3.6, 2.4);
    QTest::newRow("vertical only keeps the window")
        << QPoint(100, 50) << QPoint(100, 300) << QRectF(-1.8, -1.2, 3.6, 2.4);
    QTest::newRow("release outside the view") << QPoint(320, 240) << QPoint(-320, 600) << QRectF(0.0, 0.3, -3.6, -2.4);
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
    QCOMPARE(view.State().m_bDragging, 1);
    QCOMPARE(view.cursor().shape(), Qt::CrossCursor);
    SendMouse(view, QEvent::MouseMove, Qt::LeftButton, (press + release) / 2);
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, release);

    const vexmira::FractalState& s = view.State();
    QCOMPARE(s.m_bDragging, 0);
    const auto near = [](float actual, double expected) { return std::abs(actual - expected) < 1e-6; };
    QVERIFY2(near(s.m_xMin, window.left()) && near(s.m_xMax, window.left() + window.width()) &&
                 near(s.m_yMin, window.top()) && near(s.m_yMax, window.top() + window.height()),
             qPrintable(QStringLiteral("[%1, %2] x [%3, %4]").arg(s.m_xMin).arg(s.m_xMax).arg(s.m_yMin).arg(s.m_yMax)));
    QCOMPARE(ClientImage(view), PaintPointByPoint(s, QSize(640, 480), QSize(640, 480), qRgb(0, 0, 0)));
}

void VexmiraViewTest::repaintDuringDragPaintsNothing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    const QImage before = ClientImage(view);
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(80, 60));
    QCOMPARE(ClientImage(view), AllBlack(QSize(320, 240)));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(240, 180));
    const QImage after = ClientImage(view);
    QVERIFY(after != before);
    QCOMPARE(after, PaintPointByPoint(view.State(), QSize(320, 240), QSize(320, 240), qRgb(0, 0, 0)));
}

void VexmiraViewTest::doubleClickStartsNoDrag()
{
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 50));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 50));
    const vexmira::FractalState once = view.State();

    SendMouse(view, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(100, 50));
    QCOMPARE(view.State().m_bDragging, 0);
    // Had the double click opened a drag, this release would zoom again.
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(300, 300));
    QCOMPARE(view.State().m_xMin, once.m_xMin);
    QCOMPARE(view.State().m_xMax, once.m_xMax);
    QCOMPARE(view.State().m_yMin, once.m_yMin);
}

void VexmiraViewTest::pressOutsideOrReleaseAloneDoNothing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(640, 480));
    const vexmira::FractalState fresh = view.State();
    for (const QPoint outside : {QPoint(-1, 10), QPoint(640, 10), QPoint(10, 480)}) {
        SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, outside);
        QCOMPARE(view.State().m_bDragging, 0);
    }
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(300, 200));
    QCOMPARE(view.State().m_xMin, fresh.m_xMin);
    QCOMPARE(view.State().m_xMax, fresh.m_xMax);
    SendMouse(view, QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(300, 200));
    QCOMPARE(view.State().m_bDragging, 0);
}

namespace {

// Ends the parameters dialog as soon as it is up, with OK or Cancel.
ModalDialogDriver<CSettingsDlg>* DialogCloser(bool accept)
{
    return new ModalDialogDriver<CSettingsDlg>(
        [accept](CSettingsDlg& dialog) { accept ? dialog.accept() : dialog.reject(); });
}

bool SameWindow(const vexmira::FractalState& a, const vexmira::FractalState& b)
{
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

    const std::unique_ptr<ModalDialogDriver<CSettingsDlg>> closer(DialogCloser(false));
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(100, 100));
    QCOMPARE(closer->Shown(), 1);
    const vexmira::FractalState& now = view.State();
    QVERIFY(now.m_palette == state.m_palette && now.m_inside == state.m_inside && now.m_base1 == state.m_base1);
    QCOMPARE(now.m_nColors, state.m_nColors);
    QCOMPARE(now.m_nSaturation, state.m_nSaturation);
    QCOMPARE(QSize(now.m_nWidth, now.m_nHeight), QSize(state.m_nWidth, state.m_nHeight));
    QCOMPARE(QPointF(now.m_cx, now.m_cy), QPointF(state.m_cx, state.m_cy));
    QCOMPARE(QRectF(QPointF(now.m_xMin, now.m_yMin), QPointF(now.m_xMax, now.m_yMax)),
             QRectF(QPointF(state.m_xMin, state.m_yMin), QPointF(state.m_xMax, state.m_yMax)));
    QCOMPARE(ClientImage(view), before);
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
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
    QCOMPARE(closer->Shown(), 1);
    QCOMPARE(ClientImage(view), PaintPointByPoint(view.State(), QSize(320, 240), QSize(320, 240), qRgb(0, 0, 0)));
}

void VexmiraViewTest::rightClickOutsideOpensNothing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    const std::unique_ptr<ModalDialogDriver<CSettingsDlg>> closer(DialogCloser(false));
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(320, 10));
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(-1, 10));
    QCOMPARE(closer->Shown(), 0);
}

void VexmiraViewTest::zeroSizedClientAreaDrawsNothing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(0, 0));
    QCOMPARE(view.ClientSize(), QSize(0, 0));
    view.grab();
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(0, 0));
    QCOMPARE(view.State().m_bDragging, 0);

    // Squeezed to nothing in the middle of a drag: the release closes the
    // drag and keeps the window.
    SetClientSize(view, QSize(64, 48));
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(10, 10));
    SetClientSize(view, QSize(0, 0));
    const float xMin = view.State().m_xMin;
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
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(100, 50));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 50));
    SendMouse(view, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(100, 50));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(100, 50));
    QCOMPARE(view.State().m_bDragging, 0);
    QVERIFY(SameWindow(view.State(), fresh));
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(ClientImage(view), before);

    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(160, 120));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(480, 360));
    QCOMPARE(view.State().m_xMin, -0.9f);
    QCOMPARE(view.State().m_xMax, 0.9f);
    QCOMPARE(view.State().m_yMin, -0.6f);
    QCOMPARE(view.State().m_yMax, 0.6f);
}

void VexmiraViewTest::losingTheMouseEndsTheDrag_data()
{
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
    if (loss == QEvent::FocusOut) {
        QFocusEvent event(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&view, &event);
    } else if (loss == QEvent::ActivationChange) {
        QEvent event(QEvent::ActivationChange);
        QApplication::sendEvent(&view, &event);
    } else {
        view.show();
        view.hide();
    }
    QCOMPARE(view.State().m_bDragging, 0);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(ClientImage(view), before);
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(240, 180));
    QVERIFY(SameWindow(view.State(), fresh));
}

void VexmiraViewTest::rightPressDuringDragThenOkShowsThePicture()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    const vexmira::FractalState fresh = view.State();
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(80, 60));
    int draggingWhileOpen = -1;
    ModalDialogDriver<CSettingsDlg> driver([&](CSettingsDlg& dialog) {
        draggingWhileOpen = view.State().m_bDragging;
        dialog.accept();
    });
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(200, 100));
    QCOMPARE(driver.Shown(), 1);
    QCOMPARE(draggingWhileOpen, 0);
    QCOMPARE(view.State().m_bDragging, 0);
    QCOMPARE(ClientImage(view), PaintPointByPoint(view.State(), QSize(320, 240), QSize(320, 240), qRgb(0, 0, 0)));
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(240, 180));
    QVERIFY(SameWindow(view.State(), fresh));
}

void VexmiraViewTest::keyboardOpensTheDialog_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("opened");
    QTest::newRow("Menu key (keyboard context menu)") << QStringLiteral("menu") << 1;
    QTest::newRow("Shift+F10") << QStringLiteral("shift+f10") << 1;
    QTest::newRow("F10 alone") << QStringLiteral("f10") << 0;
    QTest::newRow("Ctrl+Shift+F10") << QStringLiteral("ctrl+shift+f10") << 0;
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
    QCOMPARE(view.focusPolicy(), Qt::StrongFocus);
    ClientImage(view);
    ModalDialogDriver<CSettingsDlg> driver([](CSettingsDlg& dialog) {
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
    QCOMPARE(view.State().m_nColors, opened ? 511 : 256);
    QCOMPARE(ClientImage(view), PaintPointByPoint(view.State(), QSize(320, 240), QSize(320, 240), qRgb(0, 0, 0)));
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
    const qreal ratio = grabbed.devicePixelRatio();
    const QImage device = grabbed.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage logical = PaintPointByPoint(view.State(), QSize(640, 480), QSize(640, 480), qRgb(0, 0, 0));
    QCOMPARE(device.size(), QSize(qRound(640 * ratio), qRound(480 * ratio)));
    int mismatches = 0;
    for (int y = 0; y < device.height() && mismatches == 0; ++y) {
        for (int x = 0; x < device.width(); ++x) {
            const QPoint source(std::min(int(x / ratio), 639), std::min(int(y / ratio), 479));
            if (device.pixel(x, y) != logical.pixel(source)) {
                ++mismatches;
                QWARN(qPrintable(QStringLiteral("device pixel (%1, %2) differs").arg(x).arg(y)));
                break;
            }
        }
    }
    QCOMPARE(mismatches, 0);
}

QTEST_MAIN(VexmiraViewTest)
#include "tst_vexmira_view.moc"
