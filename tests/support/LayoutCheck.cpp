/*
 * Examines a window's widget tree and returns a line of text for each layout fault it finds. The
 * two entry points at the end differ in the rectangle that the window must fit: the screen, or an
 * area of a given size. Both hand over to Walker, which checks the window itself and then goes
 * down through the children, comparing geometry with parents, siblings and the room that the text
 * needs. It reads sizes as they are at the moment of the call, so the layouts must be settled
 * before.
 */
#include "tests/support/LayoutCheck.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace testsupport {

namespace {

QString sizeText(const QSize &s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3").arg(r.x()).arg(r.y()).arg(sizeText(r.size()));
}

// Controls checked as a whole: what lies inside them is theirs to arrange.
bool composite(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w) ||
           qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractScrollArea *>(w) ||
           qobject_cast<const QTabBar *>(w) || qobject_cast<const QProgressBar *>(w) ||
           qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QMenuBar *>(w) ||
           qobject_cast<const QStatusBar *>(w);
}

// The order of the steps matters: pairs are set aside under a control character before single
// marks are removed. "Save && E&xit" becomes "Save & Exit".
QString plainText(QString text)
{
    // A mnemonic "&" is not drawn; "&&" draws one.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The room a control's text (and icon) needs, without the padding a style adds for looks.
QSize textRoom(const QWidget *w)
{
    // An empty QSize is returned where there is nothing to measure. Its sides are -1, so the
    // comparison in walk() can never report it.
    const QFontMetrics fm = w->fontMetrics();
    const QStyle *style = w->style();
    if (auto *tool = qobject_cast<const QToolButton *>(w)) {
        if (tool->text().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return {};
        const QString text = plainText(tool->text());
        const QSize textSize(fm.horizontalAdvance(text), fm.tightBoundingRect(text).height());
        const QSize icon = tool->icon().isNull() ? QSize() : tool->iconSize();
        switch (tool->toolButtonStyle()) {
        // The text lies below the icon, so widths compete and heights add up: a text of 40x9 under
        // an icon of 24x24 needs 44x37.
        case Qt::ToolButtonTextUnderIcon:
            return {std::max(textSize.width(), icon.width()) + 4,
                    icon.height() + textSize.height() + 4};
        // Here the widths add up and the heights compete.
        case Qt::ToolButtonTextBesideIcon:
            return {icon.width() + 4 + textSize.width() + 4,
                    std::max(icon.height(), textSize.height()) + 2};
        default:
            return textSize + QSize(4, 2);
        }
    }
    if (auto *push = qobject_cast<const QPushButton *>(w)) {
        if (push->text().isEmpty())
            return {};
        const QString text = plainText(push->text());
        QStyleOptionButton option;
        option.initFrom(push);
        // The text is drawn inside the frame; the style's margin is for looks.
        const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, push);
        const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
        const QRect ink = fm.tightBoundingRect(text);
        return {ink.width() + icon + frame, ink.height() + 2};
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        // The cast is sound because both types tested above derive from QAbstractButton.
        const auto *button = static_cast<const QAbstractButton *>(w);
        if (button->text().isEmpty())
            return {};
        // Check boxes and radio buttons have metrics of their own in the style, both for the
        // indicator and for the gap before the text.
        const bool radio = qobject_cast<const QRadioButton *>(w) != nullptr;
        const int indicator = style->pixelMetric(
            radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, w);
        const int spacing = style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                     : QStyle::PM_CheckBoxLabelSpacing,
                                               nullptr, w);
        const QString text = plainText(button->text());
        return {indicator + spacing + fm.horizontalAdvance(text),
                fm.tightBoundingRect(text).height()};
    }
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty())
            return {};
        // Wrapped text adapts to any width, so the width is not judged (0) and only the height
        // needed at the present width counts.
        if (label->wordWrap())
            return {0, label->heightForWidth(label->width())};
        const QSize hint = label->sizeHint();
        // The hint has the line spacing; what must show is the ink of the text.
        return {hint.width(), std::min(hint.height(), fm.tightBoundingRect(label->text()).height() +
                                                          2 * label->margin())};
    }
    // Other kinds of widget get no text check, only those of geometry.
    return {};
}

// Collects faults over one run; a fault does not end the run, so one call reports everything it
// meets. window() is the way in and is called once for each Walker.
class Walker
{
public:
    QStringList faults;

