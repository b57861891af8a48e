#ifndef VEXMIRA_UI_KEYS_DLG_H
#define VEXMIRA_UI_KEYS_DLG_H

#include <QDialog>

class QTableWidget;

// "Teclas y ratón...": every key and mouse action of the program, from the
// table of res/key_help.h, in two columns, closed with Esc or its button.
class CKeysDlg : public QDialog {
    Q_OBJECT

public:
    explicit CKeysDlg(QWidget* parent = nullptr);

    QTableWidget* Table() const { return m_pTable; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTableWidget* m_pTable;
};

#endif
