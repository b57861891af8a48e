#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "app/up_down_ctrl.h"

namespace {

// A control with a buddy edit and a clock the test moves by hand.
struct Fixture {
    Fixture()
    {
        control.SetRange(0, 4000);
        control.SetPos(2000);
        control.SetBuddy(&buddy);
        control.SetClock([this] { return nowMs; });
        control.resize(16, 22);
    }

    void Key(bool autoRepeat, Qt::Key key = Qt::Key_Up)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(&buddy, &event);
    }

    qint64 nowMs = 1000;
    QLineEdit buddy;
    CUpDownCtrl control;
};

}  // namespace

class UpDownCtrlTest : public QObject {
    Q_OBJECT

private slots:
    void heldKeyAccelerates_data();
    void heldKeyAccelerates();
    void heldArrowAccelerates();
};

void UpDownCtrlTest::heldKeyAccelerates_data()
{
    QTest::addColumn<qint64>("heldMs");
    QTest::addColumn<int>("step");
    QTest::newRow("first repeat") << qint64(400) << 1;
    QTest::newRow("just under two seconds") << qint64(1999) << 1;
    QTest::newRow("two seconds") << qint64(2000) << 5;
    QTest::newRow("just under five seconds") << qint64(4999) << 5;
    QTest::newRow("five seconds") << qint64(5000) << 20;
    QTest::newRow("a minute") << qint64(60000) << 20;
}

// One step for the press itself, then each repeat moves by the step its
// time held earns; a new press starts again at one.
void UpDownCtrlTest::heldKeyAccelerates()
{
    QFETCH(qint64, heldMs);
    QFETCH(int, step);
    Fixture f;
    QSignalSpy moves(&f.control, &CUpDownCtrl::scrolled);
    f.Key(false);
    QCOMPARE(f.control.GetPos(), 2001);
    f.nowMs += heldMs;
    f.Key(true);
    QCOMPARE(f.control.GetPos(), 2001 + step);
    f.Key(true, Qt::Key_Down);
    QCOMPARE(f.control.GetPos(), 2001);
    QCOMPARE(moves.count(), 3);
    QCOMPARE(moves.last().at(1).toInt(), 2001);

    f.Key(false, Qt::Key_Down);
    QCOMPARE(f.control.GetPos(), 2000);
}

// The mouse held on the up arrow: the repeats grow with the clock and stop
// at the end of the range.
void UpDownCtrlTest::heldArrowAccelerates()
{
    Fixture f;
    f.control.SetPos(3900);
    QSignalSpy moves(&f.control, &CUpDownCtrl::scrolled);
    const QPoint up(8, 2);
    QTest::mousePress(&f.control, Qt::LeftButton, Qt::NoModifier, up);
    QCOMPARE(f.control.GetPos(), 3901);
    f.nowMs += 2500;
    QVERIFY(moves.wait(5000));
    QCOMPARE(f.control.GetPos(), 3906);
    f.nowMs += 3000;
    QVERIFY(moves.wait(5000));
    QCOMPARE(f.control.GetPos(), 3926);
    QTest::mouseRelease(&f.control, Qt::LeftButton, Qt::NoModifier, up);
    QCOMPARE(moves.last().at(0).toInt(), CUpDownCtrl::kEndScroll);
}

QTEST_MAIN(UpDownCtrlTest)
#include "tst_up_down_ctrl.moc"
