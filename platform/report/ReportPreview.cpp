/*
 * Shows the pages in one centred column inside a scroll area. Changes of report or zoom go through
 * relayout, which sizes the inner widget, whose paintEvent then draws the pages in view. Both take
 * their measures from pageSizeInPixels and Gap, so a change to the spacing must be made in both.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/ReportPainter.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {
constexpr double ScreenDpi = 96.0;
constexpr int Gap = 12;
} // namespace

class PreviewPages final : public QWidget
{
public:
    explicit PreviewPages(ReportPreview *owner) : QWidget(owner), m_owner(owner)
    {
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        // At zoom 1 this is about 3.78 pixels per millimetre, making a page 210 mm wide 794 pixels
        // wide.
        const double k = m_owner->m_zoom * ScreenDpi / 25.4;
        int y = Gap;
        for (int i = 0; i < m_owner->pageCount(); ++i) {
            const QSize s = m_owner->pageSizeInPixels(i);
            const int x = std::max(Gap, (width() - s.width()) / 2);
            const QRect pageRect(x, y, s.width(), s.height());
            if (pageRect.intersects(event->rect())) {
                p.fillRect(pageRect.translated(3, 3), QColor(0x50, 0x50, 0x50));
                p.fillRect(pageRect, Qt::white);
                p.save();
                p.translate(x, y);
                p.setClipRect(QRect(QPoint(0, 0), s));
                ReportPainter::paintPage(p, m_owner->m_report.pages[i], k);
                p.restore();
            }
            // Advances for pages outside the exposed area too, since the position of each page
            // depends on those above it.
            y += s.height() + Gap;
        }
    }

private:
    ReportPreview *m_owner;
};

ReportPreview::ReportPreview(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("frxPreview1"));
    m_pages = new PreviewPages(this);
    setWidget(m_pages);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    relayout();
}

void ReportPreview::setReport(const PreparedReport &report)
{
    m_report = report;
    relayout();
}

void ReportPreview::clear()
{
    m_report = {};
    relayout();
}

std::optional<double> ReportPreview::zoomFromText(const QString &text)
{
    bool ok = false;
    const double percent = QString(text).remove(u'%').trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(percent))
        return std::nullopt;
    return percent / 100.0;
}

void ReportPreview::setZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // An unchanged zoom emits nothing, so a slot that writes the value back does not loop.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    relayout();
    emit zoomChanged(m_zoom);
}

QSize ReportPreview::pageSizeInPixels(int page) const
{
    if (page < 0 || page >= m_report.pages.size())
        return QSize();
    const double k = m_zoom * ScreenDpi / 25.4;
    const PreparedPage &p = m_report.pages[page];
    return QSize(int(std::lround(p.width * k)), int(std::lround(p.height * k)));
}

void ReportPreview::relayout()
{
    int w = 0;
    int h = Gap;
    for (int i = 0; i < pageCount(); ++i) {
        const QSize s = pageSizeInPixels(i);
        w = std::max(w, s.width());
        h += s.height() + Gap;
    }
    // Two pages of 794 by 1123 give 818 by 2282. Without pages the widget is still 24 by 24.
    m_pages->resize(w + 2 * Gap, std::max(h, 2 * Gap));
    // A resize to the same size repaints nothing, so a new report of equal dimensions needs this
    // call.
    m_pages->update();
}

} // namespace platform::report
