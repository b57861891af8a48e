#include <memory>
#include <string>
#include <utility>

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/vexmira_app.h"
#include "app/vexmira_doc.h"
#include "engine/core/fractal_state.h"
#include "engine/deep/decimal_text.h"
#include "engine/explorer/explorer_view.h"
#include "res/resource_ids.h"
#include "ui/main_frame.h"
#include "ui/map_view.h"
#include "ui/vexmira_view.h"

// The "Mapa de C" pane: shown by its menu item and remembered; the map's
// pointer previews a Julia set without touching the view, a click commits
// its C as one step, every digit of the map's depth kept.
class MapPaneTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void f3ShowsAndHidesThePaneAndTheSettingsKeepIt();
    void hoverPreviewsAndLeavingRestores();
    void clickCommitsOneStepThatUndoTakesBack();
    void deepMapGivesEveryDigitOfC();
    void mapFollowsTheViewsColouring();

private:
    void ShowPane();
    QPoint MapPoint(double fx, double fy) const;

    QTemporaryDir m_dir;
    std::unique_ptr<CVexmiraApp> m_app;
    CMainFrame* m_frame = nullptr;
};

void MapPaneTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void MapPaneTest::init()
{
    m_app = std::make_unique<CVexmiraApp>([](CVexmiraApp& app, CVexmiraDoc& doc) { return new CMainFrame(app, doc); },
                                          CProfileStore(m_dir.filePath(QStringLiteral("vexmira.ini"))));
    m_app->OnFileNew();
    m_frame = qobject_cast<CMainFrame*>(m_app->GetMainWnd());
    QVERIFY(m_frame != nullptr);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowActive(m_frame));
}

void MapPaneTest::cleanup()
{
    m_app.reset();
    m_frame = nullptr;
}

void MapPaneTest::ShowPane()
{
    if (!m_frame->MapPane()->isVisible())
        m_frame->Action(ID_VIEW_MAP)->trigger();
    QVERIFY(m_frame->MapPane()->isVisible());
    m_frame->MapView()->WaitForPicture();
    QVERIFY(m_frame->MapView()->IsPictureCurrent());
}

// A point of the map's client area, as fractions of its width and height
// from the top left, in the map widget's coordinates.
QPoint MapPoint(CMapView* map, double fx, double fy)
{
    const QRect client = map->contentsRect();
    return client.topLeft() + QPoint(qRound(fx * client.width()), qRound(fy * client.height()));
}

QPoint MapPaneTest::MapPoint(double fx, double fy) const
{
    return ::MapPoint(m_frame->MapView(), fx, fy);
}

void MapPaneTest::f3ShowsAndHidesThePaneAndTheSettingsKeepIt()
{
    QAction* toggle = m_frame->Action(ID_VIEW_MAP);
    QVERIFY(toggle != nullptr);
    QCOMPARE(toggle->text(), QStringLiteral("&Mapa de C\tF3"));
    QVERIFY(toggle->isCheckable());
    QVERIFY(!m_frame->MapPane()->isVisible());
    QCOMPARE(m_frame->MapPane()->windowTitle(), QStringLiteral("Mapa de C"));
    QTest::keyClick(m_frame, Qt::Key_F3);
    QVERIFY(m_frame->MapPane()->isVisible());
    QVERIFY(toggle->isChecked());
    QVERIFY(m_app->MapPaneShown());
    m_app->SaveStdProfileSettings();
    QCOMPARE(CProfileStore(m_dir.filePath(QStringLiteral("vexmira.ini"))).Load(4).mapPane, true);
    QTest::keyClick(m_frame, Qt::Key_F3);
    QVERIFY(!m_frame->MapPane()->isVisible());
    QVERIFY(!toggle->isChecked());
    m_app->SaveStdProfileSettings();
    QCOMPARE(CProfileStore(m_dir.filePath(QStringLiteral("vexmira.ini"))).Load(4).mapPane, false);
}

