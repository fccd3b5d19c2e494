#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// What a person would see wrong in a shown window, one line per fault:
// - the window is smaller than its layout's minimum size, or than its size hint where its
//   size is fixed, its maximum size is below its minimum, or it does not fit the screen's
//   available area;
// - a visible child lies outside its parent or is cut by it;
// - two visible siblings overlap;
// - a text does not fit its button, check box, radio button or label.
// Composite controls (spin boxes, combo boxes, item views, tab bars) are checked as a whole,
// not inside.  An empty list means the window shows all of itself.
QStringList layoutFaults(QWidget *window);

// The faults of one widget inside an MDI area: the same checks with the area as its screen.
QStringList layoutFaultsInArea(QWidget *window, const QSize &area);

// "FrmX/grp1/btn2" for messages.
QString widgetPath(const QWidget *w);

} // namespace testsupport
