/*
 * Shows a read-only two-column table built from KeyHelpRows(), one row per entry with its input
 * and action text. A Close button below the table ends the dialog through reject, as Esc does.
 */
#include "keys_dlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "res/key_help.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

CKeysDlg::CKeysDlg(QWidget* parent) : QDialog(parent), m_pTable(new QTableWidget(this))
{
    setWindowTitle(LoadString(IDS_KEYS_TITLE));
    // The rows are fetched once; their count sets the table's row count, and the loop below
    // indexes them up to that count.
    const auto rows = KeyHelpRows();
    m_pTable->setColumnCount(2);
    m_pTable->setRowCount(static_cast<int>(rows.size()));
    m_pTable->setHorizontalHeaderLabels({LoadString(IDS_KEYS_INPUT), LoadString(IDS_KEYS_ACTION)});
    m_pTable->verticalHeader()->hide();
    // Neither editing nor selection is allowed, so the table only displays text.
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_pTable->setWordWrap(true);
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        const KeyHelpRow& help = rows[static_cast<std::size_t>(row)];
        m_pTable->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(help.input)));
        m_pTable->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(help.action)));
    }
    // The first column fits its longest input, and the action column takes the remaining width,
    // where its text wraps.
    m_pTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_pTable->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, so it closes the dialog the same way Esc does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable);
    layout->addWidget(buttons);
    resize(720, 520);
}

// The rows take the height of their wrapped text once the columns have
// their final widths.
void CKeysDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This runs after QDialog::showEvent, so the sizing is redone each time the dialog is shown.
    m_pTable->resizeRowsToContents();
}