void MapPaneTest::hoverPreviewsAndLeavingRestores()
{
    ShowPane();
    CVexmiraView* view = m_frame->View();
    view->WaitForPicture();
    const vexmira::GridImage before = view->Picture().Grid();
    const float cx = view->State().m_cx;
    QSignalSpy history(view, &CVexmiraView::historyChanged);
    CMapView* map = m_frame->MapView();
    QTest::mouseMove(map, MapPoint(0.3, 0.4));
    QVERIFY(view->IsPreviewing());
    QTRY_VERIFY_WITH_TIMEOUT(view->Picture().Grid().pixels != before.pixels, 10000);
    QCOMPARE(view->State().m_cx, cx);
    QVERIFY(!view->CanUndo());
    QCOMPARE(history.count(), 0);
    // The map's own pointer pane names the C under the pointer.
    QVERIFY(m_frame->MapPane()->findChild<QLabel*>(QStringLiteral("m_wndMapPointer"))->text().startsWith("C = "));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(map, &leave);
    QVERIFY(!view->IsPreviewing());
    QTRY_VERIFY_WITH_TIMEOUT(view->Picture().Grid().pixels == before.pixels, 10000);

    // Esc in the map without a drag ends the preview too.
    QTest::mouseMove(map, MapPoint(0.6, 0.5));
    QVERIFY(view->IsPreviewing());
    QTest::keyClick(map, Qt::Key_Escape);
    QVERIFY(!view->IsPreviewing());
}

void MapPaneTest::clickCommitsOneStepThatUndoTakesBack()
{
    ShowPane();
    CVexmiraView* view = m_frame->View();
    CMapView* map = m_frame->MapView();
    const QPoint at = MapPoint(0.3, 0.4);
    std::string cx, cy;
    QVERIFY(map->PointC(QPointF(at - map->contentsRect().topLeft()), cx, cy));
    QTest::mouseMove(map, at);
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, at);
    QVERIFY(!view->IsPreviewing());
    QVERIFY(view->CanUndo());
    const vexmira::Plane plane = vexmira::PicturePlane(view->View());
    const vexmira::Plane exact =
        view->View().deep ? *view->View().deep : vexmira::PlaneOf(view->State(), vexmira::Precision::Deep);
    QCOMPARE(vexmira::decimal_text::Compare(exact.digits.cx, cx), 0);
    QCOMPARE(vexmira::decimal_text::Compare(exact.digits.cy, cy), 0);
    QCOMPARE(plane.set, vexmira::FractalSet::Julia);
    view->Undo();
    QCOMPARE(view->State().m_cx, 0.36f);
    QCOMPARE(view->State().m_cy, 0.1f);
    QVERIFY(!view->View().IsDeep());
}

// Zoomed 30 times by the wheel toward a point of the boundary, the map is
// deep; the C a click picks there keeps every digit in the view.
void MapPaneTest::deepMapGivesEveryDigitOfC()
{
    ShowPane();
    CMapView* map = m_frame->MapView();
    // c = i, a point of the set's boundary, lies at x = 2.55 / 3.6 of the
    // width and y = 0.2 / 2.4 of the height from the top.
    const double fx = 2.55 / 3.6;
    const double fy = 0.2 / 2.4;
    for (int n = 0; n < 30; ++n) {
        QWheelEvent wheel(QPointF(MapPoint(fx, fy)), map->mapToGlobal(QPointF(MapPoint(fx, fy))), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(map, &wheel);
    }
    QVERIFY(map->View().IsDeep());
    const QPoint at = MapPoint(fx, fy);
    std::string cx, cy;
    QVERIFY(map->PointC(QPointF(at - map->contentsRect().topLeft()), cx, cy));
    // A width of 3.6 / 2^30: C has about twelve digits after the point.
    QVERIFY(cy.size() >= 12);
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, at);
    CVexmiraView* view = m_frame->View();
    QVERIFY(view->View().IsDeep());
    QCOMPARE(view->View().deep->digits.cy, cy);
    QCOMPARE(view->View().deep->digits.cx, cx);
    QCOMPARE(view->View().deep->set, vexmira::FractalSet::Julia);
}

// The map is drawn in the view's colouring, smooth where the view draws the
// distance (the map's loops carry no derivative with respect to c).
void MapPaneTest::mapFollowsTheViewsColouring()
{
    ShowPane();
    using vexmira::ColouringKind;
    const std::pair<int, ColouringKind> cases[] = {{ID_VIEW_COLOURING_SMOOTH, ColouringKind::Smooth},
                                                   {ID_VIEW_COLOURING_DISTANCE, ColouringKind::Smooth},
                                                   {ID_VIEW_COLOURING_BANDS, ColouringKind::Bands}};
    for (const auto& [command, drawn] : cases) {
        m_frame->Action(command)->trigger();
        CMapView* map = m_frame->MapView();
        map->WaitForPicture();
        QVERIFY(map->IsPictureCurrent());
        QCOMPARE(map->Picture().ComputedFor().m_colouring, drawn);
    }
}

QTEST_MAIN(MapPaneTest)
#include "tst_map_pane.moc"
