#ifndef VEXMIRA_APP_DIALOG_TEMPLATE_BUILDER_H
#define VEXMIRA_APP_DIALOG_TEMPLATE_BUILDER_H

#include <vector>

#include <QFont>
#include <QHash>
#include <QRect>

#include "res/dialog_templates.h"

class QAbstractButton;
class QDialog;
class QLineEdit;
class QRadioButton;
class QWidget;

// Dialog units to pixels: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height, so a
// layout scales with its font.
struct DialogUnits {
    int baseX = 0;  // average character width in pixels
    int baseY = 0;  // character height in pixels

    static DialogUnits ForFont(const QFont& font);
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int cx, int cy) const;
};

QFont DialogTemplateFont(const DialogTemplate& dialogTemplate);

// Writes an edit's text and shows its start: QLineEdit keeps the end in
// sight, and a narrow edit would show "0.866025" as "866025".
void SetEditText(QLineEdit* edit, const QString& text);

// Gives an edit the focus with its whole text selected and its start in
// sight, as after a refused input.
void SelectEditText(QLineEdit* edit);

// The controls of a template made into child widgets of a dialog, in
// template order (which is also the tab order), with the dialog's caption,
// font and fixed client size. Radio buttons that share a group (from a
// control with the group flag to the next one) are made mutually exclusive;
// every up-down takes the control made just before it as its buddy. The
// arrow keys move through a radio group in template order and wrap around,
// Home and End go to its first and last button; Tab stops are the controls
// with the tab flag. An edit always shows the start of its text.
class CDialogTemplateBuilder {
public:
    CDialogTemplateBuilder(QDialog& dialog, const DialogTemplate& dialogTemplate);

    // Nullptr for a number the template does not hold (or -1).
    QWidget* Item(int id) const;
    template <typename T>
    T* ItemAs(int id) const
    {
        return qobject_cast<T*>(Item(id));
    }

    // The radio buttons counted in the group that starts at control id:
    // the walk runs through the following controls in template order up to
    // the next control with the group flag, and counts radio buttons only.
    std::vector<QRadioButton*> RadioGroup(int firstId) const;

    // Checks the button at index and unchecks the others; any index that no
    // button has leaves the whole group unchecked.
    static void CheckRadio(const std::vector<QRadioButton*>& group, int index);

    const DialogUnits& Units() const { return m_units; }

    // Tab and Shift+Tab: the focus moves to the next or previous control with
    // the tab flag in template order, round the end. (Qt's own tabbing skips
    // the unchecked buttons of a radio group.) A dialog calls this from its
    // focusNextPrevChild.
    bool FocusNextPrevChild(bool next) const;

private:
    void BuildControls(QDialog& dialog);
    void MakeRadioGroups(QDialog& dialog);
    void SetMnemonicTargets();
    QWidget* NextFocusable(std::size_t index) const;

    const DialogTemplate& m_template;
    DialogUnits m_units;
    std::vector<QWidget*> m_widgets;  // template order
    QHash<int, QWidget*> m_byId;
};

#endif
