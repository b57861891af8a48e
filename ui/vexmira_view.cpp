#include "vexmira_view.h"

#include <QImage>
#include <QPainter>

CVexmiraView::CVexmiraView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CVexmiraView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_state.m_bDragging != 0)
        return;
    m_renderer.Render(m_state, m_grid);
    QImage image(m_grid.columns, m_grid.rows, QImage::Format_RGB32);
    for (int y = 0; y < m_grid.rows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint32_t* row = m_grid.Row(m_grid.rows - 1 - y);
        for (int i = 0; i < m_grid.columns; ++i)
            line[i] = qRgb(row[i] & 0xFF, (row[i] >> 8) & 0xFF, (row[i] >> 16) & 0xFF);
    }
    painter.drawImage(rect(), image);
}

void CVexmiraView::OnFilePrint() {}

void CVexmiraView::OnFilePrintDirect(const QString&) {}

void CVexmiraView::OnFilePrintPreview() {}
