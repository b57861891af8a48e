#ifndef VEXMIRA_APP_ABOUT_BOX_H
#define VEXMIRA_APP_ABOUT_BOX_H

#include <QDialog>

class QPushButton;

// Dialog 100: icon, program name and version, "Aceptar".
class CAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit CAboutBox(QWidget* parent = nullptr);

    QPushButton* OkButton() const { return m_pOk; }

private:
    QPushButton* m_pOk;
};

#endif
