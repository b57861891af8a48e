#ifndef VEXMIRA_UI_PRINT_STATUS_DLG_H
#define VEXMIRA_UI_PRINT_STATUS_DLG_H

#include <QDialog>

class QLabel;

// The modeless box shown while a job prints: what is printed where, the page
// being printed and a button that asks for the job to be aborted.
class CPrintStatusDlg : public QDialog {
    Q_OBJECT

public:
    // destination is "en  <port>" for a printer or "a  <file>" for a file,
    // empty when there is nothing to say. The box is a window of its own, not
    // a child of the main window: that is disabled while printing, and would
    // disable "Cancelar" with it.
    CPrintStatusDlg(const QString& jobName, const QString& printerName, const QString& destination);

    void SetPage(int page);
    bool IsAborted() const { return m_bAborted; }

protected:
    void reject() override;

private:
    QLabel* m_pPageLabel = nullptr;
    bool m_bAborted = false;
};

#endif