    // `place` and `bounds` must be in the same coordinates. `place` may be larger than `w`, as
    // when it takes in a window frame.
    void window(QWidget *w, const QRect &place, const QRect &bounds)
    {
        if (QLayout *layout = w->layout()) {
            const QSize min = layout->totalMinimumSize();
            if (w->width() < min.width() || w->height() < min.height())
                faults << QStringLiteral("%1: window %2 smaller than its layout's minimum %3")
                              .arg(widgetPath(w), sizeText(w->size()), sizeText(min));
            if (w->maximumWidth() < w->minimumWidth() || w->maximumHeight() < w->minimumHeight())
                faults << QStringLiteral("%1: maximum size %2 below its minimum %3")
                              .arg(widgetPath(w), sizeText(w->maximumSize()),
                                   sizeText(w->minimumSize()));
            // A user cannot enlarge a fixed window, so it has to reach the layout's preferred
            // size; for one that can be resized, the minimum checked above is enough.
            const bool fixed = w->minimumSize() == w->maximumSize();
            const QSize hint = layout->totalSizeHint();
            if (fixed && (w->width() < hint.width() || w->height() < hint.height()))
                faults << QStringLiteral("%1: fixed window %2 smaller than its size hint %3")
                              .arg(widgetPath(w), sizeText(w->size()), sizeText(hint));
        }
        if (!bounds.contains(place))
            faults << QStringLiteral("%1: window at %2 does not fit the screen %3")
                          .arg(widgetPath(w), rectText(place), rectText(bounds));
        walk(w, w);
    }

private:
    // Checks the direct children of `parent` and goes down into them. `top` stays the same through
    // the recursion, as visibility is judged relative to it.
    void walk(QWidget *top, QWidget *parent)
    {
        QList<QWidget *> shown;
        for (QObject *o : parent->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            // isVisibleTo() asks whether the widget would show if `top` did, so a window that is
            // not on screen can be checked too. Widgets hidden on purpose, such as the pages of a
            // tab that is not selected, are left out, and so are child windows, which have a place
            // of their own.
            if (!w || w->isWindow() || !w->isVisibleTo(top))
                continue;
            shown << w;
            if (!parent->rect().contains(w->geometry()))
                faults << QStringLiteral("%1 at %2 outside its parent (%3)")
                              .arg(widgetPath(w), rectText(w->geometry()),
                                   sizeText(parent->size()));
            const QSize room = textRoom(w);
            if (room.width() > w->width() || room.height() > w->height())
                faults << QStringLiteral("%1 \"%2\": %3 too small for its text (%4)")
                              .arg(widgetPath(w), textOf(w), sizeText(w->size()), sizeText(room));
            // Must come before the composite() test, which is true for a scroll area as well. The
            // content may be larger than its viewport, so it is not compared with that; only the
            // widgets inside it are checked against the content.
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                if (area->widget())
                    walk(top, area->widget());
            } else if (!composite(w)) {
                walk(top, w);
            }
        }
        // A tab widget lays its bar over the edge of its pages by design.
        if (qobject_cast<QTabWidget *>(parent))
            return;
        // Each pair is compared once. Widgets that merely touch are fine: one 10 wide at x=0
        // covers 0 to 9 and does not meet a neighbour at x=10.
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    faults << QStringLiteral("%1 at %2 overlaps %3 at %4")
                                  .arg(widgetPath(shown[i]), rectText(shown[i]->geometry()),
                                       widgetPath(shown[j]), rectText(shown[j]->geometry()));
    }

    // The text as set, with its mnemonic marks, so that a message can be matched with the source
    // of the form.
    static QString textOf(const QWidget *w)
    {
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            return b->text();
        if (auto *l = qobject_cast<const QLabel *>(w))
            return l->text();
        return {};
    }
};

} // namespace

// Names a widget by its way down from its window, such as "MainForm/panel/QPushButton", with the
// class name standing in where no object name is set. The climb stops at the first window, so an
// owner behind a dialog does not appear.
QString widgetPath(const QWidget *w)
{
    QStringList parts;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        QString name = p->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(p->metaObject()->className());
        parts.prepend(name);
        if (p->isWindow())
            break;
    }
    return parts.join(QLatin1Char('/'));
}

QStringList layoutFaults(QWidget *window)
{
    Walker walker;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // The frame geometry takes in the title bar, and the available geometry leaves out space kept
    // by task bars, so a window passes only if its frame fits too.
    walker.window(window, window->frameGeometry(), screen->availableGeometry());
    return walker.faults;
}

QStringList layoutFaultsInArea(QWidget *window, const QSize &area)
{
    Walker walker;
    // Inside an MDI area it is the sub-window, with its frame, that takes up room, and its
    // geometry is relative to its parent. That matches bounds starting at 0,0, while the layout
    // checks still apply to `window` itself.
    QWidget *placed =
        qobject_cast<QMdiSubWindow *>(window->parentWidget()) ? window->parentWidget() : window;
    walker.window(window, placed->geometry(), QRect(QPoint(0, 0), area));
    return walker.faults;
}

} // namespace testsupport
