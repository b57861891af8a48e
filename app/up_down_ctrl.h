#ifndef VEXMIRA_APP_UP_DOWN_CTRL_H
#define VEXMIRA_APP_UP_DOWN_CTRL_H

#include <functional>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLineEdit;

// A vertical pair of arrow buttons that moves an integer position within a
// range, without wrap-around. Each move is reported with scrolled(), also a
// move that the range stopped; the end of a press (mouse or key) is reported
// with the end code. The buddy edit is never written: the receiver decides
// what the buddy shows. While the buddy has the focus, its Up and Down keys
// move the position as the arrows do. Held (the mouse on an arrow, or a key
// repeating) each move grows: one step at first, 5 after two seconds, 20
// after five.
class CUpDownCtrl : public QWidget {
    Q_OBJECT

public:
    static constexpr int kThumbPosition = 4;
    static constexpr int kEndScroll = 8;

    explicit CUpDownCtrl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    int Lower() const { return m_nLower; }
    int Upper() const { return m_nUpper; }
    // Kept within the range.
    void SetPos(int position);
    int GetPos() const { return m_nPosition; }
    void SetBuddy(QLineEdit* buddy);
    QLineEdit* GetBuddy() const { return m_pBuddy; }

    QSize sizeHint() const override;

    // Milliseconds on a steady clock; tests put a clock of their own here.
    void SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

signals:
    void scrolled(int code, int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Arrow { None, Up, Down };

    void Step(int direction, int steps);
    void Repeat();
    void EndPress();

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPosition = 0;
    QLineEdit* m_pBuddy = nullptr;
    Arrow m_pressed = Arrow::None;
    QTimer m_repeat;
    std::function<qint64()> m_clock;
    // When the mouse press or the key now repeating went down.
    qint64 m_nHeldSinceMs = 0;
};

#endif
