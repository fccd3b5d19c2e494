#pragma once

#include "platform/report/PreparedReport.h"

class QPainter;

namespace platform::report {

// Paints prepared pages on any device: screen, image, PDF, printer.
class ReportPainter final
{
public:
    // Paints `page` with its top-left corner at the painter's origin, `pixelsPerMm` device
    // pixels to the millimetre.  Fonts are scaled from the device's own resolution.
    static void paintPage(QPainter &painter, const PreparedPage &page, double pixelsPerMm);
    static void paintItem(QPainter &painter, const PreparedItem &item, double pixelsPerMm);
};

} // namespace platform::report
