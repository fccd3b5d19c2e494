#pragma once

#include "platform/report/ReportDesigner.h"

namespace platform::report {

// One edit of the designer for as long as it lives: what the designer changes meanwhile
// becomes one undo step, called `what`.
class DesignEdit final
{
public:
    DesignEdit(ReportDesigner *designer, const QString &what) : m_designer(designer)
    {
        m_designer->beginEdit(what);
    }
    ~DesignEdit() { m_designer->endEdit(); }
    DesignEdit(const DesignEdit &) = delete;
    DesignEdit &operator=(const DesignEdit &) = delete;

private:
    ReportDesigner *m_designer;
};

} // namespace platform::report
