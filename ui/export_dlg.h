#ifndef VEXMIRA_UI_EXPORT_DLG_H
#define VEXMIRA_UI_EXPORT_DLG_H

#include <QDialog>

class QCheckBox;
class QSpinBox;

// "Exportar imagen": the picture's size in pixels (up to 65,537 on a side,
// a grid of 65,536 steps), the supersampling and the palette strip.
class CExportDlg : public QDialog {
    Q_OBJECT

public:
    struct Values {
        int width = 641;
        int height = 481;
        int supersample = 1;
        bool strip = true;
    };

    CExportDlg(const Values& initial, QWidget* parent = nullptr);

    Values GetValues() const;
    QSpinBox* WidthEdit() const { return m_pWidth; }
    QSpinBox* HeightEdit() const { return m_pHeight; }
    QSpinBox* SupersampleEdit() const { return m_pSupersample; }
    QCheckBox* StripCheck() const { return m_pStrip; }

private:
    QSpinBox* m_pWidth;
    QSpinBox* m_pHeight;
    QSpinBox* m_pSupersample;
    QCheckBox* m_pStrip;
};

#endif
