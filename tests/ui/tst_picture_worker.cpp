#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QTest>

#include "engine/render/grid_renderer.h"
#include "engine/view/plane.h"
#include "tests/support/watchdog.h"
#include "ui/picture_worker.h"

Q_DECLARE_METATYPE(vexmira::Plane)

namespace {

// A view 90,000 digits deep whose reference orbit would run for far longer
// than any test may: C = 0.249 has an attracting fixed point with
// multiplier 0.94, so the orbit of the centre 0 creeps towards it for the
// whole limit at about 600,000 bits a step. Only a cancel ends it in time.
vexmira::FractalState EndlessState()
{
    vexmira::FractalState state;
    state.m_nWidth = 64;
    state.m_nHeight = 48;
    state.m_nMaxIter = 1'000'000;
    return state;
}

vexmira::Plane EndlessPlane()
{
    return vexmira::DeepPlane({"-5e-90001", "5e-90001", "-3e-90001", "3e-90001", "0.249", "0"});
}

vexmira::FractalState SmallState()
{
    vexmira::FractalState state;
    state.m_nWidth = 120;
    state.m_nHeight = 90;
    state.m_nMaxIter = 300;
    return state;
}

// The worker's signals as the main thread receives them, through queued
// connections as the view has them.
class Events : public QObject {
public:
    explicit Events(CPictureWorker& worker)
    {
        connect(
            &worker, &CPictureWorker::started, this, [this](quint64 n) { started << n; }, Qt::QueuedConnection);
        connect(
            &worker, &CPictureWorker::finished, this, [this](quint64 n) { finished << n; }, Qt::QueuedConnection);
        connect(
            &worker, &CPictureWorker::failed, this,
            [this](quint64 n, const QString& message) { failed << qMakePair(n, message); }, Qt::QueuedConnection);
    }

    QList<quint64> started;
    QList<quint64> finished;
    QList<QPair<quint64, QString>> failed;
};

// Long enough for the slowest picture here (the deep one) in a sanitizer
// build on a loaded machine; the waits end as soon as what they wait for
// is in.
constexpr int kTimeoutMs = 30000;
constexpr std::chrono::milliseconds kWait(kTimeoutMs);

}  // namespace

class PictureWorkerTest : public QObject {
    Q_OBJECT

private slots:
    void newerRequestCancelsALongDeepPicture_data();
    void newerRequestCancelsALongDeepPicture();
    void destroyingTheWorkerDuringALongDeepPictureEnds();
    void refusedViewFailsWithTheEnginesReason_data();
    void refusedViewFailsWithTheEnginesReason();
};

void PictureWorkerTest::newerRequestCancelsALongDeepPicture_data()
{
    QTest::addColumn<bool>("singleOverload");
    QTest::addColumn<vexmira::Plane>("plane");
    // The state alone: its own window and C in single precision.
    QTest::newRow("state only") << true << vexmira::PlaneOf(SmallState(), vexmira::Precision::Single);
    // Deep again after the cancelled deep picture: a half-computed orbit
    // kept by the renderer would spoil it.
    QTest::newRow("deep plane") << false << vexmira::DeepPlane({"-0.4", "0.5", "0.3", "0.9", "0", "1"});
}

void PictureWorkerTest::newerRequestCancelsALongDeepPicture()
{
    QFETCH(bool, singleOverload);
    QFETCH(vexmira::Plane, plane);
    CPictureWorker worker;
    Events events(worker);
    const std::uint64_t endless = worker.Request(EndlessState(), EndlessPlane());
    QVERIFY2(QTest::qWaitFor([&] { return !events.started.isEmpty(); }, kTimeoutMs),
             "the long deep picture did not start");
    QCOMPARE(events.started, QList<quint64>{endless});

    const std::uint64_t small = singleOverload ? worker.Request(SmallState()) : worker.Request(SmallState(), plane);
    QVERIFY2(QTest::qWaitFor([&] { return !events.finished.isEmpty(); }, kTimeoutMs),
             "the newer picture did not finish: the long one was not cancelled");
    QCOMPARE(events.finished, QList<quint64>{small});
    std::optional<CPictureWorker::Picture> picture = worker.Take(small);
    QVERIFY(picture);
    QCOMPARE(picture->number, small);
    QVERIFY(picture->plane == plane);
    vexmira::GridRenderer fresh;
    vexmira::GridImage expected;
    fresh.Render(SmallState(), plane, expected);
    QCOMPARE(picture->grid.columns, expected.columns);
    QCOMPARE(picture->grid.rows, expected.rows);
    QVERIFY(picture->grid.pixels == expected.pixels);
    QVERIFY(!worker.Take(endless));
    QVERIFY(events.failed.isEmpty());
}

// The end of the program waits for the worker's thread: it must not wait
// for the reference orbit. A worker that did would be stopped by the
// watchdog, which names what did not end.
void PictureWorkerTest::destroyingTheWorkerDuringALongDeepPictureEnds()
{
    auto worker = std::make_unique<CPictureWorker>();
    Events events(*worker);
    const std::uint64_t endless = worker->Request(EndlessState(), EndlessPlane());
    QVERIFY2(QTest::qWaitFor([&] { return !events.started.isEmpty(); }, kTimeoutMs),
             "the long deep picture did not start");
    QCOMPARE(events.started, QList<quint64>{endless});
    {
        const Watchdog watchdog(kWait, "the worker's end during a long deep picture");
        worker.reset();
    }
    QCoreApplication::processEvents();
    QVERIFY(events.finished.isEmpty());
    QVERIFY(events.failed.isEmpty());
}

void PictureWorkerTest::refusedViewFailsWithTheEnginesReason_data()
{
    QTest::addColumn<vexmira::Plane>("plane");
    QTest::addColumn<QString>("reason");
    QTest::newRow("reversed window") << vexmira::DeepPlane({"0", "1", "1", "0", "0", "1"})
                                     << QStringLiteral("the window is empty or reversed");
    QTest::newRow("too deep") << vexmira::DeepPlane({"0", "1e-1000000", "0", "1e-1000000", "0", "1"})
                              << QStringLiteral("the window is too deep to compute");
}

// A view the engine refuses ends its request without a picture, Wait gives
// up on it as soon as the engine has refused (not at its timeout), and the
// next request is computed as usual.
void PictureWorkerTest::refusedViewFailsWithTheEnginesReason()
{
    QFETCH(vexmira::Plane, plane);
    QFETCH(QString, reason);
    CPictureWorker worker;
    Events events(worker);
    const std::uint64_t refused = worker.Request(SmallState(), plane);
    QDeadlineTimer waited(kWait);
    QVERIFY(!worker.Wait(refused, kWait));
    QVERIFY2(!waited.hasExpired(), "Wait sat out its whole timeout: the refusal did not end it");
    QVERIFY2(QTest::qWaitFor([&] { return !events.failed.isEmpty(); }, kTimeoutMs), "the refusal was not signalled");
    QCOMPARE(events.failed.size(), 1);
    QCOMPARE(events.failed.first().first, refused);
    QCOMPARE(events.failed.first().second, reason);

    const std::uint64_t next = worker.Request(SmallState());
    QVERIFY2(worker.Wait(next, kWait), "the picture after the refusal did not come");
    QVERIFY2(QTest::qWaitFor([&] { return !events.finished.isEmpty(); }, kTimeoutMs),
             "the picture after the refusal was not signalled");
    QCOMPARE(events.finished, QList<quint64>{next});
    QCOMPARE(events.failed.size(), 1);
}

QTEST_GUILESS_MAIN(PictureWorkerTest)
#include "tst_picture_worker.moc"
