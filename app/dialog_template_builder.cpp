#include "dialog_template_builder.h"

#include <cmath>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "up_down_ctrl.h"

namespace {

// A group box only frames its neighbours: it is no parent of the controls
// drawn inside it, lets the mouse through to them, and its mnemonic moves
// the focus to the control that follows it in the template.
class CTemplateGroupBox : public QGroupBox {
public:
    CTemplateGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void SetMnemonicTarget(QWidget* target) { m_target = target; }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut) {
            if (m_target != nullptr) {
                QWidget* target = m_target;
                // Into a radio group, the focus goes to its checked button.
                if (auto* radio = qobject_cast<QRadioButton*>(target);
                    radio != nullptr && radio->group() != nullptr && radio->group()->checkedButton() != nullptr)
                    target = radio->group()->checkedButton();
                target->setFocus(Qt::ShortcutFocusReason);
            }
            return true;
        }
        return QGroupBox::event(event);
    }

private:
    QWidget* m_target = nullptr;
};

bool TakesFocus(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

DialogUnits DialogUnits::ForFont(const QFont& font)
{
    const QFontMetrics metrics(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average over both cases, rounded to the nearest pixel.
    return DialogUnits{(metrics.horizontalAdvance(letters) / 26 + 1) / 2, metrics.height()};
}

int DialogUnits::X(int units) const
{
    return static_cast<int>(std::lround(units * baseX / 4.0));
}

int DialogUnits::Y(int units) const
{
    return static_cast<int>(std::lround(units * baseY / 8.0));
}

QRect DialogUnits::Rect(int x, int y, int cx, int cy) const
{
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

QFont DialogTemplateFont(const DialogTemplate& dialogTemplate)
{
    QFont font(QString::fromUtf8(dialogTemplate.fontFamily));
    font.setPointSize(dialogTemplate.fontPointSize);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

CDialogTemplateBuilder::CDialogTemplateBuilder(QDialog& dialog, const DialogTemplate& dialogTemplate)
    : m_template(dialogTemplate)
{
    dialog.setWindowTitle(QString::fromUtf8(m_template.caption));
    // A caption but no close box and no system menu.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setFont(DialogTemplateFont(m_template));
    m_units = DialogUnits::ForFont(dialog.font());
    dialog.setFixedSize(m_units.X(m_template.cx), m_units.Y(m_template.cy));

    BuildControls(dialog);
    MakeRadioGroups(dialog);
    SetMnemonicTargets();

    QWidget* previous = nullptr;
    for (QWidget* widget : m_widgets) {
        if (!TakesFocus(widget))
            continue;
        if (previous != nullptr)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void CDialogTemplateBuilder::BuildControls(QDialog& dialog)
{
    for (const DialogControlTemplate& c : m_template.controls) {
        const QString text = QString::fromUtf8(c.text);
        QWidget* widget = nullptr;
        switch (c.kind) {
            case DialogControlKind::GroupBox:
                widget = new CTemplateGroupBox(text, &dialog);
                break;
            case DialogControlKind::AutoRadioButton:
                widget = new QRadioButton(text, &dialog);
                break;
            case DialogControlKind::AutoCheckBox:
                widget = new QCheckBox(text, &dialog);
                break;
            case DialogControlKind::DefPushButton:
            case DialogControlKind::PushButton: {
                auto* button = new QPushButton(text, &dialog);
                button->setDefault(c.kind == DialogControlKind::DefPushButton);
                widget = button;
                break;
            }
            case DialogControlKind::Edit: {
                auto* edit = new QLineEdit(text, &dialog);
                edit->setReadOnly(true);
                widget = edit;
                break;
            }
            case DialogControlKind::Static: {
                auto* label = new QLabel(text, &dialog);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget = label;
                break;
            }
            case DialogControlKind::UpDown: {
                auto* upDown = new CUpDownCtrl(&dialog);
                if (!m_widgets.empty())
                    upDown->SetBuddy(qobject_cast<QLineEdit*>(m_widgets.back()));
                widget = upDown;
                break;
            }
            case DialogControlKind::Trackbar: {
                auto* slider = new QSlider(Qt::Horizontal, &dialog);
                slider->setTickPosition(QSlider::NoTicks);
                widget = slider;
                break;
            }
            case DialogControlKind::Icon: {
                auto* icon = new QLabel(&dialog);
                icon->setPixmap(QIcon(text).pixmap(32, 32));
                icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget = icon;
                break;
            }
        }
        widget->setGeometry(m_units.Rect(c.x, c.y, c.cx, c.cy));
        if (c.kind != DialogControlKind::GroupBox && c.kind != DialogControlKind::Static &&
            c.kind != DialogControlKind::UpDown)
            widget->setFocusPolicy(c.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (c.id != -1) {
            widget->setObjectName(QString::number(c.id));
            m_byId.insert(c.id, widget);
        }
        m_widgets.push_back(widget);
    }
}

void CDialogTemplateBuilder::MakeRadioGroups(QDialog& dialog)
{
    QButtonGroup* group = nullptr;
    for (std::size_t n = 0; n < m_widgets.size(); ++n) {
        if (m_template.controls[n].group)
            group = nullptr;
        auto* radio = qobject_cast<QRadioButton*>(m_widgets[n]);
        if (radio == nullptr)
            continue;
        if (group == nullptr)
            group = new QButtonGroup(&dialog);
        group->addButton(radio);
    }
}

void CDialogTemplateBuilder::SetMnemonicTargets()
{
    for (std::size_t n = 0; n < m_widgets.size(); ++n) {
        if (!QString::fromUtf8(m_template.controls[n].text).contains(u'&'))
            continue;
        if (auto* box = dynamic_cast<CTemplateGroupBox*>(m_widgets[n]))
            box->SetMnemonicTarget(NextFocusable(n));
        else if (auto* label = qobject_cast<QLabel*>(m_widgets[n]))
            label->setBuddy(NextFocusable(n));
    }
}

QWidget* CDialogTemplateBuilder::NextFocusable(std::size_t index) const
{
    for (std::size_t n = index + 1; n < m_widgets.size(); ++n) {
        if (TakesFocus(m_widgets[n]))
            return m_widgets[n];
    }
    return nullptr;
}

QWidget* CDialogTemplateBuilder::Item(int id) const
{
    return id == -1 ? nullptr : m_byId.value(id, nullptr);
}

std::vector<QRadioButton*> CDialogTemplateBuilder::RadioGroup(int firstId) const
{
    std::vector<QRadioButton*> buttons;
    for (std::size_t n = 0; n < m_widgets.size(); ++n) {
        if (m_template.controls[n].id != firstId)
            continue;
        for (std::size_t k = n; k < m_widgets.size(); ++k) {
            if (k > n && m_template.controls[k].group)
                break;
            if (auto* radio = qobject_cast<QRadioButton*>(m_widgets[k]))
                buttons.push_back(radio);
        }
        break;
    }
    return buttons;
}

void CDialogTemplateBuilder::CheckRadio(const std::vector<QRadioButton*>& group, int index)
{
    for (std::size_t n = 0; n < group.size(); ++n) {
        QRadioButton* radio = group[n];
        const bool check = static_cast<int>(n) == index;
        if (radio->isChecked() == check)
            continue;
        // An exclusive group refuses to uncheck its last checked button.
        QButtonGroup* buttons = radio->group();
        const bool exclusive = buttons != nullptr && buttons->exclusive();
        if (exclusive)
            buttons->setExclusive(false);
        radio->setChecked(check);
        if (exclusive)
            buttons->setExclusive(true);
    }
}
