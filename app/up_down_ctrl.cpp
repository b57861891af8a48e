/*
 * A small arrow widget holding an integer position clamped to a range, stepped by clicks on its
 * upper or lower half and by Up and Down keys in a QLineEdit buddy whose events it filters. Each
 * step emits scrolled with kThumbPosition and the position, and the end of a press or a key emits
 * kEndScroll. A held mouse button repeats through m_repeat, first after 400 ms, then every 60 ms;
 * held keys repeat through auto-repeat. Both take larger steps the longer the hold lasts, measured
 * by m_clock from m_nHeldSinceMs.
 */
#include "up_down_ctrl.h"

#include <algorithm>
#include <memory>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

constexpr int kFirstRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 60;

// The longer an arrow is held, the larger each step: 1 at first, 5 after two
// seconds, 20 after five, so that the whole range stays within reach.
int StepsAfter(qint64 heldMs)
{
    if (heldMs >= 5000)
        return 20;
    if (heldMs >= 2000)
        return 5;
    return 1;
}

}  // namespace

CUpDownCtrl::CUpDownCtrl(QWidget* parent) : QWidget(parent)
{
    // The timer starts on its first call, so only differences between readings count; the
    // shared_ptr keeps it alive inside the copied lambda.
    m_clock = [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed();
    };
    // Keyboard focus stays in the buddy, whose key presses drive the control.
    setFocusPolicy(Qt::NoFocus);
    m_repeat.setSingleShot(false);
    connect(&m_repeat, &QTimer::timeout, this, &CUpDownCtrl::Repeat);
}

void CUpDownCtrl::SetRange(int lower, int upper)
{
    // Bounds given the wrong way round are put in order: SetRange(10, 0) gives 0 to 10, and the
    // position is pulled into the new range.
    m_nLower = std::min(lower, upper);
    m_nUpper = std::max(lower, upper);
    m_nPosition = std::clamp(m_nPosition, m_nLower, m_nUpper);
}

void CUpDownCtrl::SetPos(int position)
{
    m_nPosition = std::clamp(position, m_nLower, m_nUpper);
}

void CUpDownCtrl::SetBuddy(QLineEdit* buddy)
{
    if (m_pBuddy != nullptr)
        m_pBuddy->removeEventFilter(this);
    m_pBuddy = buddy;
    if (m_pBuddy != nullptr)
        m_pBuddy->installEventFilter(this);
}

QSize CUpDownCtrl::sizeHint() const
{
    return {16, 22};
}

void CUpDownCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int half = height() / 2;
    // The lower half takes the odd pixel: a height of 23 gives halves of 11 and 12.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    const QStyle::PrimitiveElement arrows[2] = {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown};
    const Arrow which[2] = {Arrow::Up, Arrow::Down};
    for (int n = 0; n < 2; ++n) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = halves[n];
        if (m_pressed == which[n])
            option.state |= QStyle::State_Sunken;
        else
            option.state |= QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        option.rect = halves[n].adjusted(1, 1, -1, -1);
        style()->drawPrimitive(arrows[n], &option, &painter, this);
    }
}

void CUpDownCtrl::mousePressEvent(QMouseEvent* event)
{
    // A press of another button, or a second press while an arrow is held, is passed on.
    if (event->button() != Qt::LeftButton || m_pressed != Arrow::None) {
        event->ignore();
        return;
    }
    m_pressed = event->position().y() < height() / 2 ? Arrow::Up : Arrow::Down;
    m_nHeldSinceMs = m_clock();
    update();
    // The first step comes at once; the timer waits 400 ms before repeating.
    Step(m_pressed == Arrow::Up ? 1 : -1, 1);
    m_repeat.start(kFirstRepeatDelayMs);
}

void CUpDownCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed == Arrow::None) {
        event->ignore();
        return;
    }
    EndPress();
}

bool CUpDownCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects, and any event while the control is disabled, go on unchanged.
    if (watched != m_pBuddy || !isEnabled())
        return QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        if (!key->isAutoRepeat())
            m_nHeldSinceMs = m_clock();
        // A repeated key takes its step from the time held: after 3 s each press moves 5.
        const int steps = key->isAutoRepeat() ? StepsAfter(m_clock() - m_nHeldSinceMs) : 1;
        Step(key->key() == Qt::Key_Up ? 1 : -1, steps);
    } else if (!key->isAutoRepeat())
        emit scrolled(kEndScroll, m_nPosition);
    // Up and Down are eaten here, so the line edit does not act on them as well.
    return true;
}

// The move is reported even when the range stopped it, so that the receiver
// always sees where the control stands.
void CUpDownCtrl::Step(int direction, int steps)
{
    m_nPosition = std::clamp(m_nPosition + direction * steps, m_nLower, m_nUpper);
    emit scrolled(kThumbPosition, m_nPosition);
}

void CUpDownCtrl::Repeat()
{
    // A timeout that arrives after the press ended stops the timer.
    if (m_pressed == Arrow::None) {
        m_repeat.stop();
        return;
    }
    // After the longer first delay, the timer fires at the short interval.
    m_repeat.setInterval(kRepeatIntervalMs);
    Step(m_pressed == Arrow::Up ? 1 : -1, StepsAfter(m_clock() - m_nHeldSinceMs));
}

void CUpDownCtrl::EndPress()
{
    m_repeat.stop();
    m_pressed = Arrow::None;
    update();
    emit scrolled(kEndScroll, m_nPosition);
}
