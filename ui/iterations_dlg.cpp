/*
 * Reads an iteration limit from one line edit, shown empty with the automatic text as its
 * placeholder when the limit is the default. OK stores what ReadLimit returns for Limit(); text
 * that ReadLimit rejects instead brings up a message and keeps the dialog open with the text
 * selected.
 */
#include "iterations_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/show_message.h"
#include "engine/explorer/explorer_view.h"
#include "engine/view/view_options.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

CIterationsDlg::CIterationsDlg(int limit, QWidget* parent)
    : QDialog(parent), m_pEdit(new QLineEdit(this)), m_nLimit(limit)
{
    setWindowTitle(LoadString(IDS_ITERATIONS_TITLE));
    // The default limit leaves the field empty, so the placeholder shows instead of the number.
    if (limit != vexmira::kExplorerDefaultMaxIter)
        m_pEdit->setText(QString::number(limit));
    m_pEdit->setPlaceholderText(LoadString(IDS_ITERATIONS_AUTOMATIC));
    auto* form = new QFormLayout(this);
    auto* label = new QLabel(LoadString(IDS_ITERATIONS_LABEL), this);
    label->setBuddy(m_pEdit);
    form->addRow(label, m_pEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CIterationsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

std::optional<int> CIterationsDlg::ReadLimit(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Empty text, or the placeholder word typed in any letter case, both give the default limit.
    if (trimmed.isEmpty() || trimmed.compare(LoadString(IDS_ITERATIONS_AUTOMATIC), Qt::CaseInsensitive) == 0)
        return vexmira::kExplorerDefaultMaxIter;
    bool ok = false;
    const int limit = trimmed.toInt(&ok);
    // toInt sets ok to false for text that is not a whole number, such as "2.5", and for values
    // beyond int. The range check then rejects 0, negatives and anything above kMaxIterLimit.
    if (!ok || limit < 1 || limit > vexmira::kMaxIterLimit)
        return std::nullopt;
    return limit;
}

void CIterationsDlg::accept()
{
    const std::optional<int> limit = ReadLimit(m_pEdit->text());
    if (!limit) {
        ShowMessage(this, IDS_ITERATIONS_BAD);
        // Focusing and selecting the text lets the bad entry be typed over at once.
        m_pEdit->setFocus();
        m_pEdit->selectAll();
        return;
    }
    m_nLimit = *limit;
    QDialog::accept();
}
