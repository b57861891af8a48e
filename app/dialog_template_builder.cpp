/*
 * Turns a DialogTemplate into child widgets of a dialog and wires classic dialog behaviour onto
 * them. The constructor sizes the dialog in dialog units of the template font and builds one
 * widget per control into m_widgets. It then forms radio groups, mnemonic targets and the tab
 * chain by walking that list. m_widgets[n] and m_template.controls[n] stay parallel, and later
 * passes index both with the same n. The builder holds the template by reference, so the template
 * must outlive it, while the widgets belong to the dialog.
 */
#include "dialog_template_builder.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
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
        // Clicks pass through the frame to the controls drawn inside it, which are siblings rather
        // than children.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void SetMnemonicTarget(QWidget* target) { m_pTarget = target; }

protected:
    bool event(QEvent* event) override
    {
        // A Shortcut event comes from the title's mnemonic; it is always consumed, and with no
        // target nothing happens.
        if (event->type() == QEvent::Shortcut) {
            if (m_pTarget != nullptr) {
                QWidget* target = m_pTarget;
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
    QWidget* m_pTarget = nullptr;
};

// A one-line edit that may be narrower than its text keeps the start in
// sight also when the focus arrives and selects the whole text.
class CTemplateEdit : public QLineEdit {
public:
    CTemplateEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) { setCursorPosition(0); }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // A full selection is redone from the end backwards, leaving the cursor at 0 so the start
        // scrolls into view; a partial selection is kept.
        if (hasSelectedText() && selectedText() == text())
            setSelection(text().size(), -text().size());
    }
};

// ClickFocus and NoFocus widgets fail this test, so they are left out of the tab chain and are
// never mnemonic targets.
bool TakesFocus(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

DialogUnits DialogUnits::ForFont(const QFont& font)
{
    const QFontMetrics metrics(font);
    // Example: if the 52 letters advance 338 px, 338 / 26 = 13 is twice the average, and (13 + 1)
    // / 2 = 7 rounds 6.5 up.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average over both cases, rounded to the nearest pixel.
    return DialogUnits{(metrics.horizontalAdvance(letters) / 26 + 1) / 2, metrics.height()};
}

int DialogUnits::X(int units) const
{
    // Rounds half away from zero: with baseX 7, 10 units are 17.5, so 18 px.
    return static_cast<int>(std::lround(units * baseX / 4.0));
}

int DialogUnits::Y(int units) const
{
    return static_cast<int>(std::lround(units * baseY / 8.0));
}

QRect DialogUnits::Rect(int x, int y, int cx, int cy) const
{
    // Each value is rounded on its own, so X(x) + X(cx) can differ by a pixel from X(x + cx).
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

void SetEditText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

void SelectEditText(QLineEdit* edit)
{
    edit->setFocus(Qt::OtherFocusReason);
    // Focus comes first so that the selection set here is the last one made; selecting backwards
    // leaves the cursor, and the view, at the start.
    edit->setSelection(edit->text().size(), -edit->text().size());
}

QFont DialogTemplateFont(const DialogTemplate& dialogTemplate)
{
    QFont font(QString::fromUtf8(dialogTemplate.fontFamily));
    font.setPointSize(dialogTemplate.fontPointSize);
    // The style hint lets Qt substitute a sans-serif face when the family is not installed.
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
    // m_units must be set before BuildControls, which places every control with it.
    dialog.setFixedSize(m_units.X(m_template.cx), m_units.Y(m_template.cy));

    // The order is fixed: grouping and mnemonic targets look widgets up by template index, so
    // every control must exist first.
    BuildControls(dialog);
    MakeRadioGroups(dialog);
    SetMnemonicTargets();

    // Qt's chain is linked through the Tab-capable widgets in template order.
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
    // Each control yields exactly one widget, appended in order, which keeps m_widgets parallel to
    // the controls.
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
                auto* edit = new CTemplateEdit(text, &dialog);
                // Template edits start read-only; a dialog that wants input clears the flag
                // itself.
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
                // The buddy is the control made just before; if that is no QLineEdit, the cast
                // gives nullptr and that is passed on.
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
                // The text is given to QIcon as a file or resource name and drawn at 32 by 32
                // pixels, whatever the control's size.
                icon->setPixmap(QIcon(text).pixmap(32, 32));
                icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                widget = icon;
                break;
            }
        }
        widget->setGeometry(m_units.Rect(c.x, c.y, c.cx, c.cy));
        // Group boxes, statics and up-downs keep their own focus policy; the rest take Tab focus
        // only with the tab flag, and otherwise focus on click.
        if (c.kind != DialogControlKind::GroupBox && c.kind != DialogControlKind::Static &&
            c.kind != DialogControlKind::UpDown)
            widget->setFocusPolicy(c.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        // Controls with id -1 are neither named nor stored; with a repeated id, the later widget
        // replaces the earlier one in m_byId.
        if (c.id != -1) {
            widget->setObjectName(QString::number(c.id));
            m_byId.insert(c.id, widget);
        }
        m_widgets.push_back(widget);
    }
}

