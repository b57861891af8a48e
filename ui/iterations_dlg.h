#ifndef VEXMIRA_UI_ITERATIONS_DLG_H
#define VEXMIRA_UI_ITERATIONS_DLG_H

#include <optional>

#include <QDialog>

class QLineEdit;

// "Límite de iteraciones...": a whole number from 1 to 1,000,000, or nothing
// (or 200) for the automatic limit, which is 200 in single precision and
// follows the depth past it. OK with anything else shows why and stays.
class CIterationsDlg : public QDialog {
    Q_OBJECT

public:
    CIterationsDlg(int limit, QWidget* parent = nullptr);

    QLineEdit* Edit() const { return m_pEdit; }
    // The limit read on OK.
    int Limit() const { return m_nLimit; }

    // The limit of text: nothing when it is no limit.
    static std::optional<int> ReadLimit(const QString& text);

    void accept() override;

private:
    QLineEdit* m_pEdit;
    int m_nLimit;
};

#endif
