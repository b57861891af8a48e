/*
 * Builds a dialog with two line edits, filled with the view's current centre and width text. On OK
 * it tries the typed values on a copy of the view. The stored view changes only when GoToCentre
 * accepts both strings; otherwise a message shows and the dialog stays open.
 */
#include "go_to_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/show_message.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

CGoToDlg::CGoToDlg(const vexmira::ExplorerView& view, QWidget* parent)
    : QDialog(parent), m_view(view), m_pCentre(new QLineEdit(this)), m_pWidth(new QLineEdit(this))
{
    setWindowTitle(LoadString(IDS_GO_TO_TITLE));
    const vexmira::CentreText now = vexmira::ViewCentre(view);
    m_pCentre->setText(QString::fromStdString(now.centre));
    m_pWidth->setText(QString::fromStdString(now.width));
    // The field is at least forty widths of a '0' in the current font, so a centre with many
    // digits stays readable.
    m_pCentre->setMinimumWidth(m_pCentre->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
    auto* form = new QFormLayout(this);
    auto* centreLabel = new QLabel(LoadString(IDS_GO_TO_CENTRE), this);
    centreLabel->setBuddy(m_pCentre);
    auto* widthLabel = new QLabel(LoadString(IDS_GO_TO_WIDTH), this);
    widthLabel->setBuddy(m_pWidth);
    form->addRow(centreLabel, m_pCentre);
    form->addRow(widthLabel, m_pWidth);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGoToDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void CGoToDlg::accept()
{
    // Working on a copy leaves m_view untouched when the move fails, so View() still returns the
    // view the dialog opened with.
    vexmira::ExplorerView moved = m_view;
    // simplified() collapses whitespace runs to single spaces and remove() then drops them, so
    // "-0.5, 0.25" reaches GoToCentre as "-0.5,0.25"; the width is only trimmed at its ends.
    const QString centre = m_pCentre->text().simplified().remove(QLatin1Char(' '));
    if (!vexmira::GoToCentre(moved, centre.toStdString(), m_pWidth->text().trimmed().toStdString())) {
        ShowMessage(this, IDS_GO_TO_BAD);
        return;
    }
    m_view = moved;
    QDialog::accept();
}
