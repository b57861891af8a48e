#ifndef VEXMIRA_UI_GO_TO_DLG_H
#define VEXMIRA_UI_GO_TO_DLG_H

#include <QDialog>

#include "engine/explorer/explorer_view.h"

class QLineEdit;

// "Ir a...": a centre ("RE,IM") and a width typed with every digit, opened
// with the view's own. OK takes them only when they make a window, else
// shows why and stays; View() is then the view gone to.
class CGoToDlg : public QDialog {
    Q_OBJECT

public:
    explicit CGoToDlg(const vexmira::ExplorerView& view, QWidget* parent = nullptr);

    QLineEdit* CentreEdit() const { return m_pCentre; }
    QLineEdit* WidthEdit() const { return m_pWidth; }
    const vexmira::ExplorerView& View() const { return m_view; }

    void accept() override;

private:
    vexmira::ExplorerView m_view;
    QLineEdit* m_pCentre;
    QLineEdit* m_pWidth;
};

#endif
