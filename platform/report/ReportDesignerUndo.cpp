/*
 * Turns edits of the report template into undo steps, each holding the design and selection before
 * and after. An edit framed by beginEdit and endEdit, or a lone changed(), ends in record(), which
 * pushes a step only if the template differs from m_recorded. Undo and redo come back through
 * restore().
 */
#include "platform/report/ReportDesignerUndo.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

namespace platform::report {

// The design before and after one edit.  Pushed once the edit is made, so the first redo
// has nothing to do.
class DesignStep final : public QUndoCommand
{
public:
    DesignStep(ReportDesigner *designer, ReportDesigner::Snapshot before,
               ReportDesigner::Snapshot after, const QString &text)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)),
          m_after(std::move(after))
    {}
    void undo() override { m_designer->restore(m_before); }
    void redo() override
    {
        if (!std::exchange(m_made, false))
            m_designer->restore(m_after);
    }

private:
    ReportDesigner *m_designer;
    ReportDesigner::Snapshot m_before;
    ReportDesigner::Snapshot m_after;
    bool m_made = true;
};

bool ReportDesigner::isModified() const
{
    return !m_undo->isClean();
}

void ReportDesigner::beginEdit(const QString &what)
{
    if (m_editDepth++ > 0)
        return;
    m_editText = what;
    // Undoing the edit comes back to the selection it started from.
    m_recorded.band = m_band;
    m_recorded.object = m_object;
}

void ReportDesigner::endEdit()
{
    // An end without a begin is ignored. With nested edits the depth falls from 2 to 1 and records
    // nothing, then to 0 and records once.
    if (m_editDepth > 0 && --m_editDepth == 0)
        record();
}

void ReportDesigner::changed()
{
    m_canvas->relayout();
    if (m_editDepth == 0) {
        m_editText = QStringLiteral("修改");
        record();
    }
}

void ReportDesigner::record()
{
    if (m_template == m_recorded.design)
        return;
    Snapshot after{m_template, m_band, m_object};
    // m_recorded must hold the new state before push(), because push() calls redo() at once.
    auto *step = new DesignStep(this, std::exchange(m_recorded, after), after, m_editText);
    m_undo->push(step);
}

void ReportDesigner::restore(const Snapshot &state)
{
    m_template = state.design;
    m_recorded = state;
    m_canvas->relayout();
    rebuildTree();
    // The selection is fitted to the restored design: with 3 bands index 5 becomes 2, with none
    // -1.
    const int band = std::min(state.band, int(m_template.bands.size()) - 1);
    const int object =
        band >= 0 && state.object < m_template.bands[band].objects.size() ? state.object : -1;
    select(band, object);
}

} // namespace platform::report