namespace {

// The arrow keys of a radio button, taken before Qt's own handling, which
// moves by position on screen and stops at the ends: they move through the
// button's group in template order (the order its buttons joined it) and
// wrap around; Home and End go to the first and last button. As in a classic
// dialog, the button the keys reach is chosen.
class CRadioKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* from = qobject_cast<QRadioButton*>(watched);
        // Any modifier but the keypad one leaves the key to Qt, as does a radio outside any group.
        if (from == nullptr || from->group() == nullptr || (key->modifiers() & ~Qt::KeypadModifier) != 0)
            return false;
        const QList<QAbstractButton*> group = from->group()->buttons();
        const qsizetype size = group.size();
        qsizetype index = group.indexOf(from);
        switch (key->key()) {
            case Qt::Key_Home:
                index = 0;
                break;
            case Qt::Key_End:
                index = size - 1;
                break;
            case Qt::Key_Up:
            case Qt::Key_Left:
                // Adding size before subtracting keeps the index non-negative: in a group of 3, Up
                // from index 0 gives (0 + 3 - 1) % 3 = 2.
                index = (index + size - 1) % size;
                break;
            case Qt::Key_Down:
            case Qt::Key_Right:
                index = (index + 1) % size;
                break;
            default:
                return false;
        }
        QAbstractButton* target = group.at(index);
        target->setFocus(Qt::TabFocusReason);
        // click() makes the clicked and toggled signals fire as for a mouse click; an already
        // checked target is left alone.
        if (!target->isChecked())
            target->click();
        return true;
    }
};

}  // namespace

void CDialogTemplateBuilder::MakeRadioGroups(QDialog& dialog)
{
    auto* keys = new CRadioKeys(&dialog);
    QButtonGroup* group = nullptr;
    for (std::size_t n = 0; n < m_widgets.size(); ++n) {
        // A group flag closes the current group even on a non-radio control, so the next radio
        // starts a new QButtonGroup.
        if (m_template.controls[n].group)
            group = nullptr;
        auto* radio = qobject_cast<QRadioButton*>(m_widgets[n]);
        if (radio == nullptr)
            continue;
        if (group == nullptr)
            group = new QButtonGroup(&dialog);
        group->addButton(radio);
        radio->installEventFilter(keys);
    }
}

void CDialogTemplateBuilder::SetMnemonicTargets()
{
    for (std::size_t n = 0; n < m_widgets.size(); ++n) {
        if (!QString::fromUtf8(m_template.controls[n].text).contains(u'&'))
            continue;
        // The target is the next Tab-capable control after this one, or nullptr when none follows;
        // only texts with an & get one.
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

bool CDialogTemplateBuilder::FocusNextPrevChild(bool next) const
{
    std::vector<QWidget*> stops;
    for (std::size_t n = 0; n < m_widgets.size(); ++n) {
        QWidget* widget = m_widgets[n];
        // Not TakesFocus: Qt takes the tab focus from the unchecked buttons
        // of a radio group whenever the checked one changes.
        if (m_template.controls[n].tabStop && widget->focusPolicy() != Qt::NoFocus && widget->isVisible() &&
            widget->isEnabled())
            stops.push_back(widget);
    }
    if (stops.empty())
        return false;
    const auto at = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    std::size_t index = 0;
    // When the focus is on no stop, such as an unchecked radio, Tab starts at the first stop and
    // Shift+Tab at the last.
    if (at == stops.end())
        index = next ? 0 : stops.size() - 1;
    else if (next)
        index = (static_cast<std::size_t>(at - stops.begin()) + 1) % stops.size();
    else
        index = (static_cast<std::size_t>(at - stops.begin()) + stops.size() - 1) % stops.size();
    stops[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QWidget* CDialogTemplateBuilder::Item(int id) const
{
    // -1 marks controls without a number, which are never stored, so it is answered without a
    // lookup.
    return id == -1 ? nullptr : m_byId.value(id, nullptr);
}

std::vector<QRadioButton*> CDialogTemplateBuilder::RadioGroup(int firstId) const
{
    std::vector<QRadioButton*> buttons;
    for (std::size_t n = 0; n < m_widgets.size(); ++n) {
        // Only the first control with firstId is used; an id that no control has gives an empty
        // list.
        if (m_template.controls[n].id != firstId)
            continue;
        for (std::size_t k = n; k < m_widgets.size(); ++k) {
            // The first control may carry the group flag itself; only a later flag ends the walk.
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
        // Example: index 1 checks the second of three buttons; index -1 or 3 leaves all three
        // unchecked.
        const bool check = static_cast<int>(n) == index;
        if (radio->isChecked() == check)
            continue;
        // An exclusive group refuses to uncheck its last checked button.
        QButtonGroup* buttons = radio->group();
        const bool exclusive = buttons != nullptr && buttons->exclusive();
        // Exclusivity is restored after each single change, so the group still behaves as
        // exclusive for the user.
        if (exclusive)
            buttons->setExclusive(false);
        radio->setChecked(check);
        if (exclusive)
            buttons->setExclusive(true);
    }
}
