/*
 * Builds the modeless status box from centred lines of text, skipping any that are empty, then
 * adds a page line and a cancel button whose click only sets a flag for the print job to read.
 */
#include "print_status_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "res/resource_ids.h"
#include "res/string_table.h"

CPrintStatusDlg::CPrintStatusDlg(const QString& jobName, const QString& printerName, const QString& destination)
{
    setWindowTitle(LoadString(AFX_IDS_APP_TITLE));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    for (const QString& text :
         {LoadString(IDS_PRINT_PRINTING), jobName, LoadString(IDS_PRINT_ON_THE), printerName, destination}) {
        if (text.isEmpty())
            continue;
        auto* label = new QLabel(text, this);
        // Plain text, so a job or printer name that looks like markup is shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    m_pPageLabel = new QLabel(this);
    m_pPageLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pPageLabel);
    auto* cancel = new QPushButton(LoadString(IDS_PRINT_CANCEL), this);
    connect(cancel, &QPushButton::clicked, this, &CPrintStatusDlg::reject);
    layout->addWidget(cancel, 0, Qt::AlignCenter);
}

void CPrintStatusDlg::SetPage(int page)
{
    // The "%u" in the page text is replaced by the number; page 3 shows the text with 3 in its
    // place.
    m_pPageLabel->setText(LoadString(AFX_IDS_PRINTPAGENUM).replace(QStringLiteral("%u"), QString::number(page)));
}

// Closing the box or "Cancelar" only asks for the abort; the job closes the box.
void CPrintStatusDlg::reject()
{
    // QDialog::reject is not called, so the box stays open until the job closes it.
    m_bAborted = true;
}
