/*
 * Shows a print template as bands and objects on a millimetre-scaled canvas, and turns mouse,
 * keyboard, tree, property-table and toolbar input into changes to it. The dialog edits
 * m_template, which it takes from the report at construction and hands back in save once the file
 * is written. The canvas keeps no template data: it reads the designer's m_template, m_band and
 * m_object and sends changes back through select and setSelectedRect. An editing method opens a
 * DesignEdit, alters the template, calls changed() and then refreshes the views. Where the list of
 * bands or objects changed, rebuildTree must run before select, because select finds tree items by
 * position.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/prompts/Prompts.h"
#include "platform/report/ReportDesignerUndo.h"
#include "platform/report/ReportPainter.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

constexpr int Gutter = 10; // pixels around the page on the canvas
constexpr int Handle = 7;  // pixels of the resize handle

// Rounds to the nearest whole grid step: 2.6 steps become 3, and -2.5 become -3, as std::round
// takes halves away from zero.
double snap(double v)
{
    return std::round(v / DesignCanvas::Grid) * DesignCanvas::Grid;
}

// Shared by the caption strip on the canvas and the band rows of the tree, so a band reads the
// same in both.
QString bandCaption(const Band &b)
{
    QString s = bandTypeName(b.type) + QStringLiteral(": ") + b.name;
    if (b.type == BandType::Data)
        s += QStringLiteral(" [%1]").arg(b.dataset);
    if (b.type == BandType::Header || b.type == BandType::Footer)
        s += QStringLiteral(" → %1").arg(b.dataBand);
    return s;
}

// The object as the canvas shows it: its own text, expressions unevaluated.
PreparedItem designItem(const ReportObject &o)
{
    PreparedItem item = framedItem(o);
    // A chart shows its value expression after its title, since the real numbers are not fetched
    // here: title T with value expression V reads "T (V)".
    item.text =
        o.type == ObjectType::Chart ? o.text + QStringLiteral(" (") + o.value + u')' : o.text;
    copyTextStyle(o, &item);
    item.chartType = o.chartType;
    // In the object's own font: an expression is longer than what it prints, and the font
    // shown is the one being designed.
    if (o.type == ObjectType::Text)
        breakTextLines(o, &item, TextFit::Keep);
    // The stored file bytes are decoded again on every repaint, because paintEvent builds a fresh
    // item for each object. Bytes that cannot be decoded give a null image.
    if (o.type == ObjectType::Image)
        item.image = QImage::fromData(o.imageData);
    if (o.type == ObjectType::Chart) {
        // Three made-up points let the chosen chart type be drawn without reading a dataset.
        // Labels and values pair up by position, so the two lists must stay equally long.
        item.labels = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        item.values = {3, 5, 2};
    }
    return item;
}

QString chartTypeName(ChartType t)
{
    // These words are also what applyProperty accepts back. Anything but line or pie is written as
    // bar, and an unknown word is read back as bar too.
    return t == ChartType::Line  ? QStringLiteral("line")
           : t == ChartType::Pie ? QStringLiteral("pie")
                                 : QStringLiteral("bar");
}

QString hAlignName(HAlign a)
{
    // applyProperty parses the same three words, so a change here needs the matching change there.
    return a == HAlign::Left     ? QStringLiteral("left")
           : a == HAlign::Center ? QStringLiteral("center")
                                 : QStringLiteral("right");
}

int bordersFrom(const QString &s)
{
    // Letters may come in any order or case, a repeated one changes nothing because bits are
    // or-ed, and other characters add no border. "bl" gives BorderLeft | BorderBottom; an empty
    // string gives 0, no border at all.
    int b = 0;
    for (QChar c : s.toUpper()) {
        b |= c == u'L'   ? BorderLeft
             : c == u'T' ? BorderTop
             : c == u'R' ? BorderRight
             : c == u'B' ? BorderBottom
                         : 0;
    }
    return b;
}

// What the operator calls each kind of band.
QString bandKindText(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("报表标题");
    case BandType::PageHeader:
        return QStringLiteral("页眉");
    case BandType::Header:
        return QStringLiteral("数据头");
    case BandType::Data:
        return QStringLiteral("数据区段");
    case BandType::Footer:
        return QStringLiteral("数据脚");
    case BandType::Summary:
        return QStringLiteral("报表汇总");
    case BandType::PageFooter:
        return QStringLiteral("页脚");
    }
    return QString();
}

// Where a kind of band sits among the others; headers, data and footers share a rank.
int bandRank(BandType type)
{
    // addBand puts a new band behind the last one whose rank is not higher than its own. With
    // title (0), page header (1), data (2) and page footer (4), a new summary (3) lands between
    // data and page footer.
    switch (type) {
    case BandType::ReportTitle:
        return 0;
    case BandType::PageHeader:
        return 1;
    case BandType::Summary:
        return 3;
    case BandType::PageFooter:
        return 4;
    default:
        // The order among these three follows from which data band a header or footer names, not
        // from its kind, so addBand places headers and footers without using the rank.
        return 2;
    }
}

// "[数据集.字段]" with a name in double quotes where it is not a plain identifier.
QString nameInExpression(const QString &name)
{
    // Letters and digits of any script count as plain, so a Chinese field name stays unquoted. An
    // empty name, or one that starts with a digit, is not plain and gets quotes.
    bool plain = !name.isEmpty() && (name[0].isLetter() || name[0] == u'_');
    for (QChar c : name)
        plain = plain && (c.isLetterOrNumber() || c == u'_');
    if (plain)
        return name;
    QString quoted = name;
    // A quote inside the name is doubled so that it cannot end the quoted name early: a"b becomes
    // "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString fieldExpression(const QString &dataset, const QString &field)
{
    // Gives the expression without brackets. Charts store it like this, while insertField adds the
    // brackets that mark an expression inside running text.
    return nameInExpression(dataset) + u'.' + nameInExpression(field);
}

// How well a value suits a chart's numbers: money first, then reals, then integers (which
// are as often serial numbers); 0 for anything else.
int chartValueRank(const OleVariant &v)
{
    switch (v.type()) {
    case VariantType::Currency:
        return 3;
    case VariantType::Double:
        return 2;
    case VariantType::Int64:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// ---- canvas -------------------------------------------------------------------------

DesignCanvas::DesignCanvas(ReportDesigner *designer) : QWidget(designer), m_designer(designer)
{
    setObjectName(QStringLiteral("canvas"));
    setMouseTracking(true);
    // keyPressEvent needs the keyboard focus, and a click on the canvas is what gives it; the Tab
    // key does not stop here.
    setFocusPolicy(Qt::ClickFocus);
    // Reads the designer's template at once, so the designer must have initialised m_template
    // before it creates the canvas.
    relayout();
}

double DesignCanvas::pixelsPerMm() const
{
    // 96 pixels to the inch and 25.4 mm to the inch make about 3.78 pixels per mm, so 100 mm take
    // 378 pixels. The scale is fixed; painting and hit testing both go through it and therefore
    // agree.
    return 96.0 / 25.4;
}

QRectF DesignCanvas::bandRect(int band) const
{
    // Gives the body of a band in canvas pixels, without its caption. Each earlier band takes up
    // its caption plus its height, and the band's own caption is added last. Band 1 thus starts at
    // Gutter plus two captions plus the height of band 0. The index may equal the number of bands,
    // which relayout uses to find the end of the content, but must not go beyond it.
    const ReportTemplate &t = m_designer->m_template;
    const double k = pixelsPerMm();
    const double width = t.page.pageWidth() - t.page.leftMargin - t.page.rightMargin;
    double y = Gutter;
    for (int i = 0; i < band; ++i)
        y += (CaptionHeight + t.bands[i].height) * k;
    y += CaptionHeight * k;
    // value() rather than an index operator, because the index one past the last band is allowed
    // here and then yields a default band.
    return QRectF(Gutter, y, width * k, t.bands.value(band).height * k);
}

QRectF DesignCanvas::objectRect(int band, int object) const
{
    // Both indexes must be valid; there is no range check here, unlike in currentObject.
    const ReportObject &o = m_designer->m_template.bands[band].objects[object];
    const double k = pixelsPerMm();
    const QRectF b = bandRect(band);
    // A line may have a negative width or height, and normalizing turns it into a rectangle that
    // can be hit and outlined: x 50 with width -20 covers 30 to 50.
    return QRectF(b.left() + o.x * k, b.top() + o.y * k, o.width * k, o.height * k).normalized();
}

void DesignCanvas::relayout()
{
    // The size is worked out from the page width and the band heights, so it has to be computed
    // again after either of them changes.
    const ReportTemplate &t = m_designer->m_template;
    // The rectangle of an imaginary band behind the last one. Its top lies one caption height
    // below the real content, which leaves a little room under the last band.
    const QRectF last = bandRect(int(t.bands.size()));
    // At least 100 pixels wide even when the margins leave next to no page width, plus the gutter
    // on both sides.
    const int w = int(std::ceil(std::max(last.width(), 100.0))) + 2 * Gutter;
    const int h = int(std::ceil(last.top())) + Gutter;
    setMinimumSize(w, h);
    resize(w, h);
    update();
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xd0, 0xd0, 0xd0));
    const ReportTemplate &t = m_designer->m_template;
    const double k = pixelsPerMm();
    for (int i = 0; i < t.bands.size(); ++i) {
        const QRectF br = bandRect(i);
        // The strip directly above the body; bandRect leaves it out, so it has to be added back
        // here.
        const QRectF caption(br.left(), br.top() - CaptionHeight * k, br.width(),
                             CaptionHeight * k);
        // The caption lights up when the band itself is selected. With an object selected, the
        // dashed frame drawn at the end marks the selection instead.
        const bool bandSelected = m_designer->m_band == i && m_designer->m_object < 0;
        p.fillRect(caption, bandSelected ? QColor(0x9c, 0xc3, 0xe6) : QColor(0xdd, 0xe8, 0xf3));
        p.setPen(Qt::black);
        QFont f = font();
        f.setPixelSize(int(CaptionHeight * k * 0.6));
        p.setFont(f);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   bandCaption(t.bands[i]));
        p.fillRect(br, Qt::white);
        // Objects are placed relative to their band and clipped to it. The matching restore drops
        // both the shift and the clip; without it the next band would be drawn shifted and cut
        // off.
        p.save();
        p.translate(br.topLeft());
        p.setClipRect(QRectF(QPointF(0, 0), br.size()));
        for (const ReportObject &o : t.bands[i].objects) {
            ReportPainter::paintItem(p, designItem(o), k);
            // Text without borders gets a dotted outline, as a short or empty one would otherwise
            // not show how much room it takes.
            if (!o.borders && o.type == ObjectType::Text) {
                p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(o.x * k, o.y * k, o.width * k, o.height * k));
            }
        }
        p.restore();
    }
    // Drawn after all bands and outside their clipping, so the frame stays visible above other
    // objects and where the object reaches beyond its band.
    if (m_designer->m_band >= 0 && m_designer->m_object >= 0) {
        const QRectF r = objectRect(m_designer->m_band, m_designer->m_object);
        p.setPen(QPen(QColor(0x1f, 0x6f, 0xd0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        // The square is centred on the bottom right corner, so half of it lies outside the object.
        p.fillRect(QRectF(r.right() - Handle / 2.0, r.bottom() - Handle / 2.0, Handle, Handle),
                   QColor(0x1f, 0x6f, 0xd0));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Clearing m_drag and ending the edit together keeps each beginEdit matched by one endEdit,
    // even when the previous drag was left open.
    if (std::exchange(m_drag, Drag::None) != Drag::None)
        m_designer->endEdit(); // a release that never came
    const QPointF pos = event->position();
    const ReportTemplate &t = m_designer->m_template;
    // The resize handle of the selection first, then objects from the top, then bands.
    if (m_designer->m_band >= 0 && m_designer->m_object >= 0) {
        const QRectF r = objectRect(m_designer->m_band, m_designer->m_object);
        // The sensitive area is larger than the square drawn: 7 pixels to each side of the corner.
        // For a corner at (200, 100) it spans 193 to 207 across and 93 to 107 down.
        const QRectF handle(r.right() - Handle, r.bottom() - Handle, 2 * Handle, 2 * Handle);
        if (handle.contains(pos)) {
            m_drag = Drag::Resize;
            // Stays open until the button is released. Meanwhile each mouse move goes through
            // setSelectedRect, which opens a DesignEdit of its own inside this one.
            m_designer->beginEdit(QStringLiteral("改变大小")); // the whole drag is one step
            m_pressPos = pos;
            const ReportObject *o = m_designer->currentObject();
            // Held in millimetres. Moves are computed from this rectangle and the press position,
            // not from the previous move, so rounding to the grid does not add up during a drag.
            m_startRect = QRectF(o->x, o->y, o->width, o->height);
            return;
        }
    }
    for (int b = 0; b < t.bands.size(); ++b) {
        // Backwards, because later objects are painted over earlier ones; the first hit is then
        // the one the user sees on top.
        for (int o = int(t.bands[b].objects.size()) - 1; o >= 0; --o) {
            // Two extra pixels on each side make a line of zero height or width possible to hit.
            if (objectRect(b, o).adjusted(-2, -2, 2, 2).contains(pos)) {
                // The selection has to be set before the drag starts, since setSelectedRect works
                // on whatever is selected.
                m_designer->select(b, o);
                m_drag = Drag::Move;
                m_designer->beginEdit(QStringLiteral("移动"));
                m_pressPos = pos;
                const ReportObject &obj = t.bands[b].objects[o];
                m_startRect = QRectF(obj.x, obj.y, obj.width, obj.height);
                return;
            }
        }
    }
    for (int b = 0; b < t.bands.size(); ++b) {
        // Stretched upwards over the caption, so a click on the caption selects the band too. A
        // click outside all bands leaves the selection as it is.
        const QRectF br = bandRect(b).adjusted(0, -CaptionHeight * pixelsPerMm(), 0, 0);
        if (br.contains(pos)) {
            m_designer->select(b, -1);
            return;
        }
    }
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so moves arrive with no button held as well; they are dropped here.
    // The second test covers a selection that no longer names an object.
    if (m_drag == Drag::None || !m_designer->currentObject())
        return;
    const double k = pixelsPerMm();
    // Pixels become millimetres here: a drag of 38 pixels is about 10.05 mm.
    const QPointF d = (event->position() - m_pressPos) / k;
    QRectF r = m_startRect;
    if (m_drag == Drag::Move) {
        // The resulting position is snapped, not the distance, so an object that stood between
        // grid lines lands on one. Positions left of or above the band are clamped later, in
        // setSelectedRect.
        r.moveTo(snap(m_startRect.x() + d.x()), snap(m_startRect.y() + d.y()));
    } else {
        // One grid step is the smallest size, so dragging the handle past the opposite edge cannot
        // turn the object inside out.
        r.setWidth(std::max(Grid, snap(m_startRect.width() + d.x())));
        r.setHeight(std::max(Grid, snap(m_startRect.height() + d.y())));
    }
    m_designer->setSelectedRect(r);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    // A release without a drag must not end an edit, or it would close one that the canvas never
    // began.
    if (std::exchange(m_drag, Drag::None) != Drag::None)
        m_designer->endEdit();
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    // The keys handled below act on an object. With a band or nothing selected, the event goes on
    // to the base class so that the dialog can still use it.
    ReportObject *o = m_designer->currentObject();
    if (!o) {
        QWidget::keyPressEvent(event);
        return;
    }
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -Grid;
        break;
    case Qt::Key_Right:
        dx = Grid;
        break;
    case Qt::Key_Up:
        dy = -Grid;
        break;
    case Qt::Key_Down:
        dy = Grid;
        break;
    case Qt::Key_Delete:
        m_designer->deleteSelected();
        // Returns at once, because o pointed into the list the object was just removed from.
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // A key press changes the position or size by one step without snapping, so an object between
    // grid lines keeps its offset.
    QRectF r(o->x, o->y, o->width, o->height);
    // With Shift the arrows resize instead of move, with the same smallest size as in dragging.
    if (event->modifiers() & Qt::ShiftModifier) {
        r.setWidth(std::max(Grid, r.width() + dx));
        r.setHeight(std::max(Grid, r.height() + dy));
    } else {
        r.translate(dx, dy);
    }
    m_designer->setSelectedRect(r);
}

// ---- designer -----------------------------------------------------------------------

ReportDesigner::ReportDesigner(Report *report, QString fileName, QWidget *parent)
    : QDialog(parent), m_report(report), m_fileName(std::move(fileName)),
      m_template(report->reportTemplate()), m_undo(new QUndoStack(this)), m_recorded{m_template}
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("设计打印模板"));
    setModal(true);
    resize(1290, 820);

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    bar->addAction(QStringLiteral("保存"), this,
                   [this] {
                       QString error;
                       // save also returns false when the user cancels the file dialog. The error
                       // text is then empty and no message is shown.
                       if (!save(&error) && !error.isEmpty())
                           prompts().message(this, MessageKind::Error, windowTitle(), error);
                   })
        ->setObjectName(QStringLiteral("actSave"));
    // Actions made by the undo stack follow it by themselves: they are disabled while there is
    // nothing to undo or redo.
    QAction *undo = m_undo->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcuts(QKeySequence::Undo);
    bar->addAction(undo);
    QAction *redo = m_undo->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("actRedo"));
    // Ctrl+Y on every platform, beside the platform's own keys (a key given twice to one
    // action would make it ambiguous and fire neither).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setShortcuts(redoKeys);
    bar->addAction(redo);
    bar->addAction(QStringLiteral("页面设置"), this, [this] { editPageSetup(); })
        ->setObjectName(QStringLiteral("actPageSetup"));
    bar->addAction(QStringLiteral("添加文本"), this, [this] { addTextObject(); })
        ->setObjectName(QStringLiteral("actAddText"));
    bar->addAction(QStringLiteral("添加线条"), this, [this] { addObject(ObjectType::Line); })
        ->setObjectName(QStringLiteral("actAddLine"));
    bar->addAction(QStringLiteral("添加矩形"), this, [this] { addObject(ObjectType::Rect); })
        ->setObjectName(QStringLiteral("actAddRect"));
    bar->addAction(QStringLiteral("添加图片"), this, [this] { addImageFromFile(); })
        ->setObjectName(QStringLiteral("actAddImage"));
    bar->addAction(QStringLiteral("添加图表"), this, [this] { addChart(); })
        ->setObjectName(QStringLiteral("actAddChart"));
    bar->addAction(QStringLiteral("删除"), this, [this] { deleteSelected(); })
        ->setObjectName(QStringLiteral("actDelete"));
    auto *bandMenu = new QMenu(this);
    bandMenu->setObjectName(QStringLiteral("bandMenu"));
    for (BandType type :
         {BandType::ReportTitle, BandType::PageHeader, BandType::Header, BandType::Data,
          BandType::Footer, BandType::Summary, BandType::PageFooter}) {
        // type is captured by value, as the loop variable is long gone when the menu entry is
        // chosen.
        bandMenu->addAction(bandKindText(type), this, [this, type] { addBand(type); })
            ->setObjectName(QStringLiteral("actAddBand") + bandTypeName(type));
    }
    auto *bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("btnAddBand"));
    bandButton->setText(QStringLiteral("添加区段"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    bar->addAction(QStringLiteral("删除区段"), this, [this] { deleteSelectedBand(); })
        ->setObjectName(QStringLiteral("actDeleteBand"));
    bar->addAction(QStringLiteral("关闭"), this, &ReportDesigner::reject)
        ->setObjectName(QStringLiteral("actClose"));

    auto *split = new QSplitter(this);
    layout->addWidget(split, 1);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderLabel(QStringLiteral("区段和对象"));
    m_scroll = new QScrollArea(split);
    // select and rebuildProperties use the tree, the scroll area, the canvas and the property
    // table without a null check, so all of these must exist before the first call of either.
    m_canvas = new DesignCanvas(this);
    // The scroll area takes ownership. It leaves the widget's size alone by default, so the size
    // relayout sets is what gets scrolled.
    m_scroll->setWidget(m_canvas);
    auto *side = new QSplitter(Qt::Vertical, split);
    m_properties = new QTableWidget(0, 2, side);
    m_properties->setObjectName(QStringLiteral("properties"));
    m_properties->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    m_properties->horizontalHeader()->setStretchLastSection(true);
    m_properties->verticalHeader()->hide();
    m_data = new QTreeWidget(side);
    m_data->setObjectName(QStringLiteral("dataTree"));
    m_data->setHeaderLabel(QStringLiteral("数据集和函数（双击插入）"));
    // Index 1 is the canvas: it takes the extra width when the window grows, while the side panels
    // keep theirs.
    split->setStretchFactor(1, 1);
    // The canvas gets the page's width where the window allows.
    split->setSizes({230, m_canvas->width() + 24, 260});

    // rebuildTree and select change the current item themselves. m_updating keeps those changes
    // from calling select again in the middle of a rebuild.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_updating || !item)
            return;
        select(item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toInt());
    });
    connect(m_properties, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // Filling the table emits cellChanged as well, hence the guard; without it each row being
        // built would be applied as if the user had typed it.
        if (!m_updating && column == 1)
            applyProperty(row);
    });
    connect(m_data, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Dataset and category rows carry no kind, so a double click on them inserts nothing.
        const QString kind = item->data(0, Qt::UserRole).toString();
        if (kind == u"field")
            insertField(item->data(0, Qt::UserRole + 1).toString(), item->text(0));
        else if (kind == u"function")
            insertFunction(item->data(0, Qt::UserRole + 1).toString());
    });

    // The data list is filled once, as editing the template does not change the datasets or
    // functions on offer. The tree and the property table are rebuilt after edits.
    fillDataList();
    rebuildTree();
    rebuildProperties();
}

ReportObject *ReportDesigner::currentObject()
{
    // Indexes that are out of range, or -1 for no object, give null, so callers test the pointer
    // instead of the indexes. It points into the template's list: do not keep it across adding,
    // removing or replacing objects.
    if (m_band < 0 || m_band >= m_template.bands.size())
        return nullptr;
    Band &b = m_template.bands[m_band];
    return m_object >= 0 && m_object < b.objects.size() ? &b.objects[m_object] : nullptr;
}

void ReportDesigner::select(int band, int object)
{
    // An object of -1 selects the band itself, and a band of -1 selects nothing. The indexes are
    // stored as given; currentObject and the range tests elsewhere deal with values that match
    // nothing.
    m_band = band;
    m_object = object;
    m_updating = true;
    // Items are matched by position, so the tree must already mirror the template. Calling this
    // before rebuildTree would miss a band or object just added.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = m_tree->topLevelItem(i);
        if (i == band && object < 0)
            m_tree->setCurrentItem(top);
        for (int j = 0; j < top->childCount(); ++j)
            if (i == band && j == object)
                m_tree->setCurrentItem(top->child(j));
    }
    m_updating = false;
    rebuildProperties();
    m_canvas->update();
    // A band or object just added may lie below the visible part of the canvas.
    if (band >= 0 && band < m_template.bands.size()) {
        const QRectF r = object >= 0 && object < m_template.bands[band].objects.size()
                             ? m_canvas->objectRect(band, object)
                             : m_canvas->bandRect(band);
        // Takes the centre and asks for half the size plus 10 pixels around it, so the whole
        // rectangle comes into view and not just its middle.
        m_scroll->ensureVisible(int(r.center().x()), int(r.center().y()), int(r.width() / 2) + 10,
                                int(r.height() / 2) + 10);
    }
}

bool ReportDesigner::selectObject(const QString &name)
{
    // The first match in band order wins, a band's own name being tried before those of its
    // objects. If nothing matches, the selection stays as it was.
    for (int b = 0; b < m_template.bands.size(); ++b) {
        if (m_template.bands[b].name == name) {
            select(b, -1);
            return true;
        }
        for (int o = 0; o < m_template.bands[b].objects.size(); ++o)
            if (m_template.bands[b].objects[o].name == name) {
                select(b, o);
                return true;
            }
    }
    return false;
}

void ReportDesigner::moveSelected(double dx, double dy)
{
    // The distance is used as given, without snapping; setSelectedRect stops the object at the
    // band's left and top edges.
    if (ReportObject *o = currentObject())
        setSelectedRect(QRectF(o->x + dx, o->y + dy, o->width, o->height));
}

void ReportDesigner::setSelectedRect(const QRectF &r)
{
    // Common end point of dragging, arrow keys and moveSelected. The DesignEdit lives until the
    // method returns, so it spans the whole change.
    const DesignEdit edit(this, QStringLiteral("移动或改变大小"));
    ReportObject *o = currentObject();
    if (!o)
        return;
    // The left and top edges are the limit and the size is kept: an object moved to x -5 ends at 0
    // with the same width. Nothing limits it on the right or at the bottom.
    const double x = std::max(0.0, r.x());
    const double y = std::max(0.0, r.y());
    // A drag sends many moves that snap to the same spot; these stop here and do not count as
    // changes.
    if (o->x == x && o->y == y && o->width == r.width() && o->height == r.height())
        return;
    o->x = x;
    o->y = y;
    o->width = r.width();
    o->height = r.height();
    changed();
    // Position and size do not appear in the tree, so refreshing the property table is enough.
    rebuildProperties();
}

void ReportDesigner::addTextObject()
{
    const DesignEdit edit(this, QStringLiteral("添加文本"));
    // With no band selected the text goes to the first data band; if there is none either, nothing
    // is added.
    if (m_band < 0) {
        for (int b = 0; b < m_template.bands.size(); ++b)
            if (m_template.bands[b].type == BandType::Data) {
                m_band = b;
                break;
            }
    }
    if (m_band < 0 || m_band >= m_template.bands.size())
        return;
    ReportObject o;
    o.name = m_template.uniqueName(QStringLiteral("Memo"));
    o.text = QStringLiteral("文本");
    // As high as the band but no more than 5 mm, so a band of 20 mm gets a text of 5. The inner
    // max keeps the text from vanishing in a band of no height.
    o.height = std::min(5.0, std::max(DesignCanvas::Grid, m_template.bands[m_band].height));
    appendObject(m_band, std::move(o));
}

void ReportDesigner::appendObject(int band, ReportObject object)
{
    // band must be a valid index. The new object comes last in the list, which puts it on top when
    // painted and makes its index the size minus one.
    m_template.bands[band].objects.append(std::move(object));
    changed();
    rebuildTree();
    select(band, int(m_template.bands[band].objects.size()) - 1);
}

void ReportDesigner::addObject(ObjectType type)
{
    // Text and charts have their own methods with more setup; the edits those open are nested in
    // this one.
    const DesignEdit edit(this, QStringLiteral("添加对象"));
    if (type == ObjectType::Text) {
        addTextObject();
        return;
    }
    if (type == ObjectType::Chart) {
        addChart();
        return;
    }
    // Returns without a word when no band is selected, whereas images and charts tell the user to
    // select one.
    if (m_band < 0 || m_band >= m_template.bands.size())
        return;
    ReportObject o;
    o.type = type;
    o.name = m_template.uniqueName(objectTypeName(type));
    o.width = 40;
    // Zero height makes the line horizontal. Other shapes take the band's height up to 20 mm and
    // at least one grid step: a band of 8 mm gives 8, one of 50 mm gives 20, as long as the step
    // is smaller.
    o.height = type == ObjectType::Line
                   ? 0
                   : std::max(DesignCanvas::Grid, std::min(20.0, m_template.bands[m_band].height));
    appendObject(m_band, std::move(o));
}

bool ReportDesigner::addImageFromFile()
{
    const DesignEdit edit(this, QStringLiteral("添加图片"));
    // Checked before the file dialog opens, so nobody picks a picture that has no place to go.
    if (!bandSelected(QStringLiteral("请先选择要放置图片的区段。")))
        return false;
    const QString path = prompts().openFileName(this, QStringLiteral("选择图片"), QString(),
                                                QStringLiteral("图片 (*.png *.jpg *.jpeg)"));
    if (path.isEmpty())
        return false;
    QFile file(path);
    constexpr qint64 MaxImage = 16 * 1024 * 1024;
    QByteArray bytes;
    // A file that cannot be opened or exceeds 16 MiB (16,777,216 bytes) leaves bytes empty. The
    // format test below then fails, and the user gets the same warning as for a wrong file type.
    if (file.open(QIODevice::ReadOnly) && file.size() <= MaxImage)
        bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Judged by the content, not the file name, so another format renamed to .png is refused.
    // Decoding it as well catches files with a good header and broken data.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    const QImage image = QImage::fromData(bytes);
    if ((format != "png" && format != "jpeg") || image.isNull()) {
        prompts().message(this, MessageKind::Warning, windowTitle(),
                          QStringLiteral("“%1”不是 PNG 或 JPEG 图片。").arg(path));
        return false;
    }
    ReportObject o;
    o.type = ObjectType::Image;
    o.name = m_template.uniqueName(QStringLiteral("Picture"));
    o.width = 30;
    // The width is 30 mm and the height follows the picture's proportions: 400 by 200 pixels give
    // 15 mm before snapping. A very flat picture still gets one grid step.
    o.height =
        std::max(DesignCanvas::Grid, snap(30.0 * image.height() / std::max(1, image.width())));
    // The file's own bytes are kept rather than the decoded picture, so a JPEG is not compressed a
    // second time.
    o.imageData = bytes;
    appendObject(m_band, std::move(o));
    return true;
}

bool ReportDesigner::bandSelected(const QString &otherwise)
{
    // Also true while an object is selected, as m_band then names the band it is in. Otherwise the
    // caller's text is shown, and the caller is expected to stop.
    if (m_band >= 0 && m_band < m_template.bands.size())
        return true;
    prompts().message(this, MessageKind::Information, windowTitle(), otherwise);
    return false;
}

bool ReportDesigner::addChart()
{
    const DesignEdit edit(this, QStringLiteral("添加图表"));
    if (!bandSelected(QStringLiteral("请先选择要放置图表的区段。")))
        return false;
    ReportObject o;
    o.type = ObjectType::Chart;
    o.name = m_template.uniqueName(objectTypeName(ObjectType::Chart));
    o.text = QStringLiteral("图表");
    o.width = 100;
    o.height = 50;
    o.borders = BorderAll;
    // The chart takes the dataset of the data band that belongs to the selection. Without such a
    // band or dataset it falls back to the first dataset, and without any the expressions stay
    // unset.
    const int data = dataBandForSelection();
    const ReportDataset *ds =
        data >= 0 ? m_report->dataset(m_template.bands[data].dataset) : nullptr;
    if (!ds && !m_report->datasets().isEmpty())
        ds = &m_report->datasets().first();
    if (ds) {
        o.dataset = ds->userName();
        const QStringList names = ds->displayNames();
        // Fields with a caption are the ones meant to be shown.  Labels: the first text
        // field; values: the last of the best kind, as amounts close a row.
        int label = -1;
        int labelScore = 0;
        int number = -1;
        int numberScore = 0;
        for (int f = 0; f < names.size(); ++f) {
            // The first row's value decides what kind of field this is, so a field that is null
            // there counts as neither number nor text.
            const OleVariant v = ds->value(0, f);
            // A display name that differs from the source's field name is taken as a caption.
            const int captioned = names[f] != ds->source()->fieldName(f) ? 1 : 0;
            // Doubling the rank makes the kind outweigh the caption, which just breaks ties: plain
            // currency scores 6, a captioned real 5, a plain real 4, a captioned integer 3. With
            // >= the later of two equal fields wins. The test for a rank above 0 keeps text and
            // null values out.
            if (const int rank = chartValueRank(v); rank && 2 * rank + captioned >= numberScore) {
                numberScore = 2 * rank + captioned;
                number = f;
            } else if (v.isString() && 1 + captioned > labelScore) {
                // Text scores 1, or 2 with a caption. The strict comparison keeps the first of
                // equal fields, the reverse of the rule for numbers.
                labelScore = 1 + captioned;
                label = f;
            }
        }
        if (label >= 0)
            o.category = fieldExpression(ds->userName(), names[label]);
        if (number >= 0) {
            o.value = fieldExpression(ds->userName(), names[number]);
            // The title becomes the name of the chosen number field; the general word set above
            // remains when no number field was found.
            o.text = names[number];
        }
    }
    // The band grows to hold the chart; a chart squeezed into a text row shows nothing.
    Band &band = m_template.bands[m_band];
    band.height = std::max(band.height, o.y + o.height);
    appendObject(m_band, std::move(o));
    return true;
}

int ReportDesigner::dataBandForSelection() const
{
    // Tries the selected data band, then the data band that a selected header or footer names,
    // then the first data band of the template. A header or footer whose name matches none, or any
    // other kind of band, ends at that last choice. -1 means there is no data band.
    const QList<Band> &bands = m_template.bands;
    if (m_band >= 0 && m_band < bands.size()) {
        const Band &b = bands[m_band];
        if (b.type == BandType::Data)
            return m_band;
        if (b.type == BandType::Header || b.type == BandType::Footer)
            for (int i = 0; i < bands.size(); ++i)
                if (bands[i].type == BandType::Data && bands[i].name == b.dataBand)
                    return i;
    }
    for (int i = 0; i < bands.size(); ++i)
        if (bands[i].type == BandType::Data)
            return i;
    return -1;
}

bool ReportDesigner::addBand(BandType type)
{
    const DesignEdit edit(this, QStringLiteral("添加区段"));
    QList<Band> &bands = m_template.bands;
    Band band;
    band.type = type;
    band.name = m_template.uniqueName(bandTypeName(type));
    band.height = 10;
    int at = 0;
    if (type == BandType::Header || type == BandType::Footer) {
        const int data = dataBandForSelection();
        if (data < 0) {
            prompts().message(this, MessageKind::Information, windowTitle(),
                              QStringLiteral("请先添加数据区段。"));
            return false;
        }
        band.dataBand = bands[data].name;
        // A header goes to the data band's own index and pushes it down, so it ends up directly
        // above its data and below any earlier headers.
        at = data;
        if (type == BandType::Footer) {
            // A footer goes behind the footers that already belong to the same data band. In
            // title, header, data, footer the data index is 2, so the new footer lands at 4.
            at = data + 1;
            while (at < bands.size() && bands[at].type == BandType::Footer &&
                   bands[at].dataBand == band.dataBand)
                ++at;
        }
    } else {
        // After every band that comes before or beside it.
        for (int i = 0; i < bands.size(); ++i)
            if (bandRank(bands[i].type) <= bandRank(type))
                at = i + 1;
        if (type == BandType::Data) {
            band.height = 6;
            // Offers the first dataset that no data band uses yet, comparing names without regard
            // to case.
            for (const ReportDataset &ds : m_report->datasets()) {
                const bool used = std::any_of(bands.begin(), bands.end(), [&](const Band &b) {
                    return b.type == BandType::Data &&
                           b.dataset.compare(ds.userName(), Qt::CaseInsensitive) == 0;
                });
                if (!used) {
                    band.dataset = ds.userName();
                    break;
                }
            }
            // When each dataset is already in use, the first one is taken again rather than
            // leaving the band without data.
            if (band.dataset.isEmpty() && !m_report->datasets().isEmpty())
                band.dataset = m_report->datasets().first().userName();
        }
    }
    bands.insert(at, band);
    changed();
    rebuildTree();
    // The insertion index is the new band's index, since everything from there on moved down by
    // one.
    select(at, -1);
    return true;
}

bool ReportDesigner::deleteSelectedBand()
{
    const DesignEdit edit(this, QStringLiteral("删除区段"));
    if (!bandSelected(QStringLiteral("请先选择要删除的区段。")))
        return false;
    // A copy, because the band itself is gone from the list after the removal below.
    const Band band = m_template.bands[m_band];
    QStringList names{band.name};
    // Headers and footers refer to their data band by name and would point to nothing without it,
    // so they go too. The question lists all of them before anything is removed.
    if (band.type == BandType::Data)
        for (const Band &b : m_template.bands)
            if ((b.type == BandType::Header || b.type == BandType::Footer) &&
                b.dataBand == band.name)
                names.append(b.name);
    if (!prompts().question(this, windowTitle(),
                            QStringLiteral("删除区段“%1”及其中的全部对象？")
                                .arg(names.join(QStringLiteral("”、“")))))
        return false;
    m_template.bands.removeIf([&](const Band &b) { return names.contains(b.name); });
    // The index now falls on a band that followed, or on the last one if it ran past the end. With
    // no bands left it becomes -1, which select takes as no selection.
    m_band = std::min(m_band, int(m_template.bands.size()) - 1);
    m_object = -1;
    changed();
    rebuildTree();
    select(m_band, -1);
    return true;
}

void ReportDesigner::insertField(const QString &dataset, const QString &field)
{
    const DesignEdit edit(this, QStringLiteral("插入字段"));
    const QString expr = u'[' + fieldExpression(dataset, field) + u']';
    // A selected text gets the field appended to what it already says; otherwise a new text is
    // made to hold just the field.
    if (ReportObject *o = currentObject(); o && o->type == ObjectType::Text) {
        o->text += expr;
        changed();
        rebuildProperties();
        return;
    }
    addTextObject();
    // addTextObject selects what it adds, so this is the new text and its sample wording is
    // replaced. If there was no band to put it in, nothing is selected and nothing happens.
    if (ReportObject *o = currentObject()) {
        o->text = expr;
        changed();
        rebuildProperties();
    }
}

void ReportDesigner::insertFunction(const QString &name)
{
    const DesignEdit edit(this, QStringLiteral("插入函数"));
    // Unlike a field, a function needs a selected text and creates none. The parentheses are left
    // empty for the user to fill in: a function F is appended as [F()].
    if (ReportObject *o = currentObject(); o && o->type == ObjectType::Text) {
        o->text += QStringLiteral("[%1()]").arg(name);
        changed();
        rebuildProperties();
    }
}

void ReportDesigner::deleteSelected()
{
    const DesignEdit edit(this, QStringLiteral("删除"));
    if (!currentObject())
        return;
    m_template.bands[m_band].objects.removeAt(m_object);
    // The objects behind the removed one moved up, so the old index would now name a different
    // object. Selecting the band instead keeps a second Delete from removing that one as well.
    m_object = -1;
    changed();
    rebuildTree();
    select(m_band, -1);
}

bool ReportDesigner::editPageSetup()
{
    const DesignEdit edit(this, QStringLiteral("页面设置"));
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PageSetup"));
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    auto *form = new QFormLayout(&dialog);
    auto spin = [&](const char *name, double value, double min, double max) {
        auto *s = new QDoubleSpinBox(&dialog);
        s->setObjectName(QString::fromLatin1(name));
        // The range must be set before the value. A spin box limits a value to its current range,
        // which by default ends at 99.99, so a width of 210 set first would be cut.
        s->setRange(min, max);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        s->setValue(value);
        return s;
    };
    PageSetup &p = m_template.page;
    auto *width = spin("width", p.width, 10, 2000);
    auto *height = spin("height", p.height, 10, 2000);
    auto *orientation = new QComboBox(&dialog);
    orientation->setObjectName(QStringLiteral("orientation"));
    orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    orientation->setCurrentIndex(p.landscape ? 1 : 0);
    auto *left = spin("left", p.leftMargin, 0, 200);
    auto *top = spin("top", p.topMargin, 0, 200);
    auto *right = spin("right", p.rightMargin, 0, 200);
    auto *bottom = spin("bottom", p.bottomMargin, 0, 200);
    form->addRow(QStringLiteral("纸张宽度"), width);
    form->addRow(QStringLiteral("纸张高度"), height);
    form->addRow(QStringLiteral("方向"), orientation);
    form->addRow(QStringLiteral("左边距"), left);
    form->addRow(QStringLiteral("上边距"), top);
    form->addRow(QStringLiteral("右边距"), right);
    form->addRow(QStringLiteral("下边距"), bottom);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (prompts().execDialog(&dialog) != QDialog::Accepted)
        return false;
    // Worked on as a copy, so refused margins leave the template untouched and any field without
    // an input here keeps its value.
    PageSetup n = p;
    n.width = width->value();
    n.height = height->value();
    n.landscape = orientation->currentIndex() == 1;
    n.leftMargin = left->value();
    n.topMargin = top->value();
    n.rightMargin = right->value();
    n.bottomMargin = bottom->value();
    // The margins must leave some room between them: on a page 210 mm wide, 100 and 110 add up to
    // exactly 210 and are refused.
    if (n.leftMargin + n.rightMargin >= n.pageWidth() ||
        n.topMargin + n.bottomMargin >= n.pageHeight()) {
        prompts().message(this, MessageKind::Warning, windowTitle(),
                          QStringLiteral("页边距超出了纸张大小。"));
        return false;
    }
    // Confirming without a difference returns true as well, but is not reported as a change.
    if (!(n == p)) {
        p = n;
        changed();
    }
    return true;
}

bool ReportDesigner::save(QString *error)
{
    if (m_fileName.isEmpty()) {
        m_fileName = prompts().saveFileName(this, QStringLiteral("保存打印模板"), QString(),
                                            QStringLiteral("打印模板文件 (*.fr3)"));
        // Cancelling returns false and leaves the error untouched; an empty error is how callers
        // tell this from a failed write.
        if (m_fileName.isEmpty())
            return false;
    }
    // The file comes first: if it cannot be written, the report keeps its present template and the
    // undo stack is not marked clean.
    if (!m_template.saveToFile(m_fileName, error))
        return false;
    m_report->setTemplate(m_template);
    // Marks the present point of the undo history as saved, so undoing or redoing back to it makes
    // the stack clean again.
    m_undo->setClean();
    return true;
}

void ReportDesigner::reject()
{
    // Runs for the close button and for Escape alike. Answering no drops the changes; answering
    // yes and then cancelling or failing to save keeps the dialog open, so the work is not lost.
    if (isModified() &&
        prompts().question(this, windowTitle(), QStringLiteral("模板已修改，是否保存？"))) {
        QString error;
        if (!save(&error)) {
            if (!error.isEmpty())
                prompts().message(this, MessageKind::Error, windowTitle(), error);
            return;
        }
    }
    QDialog::reject();
}

void ReportDesigner::rebuildTree()
{
    // Clearing and filling the tree would otherwise raise selection events for half-built content.
    // No earlier current item survives the rebuild, so editing methods call select afterwards.
    m_updating = true;
    m_tree->clear();
    for (int b = 0; b < m_template.bands.size(); ++b) {
        const Band &band = m_template.bands[b];
        auto *top = new QTreeWidgetItem(m_tree, {bandCaption(band)});
        // Each row stores its band index and its object index, -1 for the band itself. The
        // selection handler passes them to select, and because they shift when something is
        // inserted or removed, the whole tree is built anew.
        top->setData(0, Qt::UserRole, b);
        top->setData(0, Qt::UserRole + 1, -1);
        for (int o = 0; o < band.objects.size(); ++o) {
            const ReportObject &obj = band.objects[o];
            auto *child = new QTreeWidgetItem(
                top, {objectTypeName(obj.type) + QStringLiteral(": ") + obj.name});
            child->setData(0, Qt::UserRole, b);
            child->setData(0, Qt::UserRole + 1, o);
        }
    }
    m_tree->expandAll();
    m_updating = false;
}

void ReportDesigner::fillDataList()
{
    m_data->clear();
    for (const ReportDataset &ds : m_report->datasets()) {
        auto *top = new QTreeWidgetItem(m_data, {ds.userName()});
        for (const QString &name : ds.displayNames()) {
            auto *field = new QTreeWidgetItem(top, {name});
            field->setData(0, Qt::UserRole, QStringLiteral("field"));
            // The row shows just the field's name, so the dataset's name is stored with it;
            // insertField needs both.
            field->setData(0, Qt::UserRole + 1, ds.userName());
        }
    }
    QMap<QString, QTreeWidgetItem *> categories;
    for (const ReportFunction &f : m_report->functions()) {
        // A reference into the map: a category seen for the first time starts as null, and
        // assigning cat below stores its branch there, so later functions of that category find
        // it.
        QTreeWidgetItem *&cat = categories[f.category];
        if (!cat)
            cat = new QTreeWidgetItem(m_data, {QStringLiteral("函数：") + f.category});
        auto *item = new QTreeWidgetItem(cat, {f.name});
        item->setToolTip(0, f.declaration + u'\n' + f.description);
        item->setData(0, Qt::UserRole, QStringLiteral("function"));
        item->setData(0, Qt::UserRole + 1, f.name);
    }
    m_data->expandAll();
}

void ReportDesigner::rebuildProperties()
{
    m_updating = true;
    m_properties->setRowCount(0);
    // The untranslated key is kept in the label cell, where applyProperty reads it to learn which
    // property a row stands for. A key added here needs a branch there.
    auto add = [this](const QString &key, const QString &label, const QString &value) {
        const int row = m_properties->rowCount();
        m_properties->insertRow(row);
        auto *k = new QTableWidgetItem(label);
        // Enabled but not editable, so the user can change the values and not the labels.
        k->setFlags(Qt::ItemIsEnabled);
        k->setData(Qt::UserRole, key);
        m_properties->setItem(row, 0, k);
        m_properties->setItem(row, 1, new QTableWidgetItem(value));
    };
    // Six significant digits: 12.3456789 is shown as 12.3457. Editing that cell stores what was
    // typed, not the longer number.
    auto num = [](double v) { return QString::number(v, 'g', 6); };
    auto flag = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    if (const ReportObject *o = currentObject()) {
        add(QStringLiteral("name"), QStringLiteral("名称"), o->name);
        add(QStringLiteral("x"), QStringLiteral("左 (mm)"), num(o->x));
        add(QStringLiteral("y"), QStringLiteral("上 (mm)"), num(o->y));
        add(QStringLiteral("width"), QStringLiteral("宽 (mm)"), num(o->width));
        add(QStringLiteral("height"), QStringLiteral("高 (mm)"), num(o->height));
        add(QStringLiteral("visible"), QStringLiteral("显示条件"), o->visible);
        if (o->type == ObjectType::Text || o->type == ObjectType::Chart)
            add(QStringLiteral("text"),
                o->type == ObjectType::Chart ? QStringLiteral("标题") : QStringLiteral("文本"),
                o->text);
        if (o->type == ObjectType::Text) {
            add(QStringLiteral("font"), QStringLiteral("字体"), o->fontFamily);
            add(QStringLiteral("size"), QStringLiteral("字号"), num(o->fontSize));
            add(QStringLiteral("bold"), QStringLiteral("粗体 (0/1)"), flag(o->bold));
            add(QStringLiteral("align"), QStringLiteral("对齐 (left/center/right)"),
                hAlignName(o->hAlign));
            add(QStringLiteral("wordWrap"), QStringLiteral("自动换行 (0/1)"), flag(o->wordWrap));
            add(QStringLiteral("stretch"), QStringLiteral("自动伸展 (0/1)"), flag(o->stretch));
            add(QStringLiteral("format"), QStringLiteral("格式"), o->format);
        }
        if (o->type != ObjectType::Line && o->type != ObjectType::Image)
            add(QStringLiteral("borders"), QStringLiteral("边框 (LTRB)"), bordersText(o->borders));
        if (o->type == ObjectType::Chart) {
            add(QStringLiteral("chart"), QStringLiteral("图表类型 (bar/line/pie)"),
                chartTypeName(o->chartType));
            add(QStringLiteral("dataset"), QStringLiteral("数据集"), o->dataset);
            add(QStringLiteral("category"), QStringLiteral("类别表达式"), o->category);
            add(QStringLiteral("value"), QStringLiteral("数值表达式"), o->value);
        }
    } else if (m_band >= 0 && m_band < m_template.bands.size()) {
        const Band &b = m_template.bands[m_band];
        add(QStringLiteral("name"), QStringLiteral("名称"), b.name);
        add(QStringLiteral("height"), QStringLiteral("高 (mm)"), num(b.height));
        if (b.type == BandType::Data)
            add(QStringLiteral("dataset"), QStringLiteral("数据集"), b.dataset);
        if (b.type == BandType::Header || b.type == BandType::Footer)
            add(QStringLiteral("dataBand"), QStringLiteral("数据区段"), b.dataBand);
        add(QStringLiteral("visible"), QStringLiteral("显示条件"), b.visible);
    }
    m_updating = false;
}

void ReportDesigner::applyProperty(int row)
{
    const DesignEdit edit(this, QStringLiteral("修改属性"));
    // Key and text are copied out before anything else, because the select call at the end
    // rebuilds the table and deletes these cells.
    const QString key = m_properties->item(row, 0)->data(Qt::UserRole).toString();
    const QString value = m_properties->item(row, 1)->text();
    bool ok = true;
    // Tried for each property, though just the numeric ones look at the result. The decimal sign
    // must be a point whatever the system's language: "12,5" does not parse.
    const double number = value.toDouble(&ok);
    auto length = [&](double *target, double min) {
        // An entry that is no number, is infinite or NaN, or lies outside the limits leaves the
        // old value. The upper limit of 10000 is itself excluded. Lines pass -10000 as the lower
        // limit for width and height because they may run to the left or upwards.
        if (ok && std::isfinite(number) && number >= min && number < 10000)
            *target = number;
    };
    // The branches are tried in order and a refused entry matches none that changes anything: a
    // blank name or a font size of 0 or 501 keeps the old value.
    if (ReportObject *o = currentObject()) {
        if (key == u"name" && !value.trimmed().isEmpty())
            o->name = value.trimmed();
        else if (key == u"x")
            length(&o->x, 0);
        else if (key == u"y")
            length(&o->y, 0);
        else if (key == u"width")
            length(&o->width, o->type == ObjectType::Line ? -10000 : 0);
        else if (key == u"height")
            length(&o->height, o->type == ObjectType::Line ? -10000 : 0);
        else if (key == u"visible")
            o->visible = value;
        else if (key == u"text")
            o->text = value;
        else if (key == u"font" && !value.trimmed().isEmpty())
            o->fontFamily = value.trimmed();
        else if (key == u"size" && ok && number > 0 && number <= 500)
            o->fontSize = number;
        else if (key == u"bold")
            o->bold = value.trimmed() == u"1";
        else if (key == u"align")
            o->hAlign = value == u"center"  ? HAlign::Center
                        : value == u"right" ? HAlign::Right
                                            : HAlign::Left;
        else if (key == u"wordWrap")
            o->wordWrap = value.trimmed() == u"1";
        else if (key == u"stretch")
            o->stretch = value.trimmed() == u"1";
        else if (key == u"format")
            o->format = value.trimmed();
        else if (key == u"borders")
            o->borders = bordersFrom(value);
        else if (key == u"chart")
            o->chartType = value.trimmed() == u"line"  ? ChartType::Line
                           : value.trimmed() == u"pie" ? ChartType::Pie
                                                       : ChartType::Bar;
        else if (key == u"dataset")
            o->dataset = value.trimmed();
        else if (key == u"category")
            o->category = value;
        else if (key == u"value")
            o->value = value;
    } else if (m_band >= 0 && m_band < m_template.bands.size()) {
        Band &b = m_template.bands[m_band];
        if (key == u"name" && !value.trimmed().isEmpty())
            b.name = value.trimmed();
        else if (key == u"height")
            length(&b.height, 0);
        else if (key == u"dataset")
            b.dataset = value.trimmed();
        else if (key == u"dataBand")
            b.dataBand = value.trimmed();
        else if (key == u"visible")
            b.visible = value;
    }
    // The rebuilt tree has no current item, so the same selection is applied again. select also
    // refills the property table, which shows the stored value once more where an entry was
    // refused.
    const int band = m_band;
    const int object = m_object;
    changed();
    rebuildTree();
    select(band, object);
}

} // namespace platform::report
