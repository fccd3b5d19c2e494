#pragma once

#include "platform/report/PreparedReport.h"

#include <QScrollArea>
#include <QWidget>

#include <optional>

namespace platform::report {

class PreviewPages;

// The embedded preview: the prepared pages one under the other, zoom 10% to 500%.
class ReportPreview final : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 5.0;

    explicit ReportPreview(QWidget *parent = nullptr);

    void setReport(const PreparedReport &report);
    void clear();
    const PreparedReport &report() const { return m_report; }

    // The zoom of a zoom-box entry such as "25%" (0.25); nullopt when it is not a number.
    static std::optional<double> zoomFromText(const QString &text);

    // 1.0 shows a page at its size on a 96 dpi screen; kept within MinZoom..MaxZoom.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Size in pixels of one page at the current zoom.
    QSize pageSizeInPixels(int page) const;
    int pageCount() const { return int(m_report.pages.size()); }

signals:
    void zoomChanged(double zoom);

private:
    friend class PreviewPages;
    void relayout();

    PreparedReport m_report;
    double m_zoom = 1.0;
    PreviewPages *m_pages = nullptr;
};

} // namespace platform::report
