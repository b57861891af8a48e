/*
 * A dialog that edits an export's width, height, supersampling and strip choice. The constructor
 * fills each widget from a Values and lays them out in a form with OK and Cancel buttons whose
 * texts come from the string table, and GetValues reads the widgets' current contents back into a
 * Values.
 */
#include "export_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/view/view_options.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

QSpinBox* SpinBox(int least, int most, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    // The range is set before the value because QSpinBox clamps setValue into its range, so an
    // initial value outside it shows as the nearest bound.
    box->setRange(least, most);
    box->setValue(value);
    // Whole numbers as typed, without the locale's thousands separator.
    box->setGroupSeparatorShown(false);
    return box;
}

}  // namespace

CExportDlg::CExportDlg(const Values& initial, QWidget* parent)
    : QDialog(parent),
      m_pWidth(SpinBox(2, vexmira::kMaxGridSide + 1, initial.width, this)),
      m_pHeight(SpinBox(2, vexmira::kMaxGridSide + 1, initial.height, this)),
      m_pSupersample(SpinBox(1, vexmira::kMaxSupersample, initial.supersample, this)),
      m_pStrip(new QCheckBox(LoadString(IDS_EXPORT_STRIP), this))
{
    setWindowTitle(LoadString(IDS_EXPORT_TITLE));
    m_pStrip->setChecked(initial.strip);
    auto* form = new QFormLayout;
    form->addRow(LoadString(IDS_EXPORT_WIDTH), m_pWidth);
    form->addRow(LoadString(IDS_EXPORT_HEIGHT), m_pHeight);
    form->addRow(LoadString(IDS_EXPORT_SUPERSAMPLE), m_pSupersample);
    form->addRow(m_pStrip);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(LoadString(IDS_PRINT_SETUP_OK));
    buttons->button(QDialogButtonBox::Cancel)->setText(LoadString(IDS_PRINT_CANCEL));
    // OK and Cancel end the dialog through accept and reject, so exec reports which one closed it.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CExportDlg::Values CExportDlg::GetValues() const
{
    // The brace order is the same as the constructor's use of initial: width, height, supersample,
    // strip.
    return {m_pWidth->value(), m_pHeight->value(), m_pSupersample->value(), m_pStrip->isChecked()};
}
