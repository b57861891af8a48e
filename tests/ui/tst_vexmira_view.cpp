#include <QMouseEvent>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "picture_reference.h"
#include "ui/settings_dlg.h"
#include "ui/vexmira_view.h"

namespace {

// A view whose client area (inside the sunken edge) has the given size.
void SetClientSize(CVexmiraView& view, QSize client)
{
    const QMargins edge = view.contentsMargins();
    view.resize(client.width() + edge.left() + edge.right(), client.height() + edge.top() + edge.bottom());
}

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
    void ShowsTheMappedPicture_data();
    void ShowsTheMappedPicture();
    void RepaintsWithoutRecomputing();
    void DragZooms_data();
    void DragZooms();
    void RepaintDuringDragPaintsNothing();
    void DoubleClickStartsNoDrag();
    void PressOutsideOrReleaseAloneDoNothing();
    void RightClickThenCancelChangesNothing();
    void RightClickThenOkRepaints();
    void RightClickOutsideOpensNothing();
    void ZeroSizedClientAreaDrawsNothing();
};

void VexmiraViewTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void VexmiraViewTest::ShowsTheMappedPicture_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("grid");
    QTest::newRow("640x480 grid on 640x480") << QSize(640, 480) << QSize(640, 480);
    QTest::newRow("640x480 grid on 1280x960: lattice") << QSize(1280, 960) << QSize(640, 480);
    QTest::newRow("smaller client area") << QSize(401, 299) << QSize(640, 480);
    QTest::newRow("grid 1024x768, same client area") << QSize(640, 480) << QSize(1024, 768);
}

void VexmiraViewTest::ShowsTheMappedPicture()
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

void VexmiraViewTest::RepaintsWithoutRecomputing()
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

void VexmiraViewTest::DragZooms_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QRectF>("window");  // xMin, yMin as the corner; width and height may be negative
    QTest::newRow("select the middle") << QPoint(160, 120) << QPoint(480, 360) << QRectF(-0.9, -0.6, 1.8, 1.2);
    QTest::newRow("height follows the width") << QPoint(160, 120) << QPoint(480, 130) << QRectF(-0.9, -0.025, 1.8, 1.2);
    QTest::newRow("leftward drag reverses") << QPoint(480, 120) << QPoint(160, 360) << QRectF(0.9, 0.6, -1.8, -1.2);
    QTest::newRow("click collapses the window")
        << QPoint(100, 50) << QPoint(100, 50) << QRectF(-1.2375, 0.95, 0.0, 0.0);
    QTest::newRow("release outside the view") << QPoint(320, 240) << QPoint(-320, 600) << QRectF(0.0, 0.3, -3.6, -2.4);
}

void VexmiraViewTest::DragZooms()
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

void VexmiraViewTest::RepaintDuringDragPaintsNothing()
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

void VexmiraViewTest::DoubleClickStartsNoDrag()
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

void VexmiraViewTest::PressOutsideOrReleaseAloneDoNothing()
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
class DialogCloser : public QObject {
public:
    explicit DialogCloser(bool accept) : m_accept(accept)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (auto* dialog = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget())) {
                ++m_shown;
                m_accept ? dialog->accept() : dialog->reject();
            }
        });
        m_poll.start(10);
    }
    int Shown() const { return m_shown; }

private:
    bool m_accept;
    int m_shown = 0;
    QTimer m_poll;
};

}  // namespace

void VexmiraViewTest::RightClickThenCancelChangesNothing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    const QImage before = ClientImage(view);
    const vexmira::FractalState state = view.State();

    DialogCloser closer(false);
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(100, 100));
    QCOMPARE(closer.Shown(), 1);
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
void VexmiraViewTest::RightClickThenOkRepaints()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    view.show();
    ClientImage(view);

    DialogCloser closer(true);
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(10, 10));
    QCOMPARE(closer.Shown(), 1);
    QCOMPARE(ClientImage(view), PaintPointByPoint(view.State(), QSize(320, 240), QSize(320, 240), qRgb(0, 0, 0)));
}

void VexmiraViewTest::RightClickOutsideOpensNothing()
{
    CVexmiraView view;
    SetClientSize(view, QSize(320, 240));
    DialogCloser closer(false);
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(320, 10));
    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(-1, 10));
    QCOMPARE(closer.Shown(), 0);
}

void VexmiraViewTest::ZeroSizedClientAreaDrawsNothing()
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

QTEST_MAIN(VexmiraViewTest)
#include "tst_vexmira_view.moc"
