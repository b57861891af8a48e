#include "up_down_ctrl.h"

#include <algorithm>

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
    setFocusPolicy(Qt::NoFocus);
    m_repeat.setSingleShot(false);
    connect(&m_repeat, &QTimer::timeout, this, &CUpDownCtrl::Repeat);
}

void CUpDownCtrl::SetRange(int lower, int upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    m_position = std::clamp(m_position, m_lower, m_upper);
}

void CUpDownCtrl::SetPos(int position)
{
    m_position = std::clamp(position, m_lower, m_upper);
}

void CUpDownCtrl::SetBuddy(QLineEdit* buddy)
{
    if (m_buddy != nullptr)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy != nullptr)
        m_buddy->installEventFilter(this);
}

QSize CUpDownCtrl::sizeHint() const
{
    return {16, 22};
}

void CUpDownCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int half = height() / 2;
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
    if (event->button() != Qt::LeftButton || m_pressed != Arrow::None) {
        event->ignore();
        return;
    }
    m_pressed = event->position().y() < height() / 2 ? Arrow::Up : Arrow::Down;
    m_held.start();
    update();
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
    if (watched != m_buddy || !isEnabled())
        return QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        Step(key->key() == Qt::Key_Up ? 1 : -1, 1);
    else if (!key->isAutoRepeat())
        emit scrolled(kEndScroll, m_position);
    return true;
}

// The move is reported even when the range stopped it, so that the receiver
// always sees where the control stands.
void CUpDownCtrl::Step(int direction, int steps)
{
    m_position = std::clamp(m_position + direction * steps, m_lower, m_upper);
    emit scrolled(kThumbPosition, m_position);
}

void CUpDownCtrl::Repeat()
{
    if (m_pressed == Arrow::None) {
        m_repeat.stop();
        return;
    }
    m_repeat.setInterval(kRepeatIntervalMs);
    Step(m_pressed == Arrow::Up ? 1 : -1, StepsAfter(m_held.elapsed()));
}

void CUpDownCtrl::EndPress()
{
    m_repeat.stop();
    m_pressed = Arrow::None;
    update();
    emit scrolled(kEndScroll, m_position);
}
