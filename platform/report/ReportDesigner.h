#pragma once

#include "platform/report/Report.h"

#include <QDialog>
#include <QWidget>

class QScrollArea;
class QTableWidget;
class QUndoStack;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform::report {

class ReportDesigner;

// The design surface: bands one under the other with a caption strip each, their objects
// drawn as they will print; objects are picked, moved and resized with the mouse.
class DesignCanvas final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double CaptionHeight = 5; // mm above each band
    static constexpr double Grid = 0.5;        // mm; moves and sizes snap to it

    explicit DesignCanvas(ReportDesigner *designer);

    double pixelsPerMm() const;
    // Where a band's area starts on the canvas, in pixels.
    QRectF bandRect(int band) const;
    QRectF objectRect(int band, int object) const;
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Arrows move the selection by one grid step (Shift: resize), Delete removes it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize };
    ReportDesigner *m_designer;
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QRectF m_startRect; // mm, band-relative
};

// The modal designer of a report's template: tree of bands and objects, canvas, property
// table, datasets and functions to insert, page setup, save.
class ReportDesigner final : public QDialog
{
    Q_OBJECT

public:
    // `fileName` is where "保存" writes; empty asks for a file.
    ReportDesigner(Report *report, QString fileName, QWidget *parent = nullptr);

    ReportTemplate &designTemplate() { return m_template; }
    // Changed since it was opened or last saved (undoing back to that state is unchanged).
    bool isModified() const;
    bool save(QString *error);

    // Selection: band index and object index (-1: the band itself).
    void select(int band, int object);
    bool selectObject(const QString &name);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    ReportObject *currentObject();

    // Edits, as the mouse and the property table make them.
    void moveSelected(double dx, double dy);
    void setSelectedRect(const QRectF &rect);
    void insertField(const QString &dataset, const QString &field);
    void insertFunction(const QString &name);
    void addTextObject();
    // A line, a rectangle, or a PNG/JPEG picture chosen through the prompts' file dialog.
    void addObject(ObjectType type);
    bool addImageFromFile();
    void deleteSelected();
    // A band of `type` in its place among the others (titles first, summary and page footer
    // last, a data header or footer beside its data band); it becomes the selection.
    bool addBand(BandType type);
    // Removes the selected band with its objects (a data band also takes its headers and
    // footers) after the operator confirms.
    bool deleteSelectedBand();
    // A bar chart over the selected data band's dataset (else the first one), its labels and
    // values preset from the dataset's first text and number fields.
    bool addChart();
    // Page setup dialog through the prompts interface; true when accepted.
    bool editPageSetup();

    DesignCanvas *canvas() const { return m_canvas; }

    // Every edit above (and each mouse drag as a whole) is one step: "撤销" (Ctrl+Z) takes the
    // last back with the selection it had, "重做" (Ctrl+Y) makes it again.
    QUndoStack *undoStack() const { return m_undo; }

    // Closing asks to save a changed design.
    void reject() override;

private:
    friend class DesignCanvas;
    friend class DesignEdit;
    // The design and selection an undo step goes back or forward to.
    struct Snapshot
    {
        ReportTemplate design;
        int band = -1;
        int object = -1;
    };
    friend class DesignStep;
    // An edit spans from the first beginEdit to its matching endEdit; changed() inside it
    // only marks the design, the outermost end records the step.
    void beginEdit(const QString &what);
    void endEdit();
    void record();
    void restore(const Snapshot &state);
    void changed();
    void rebuildTree();
    void rebuildProperties();
    void applyProperty(int row);
    void fillDataList();
    // The data band the selection belongs to (itself, or the one a header/footer names),
    // else the first data band; -1 when there is none.
    int dataBandForSelection() const;
    void appendObject(int band, ReportObject object);
    // True when a band is selected; otherwise shows `otherwise` (what to select first).
    bool bandSelected(const QString &otherwise);

    Report *m_report;
    QString m_fileName;
    ReportTemplate m_template;
    QUndoStack *m_undo = nullptr;
    Snapshot m_recorded; // the design as the undo stack last left it
    int m_editDepth = 0;
    QString m_editText;
    bool m_updating = false;
    int m_band = -1;
    int m_object = -1;
    QTreeWidget *m_tree = nullptr;
    QTreeWidget *m_data = nullptr;
    QTableWidget *m_properties = nullptr;
    QScrollArea *m_scroll = nullptr;
    DesignCanvas *m_canvas = nullptr;
};

} // namespace platform::report
