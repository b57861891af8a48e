#ifndef VEXMIRA_APP_ABOUT_BOX_H
#define VEXMIRA_APP_ABOUT_BOX_H

#include <QDialog>

class QLabel;
class QPushButton;

// Dialog 100: icon, program name and version, "Aceptar", and below them the
// copyright and licence notice.
class CAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit CAboutBox(QWidget* parent = nullptr);

    QPushButton* OkButton() const { return m_pOk; }
    QLabel* Notice() const { return m_pNotice; }

private:
    QLabel* m_pNotice;
    QPushButton* m_pOk;
};

#endif
