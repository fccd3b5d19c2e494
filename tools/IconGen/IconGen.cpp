// Draws the programs' pictures (window icons and the graphic menu's buttons) into PNG files
// and writes the resource list that rcc compiles into tallyvan_icons.
//   IconGen OUTDIR
// Every picture is a few shapes on a coloured tile; a button's picture may carry a badge
// (plus, check, calendar ...) in its lower right corner.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter &)>; // draws into a 48 x 48 box

const QColor Ink(40, 52, 70);
const QColor Paper(252, 252, 248);

// The round caps matter for drawPoint() too: a point comes out as a round dot as wide as the pen.
QPen pen(const QColor &c, double w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Leaves a margin of 1 unit on each side of the 48-unit box. It covers nearly the whole box, so a
// picture has to draw it before its shapes.
void tile(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);
}

// `at` lies between head and shoulders. At s = 1 the head is a circle of radius 5.5 centred 7
// above it, and the body spans 10 to either side and ends 12 below, so the figure reaches from
// 12.5 above `at` to 12 below.
void person(QPainter &p, QPointF at, double s, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at + QPointF(0, -7 * s), 5.5 * s, 5.5 * s);
    QPainterPath body;
    body.moveTo(at + QPointF(-10 * s, 12 * s));
    // Both control points are at the height of `at`, but the curve rises only to 3 * s below it (a
    // quarter of the 12 * s at its ends), which leaves a gap of 4.5 * s under the head.
    body.cubicTo(at + QPointF(-10 * s, 0), at + QPointF(10 * s, 0), at + QPointF(10 * s, 12 * s));
    body.closeSubpath();
    p.drawPath(body);
}

// A page filling r, with its upper right corner cut off by 7 units. The number of text lines
// follows from the height of r; a fully transparent `lines` colour gives a blank page, as in
// numbering().
void document(QPainter &p, QRectF r, const QColor &lines)
{
    p.setPen(pen(Ink, 1.6));
    p.setBrush(Paper);
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - 7, r.top());
    page.lineTo(r.right(), r.top() + 7);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.drawPath(page);
    p.setPen(pen(lines, 2));
    // The first line is 10 below the top, clear of the cut corner, and the last stays more than 4
    // above the bottom. In note() the page runs from y = 7 to 39, which gives three lines, at 17,
    // 23 and 29.
    for (double y = r.top() + 10; y < r.bottom() - 4; y += 6)
        p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
}

// `c` is the front corner of the lid, where the three faces meet, not the middle of the outline.
// The box reaches 12 * s above it, 13 * s below and 12 * s to either side; products() with c =
// (23, 23) and s = 1.2 covers y from 8.6 to 38.6.
void box(QPainter &p, QPointF c, double s)
{
    const QPointF top[] = {c + QPointF(0, -12 * s), c + QPointF(12 * s, -6 * s), c + QPointF(0, 0),
                           c + QPointF(-12 * s, -6 * s)};
    const QPointF left[] = {c + QPointF(-12 * s, -6 * s), c, c + QPointF(0, 13 * s),
                            c + QPointF(-12 * s, 7 * s)};
    const QPointF right[] = {c, c + QPointF(12 * s, -6 * s), c + QPointF(12 * s, 7 * s),
                             c + QPointF(0, 13 * s)};
    p.setPen(pen(Ink, 1.4));
    // The faces get darker from top to left to right, which makes the flat polygons look solid.
    p.setBrush(QColor(240, 200, 120));
    p.drawPolygon(top, 4);
    p.setBrush(QColor(214, 160, 80));
    p.drawPolygon(left, 4);
    p.setBrush(QColor(190, 135, 60));
    p.drawPolygon(right, 4);
}

// The outline goes round in 16 steps of 22.5 degrees, tooth and gap in turn. Each step adds a
// straight edge over the first 60 % of its angle (13.5 degrees); the remaining 9 degrees become
// the slanted flank that joins it to the next step.
void gear(QPainter &p, QPointF c, double r, const QColor &col)
{
    QPainterPath g;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = i * M_PI / teeth;
        // Even steps are teeth at the full radius, odd ones gaps at 78 % of it: 15 and 11.7 for
        // the gear in settings().
        const double rr = (i % 2 == 0) ? r : r * 0.78;
        const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        const QPointF pt2(c.x() + rr * std::cos(a + M_PI / teeth * 0.6),
                          c.y() + rr * std::sin(a + M_PI / teeth * 0.6));
        if (i == 0)
            g.moveTo(pt);
        else
            g.lineTo(pt);
        g.lineTo(pt2);
    }
    g.closeSubpath();
    g.addEllipse(c, r * 0.35, r * 0.35);
    p.setPen(Qt::NoPen);
    p.setBrush(col);
    p.setRenderHint(QPainter::Antialiasing);
    // With odd-even filling the circle inside the outline is left out, so the tile shows through
    // the hub.
    g.setFillRule(Qt::OddEvenFill);
    p.drawPath(g);
}

void bars(QPainter &p, QRectF r, const QColor &c)
{
    p.setPen(pen(Ink, 1.6));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topLeft());
    const double heights[] = {0.45, 0.75, 0.55, 0.95};
    // Each bar has a slot of width w and is 3 narrower than it, so r must be more than 18 wide. In
    // overall() r is 30 wide: the slots are 6 and the bars 3 wide, the first from x = 12 to 15.
    const double w = (r.width() - 6) / 4;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < 4; ++i) {
        // A share of the height less 2 units, so the tallest bar, at 0.95, ends below the top of
        // the axis.
        const double h = (r.height() - 2) * heights[i];
        p.drawRect(QRectF(r.left() + 3 + i * w + 1, r.bottom() - h, w - 3, h));
    }
}

void lineChart(QPainter &p, QRectF r, const QColor &c)
{
    p.setPen(pen(Ink, 1.6));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topLeft());
    // The first four points keep fixed distances from the left edge and the last one follows the
    // right edge, so r must be more than 26 wide for the line to run on to the right. In detail()
    // the last two points are at x = 32 and 36.
    const QPointF pts[] = {{r.left() + 3, r.bottom() - 6},
                           {r.left() + 10, r.top() + 12},
                           {r.left() + 17, r.top() + 18},
                           {r.left() + 24, r.top() + 5},
                           {r.right() - 2, r.top() + 2}};
    p.setPen(pen(c, 2.6));
    p.drawPolyline(pts, 5);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    for (const QPointF &pt : pts)
        p.drawEllipse(pt, 2.2, 2.2);
}

// --- badges: drawn on a white disc in the lower right corner ---------------------------------

void disc(QPainter &p)
{
    // Centre and radius are fixed: the disc reaches 46 to the right and below, just inside the
    // tile's edge at 47. The badges place their shapes around (36, 36) to match, and call this
    // first because the white fill covers what lies under it.
    p.setPen(pen(Ink, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(36, 36), 10, 10);
}

void plus(QPainter &p)
{
    disc(p);
    p.setPen(pen(QColor(30, 150, 60), 3.2));
    p.drawLine(QPointF(36, 30), QPointF(36, 42));
    p.drawLine(QPointF(30, 36), QPointF(42, 36));
}

void check(QPainter &p)
{
    disc(p);
    p.setPen(pen(QColor(30, 150, 60), 3));
    const QPointF pts[] = {{31, 36}, {35, 40}, {41, 31}};
    p.drawPolyline(pts, 3);
}

// A calendar page; cells marks how much of it is highlighted (1 a day, 7 a week row, 28 all).
void calendar(QPainter &p, int cells)
{
    disc(p);
    // The corners of the page are less than 9 units from the disc's centre, so the page stays
    // within its radius of 10.
    const QRectF r(29.5, 30, 13, 12);
    p.setPen(pen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setBrush(QColor(210, 60, 60));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 3));
    p.setPen(Qt::NoPen);
    // Twelve cells in three rows of four, filled from the top left: 1 marks a single cell, 4 the
    // top row, 12 or more the whole page, 0 none. Cell 5, for instance, is row 1, column 1, at x =
    // 33.6 and y = 36.8.
    for (int i = 0; i < 12; ++i) {
        const int row = i / 4, col = i % 4;
        p.setBrush(i < cells ? QColor(210, 60, 60) : QColor(190, 190, 190));
        p.drawRect(QRectF(r.left() + 1.2 + col * 2.9, r.top() + 4.2 + row * 2.6, 2, 1.8));
    }
}

void badgePerson(QPainter &p)
{
    disc(p);
    person(p, QPointF(36, 38), 0.55, QColor(40, 110, 190));
}

void badgePeople(QPainter &p)
{
    disc(p);
    // The paler, smaller figure goes first, so that the darker one overlaps it and seems to stand
    // in front; people() does the same.
    person(p, QPointF(33, 38), 0.45, QColor(120, 150, 200));
    person(p, QPointF(39, 39), 0.5, QColor(40, 110, 190));
}

void badgeBox(QPainter &p)
{
    disc(p);
    box(p, QPointF(36, 37), 0.45);
}

// --- the pictures ---------------------------------------------------------------------------

struct Picture
{
    // Names the PNG file and so its entry in the resource list, which TallyvanIcon() looks up. It
    // has to be unique, or a later picture would overwrite the file of an earlier one.
    const char *name;
    // Side of the PNG in pixels. The drawing functions do not see it, as main() scales the painter
    // from the 48-unit box to this size.
    int size;
    Draw draw;
};

// The closure holds copies of both arguments, so the result can stay in the table after the call.
// The badge is a plain function pointer: a lambda passed for it must not capture anything.
Draw withBadge(Draw base, void (*badge)(QPainter &))
{
    return [base, badge](QPainter &p) {
        // The base comes first because its tile would cover the badge. Pen and brush are not reset
        // in between, so a badge has to set its own.
        base(p);
        badge(p);
    };
}

void people(QPainter &p)
{
    tile(p, QColor(214, 232, 250));
    person(p, QPointF(18, 22), 0.9, QColor(120, 150, 200));
    person(p, QPointF(28, 24), 1.0, QColor(40, 110, 190));
}

void onePerson(QPainter &p)
{
    tile(p, QColor(220, 240, 222));
    person(p, QPointF(23, 22), 1.15, QColor(50, 140, 80));
}

void products(QPainter &p)
{
    tile(p, QColor(250, 236, 212));
    box(p, QPointF(23, 23), 1.2);
}

void note(QPainter &p)
{
    tile(p, QColor(222, 230, 246));
    document(p, QRectF(11, 7, 24, 32), QColor(90, 130, 200));
}

void notes(QPainter &p)
{
    tile(p, QColor(222, 230, 246));
    // The back page, drawn first; the front one, lower and further left, leaves its top and right
    // edges in view.
    document(p, QRectF(15, 5, 22, 28), QColor(160, 175, 200));
    document(p, QRectF(10, 11, 22, 30), QColor(90, 130, 200));
}

void lines(QPainter &p)
{
    tile(p, QColor(236, 226, 246));
    p.setPen(pen(Ink, 1.6));
    p.setBrush(Paper);
    p.drawRect(QRectF(8, 8, 28, 30));
    p.setPen(pen(QColor(130, 90, 180), 2));
    // Gives four rows, at y = 15, 21, 27 and 33, each a dot followed by a line.
    for (double y = 15; y < 36; y += 6) {
        p.drawPoint(QPointF(12, y));
        p.drawLine(QPointF(16, y), QPointF(32, y));
    }
}

void settings(QPainter &p)
{
    tile(p, QColor(228, 228, 232));
    gear(p, QPointF(22, 22), 15, QColor(90, 100, 120));
}

void sliders(QPainter &p)
{
    tile(p, QColor(228, 228, 232));
    p.setPen(pen(Ink, 2));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(9, 13 + i * 11), QPointF(39, 13 + i * 11));
    p.setBrush(QColor(230, 140, 40));
    // Centres of the knobs along their tracks. Half of the 7 by 9 knob is taken off below, so the
    // first one covers x from 12.5 to 19.5 and y from 8.5 to 17.5, centred on the track at y = 13.
    const double knob[] = {16, 30, 22};
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(knob[i] - 3.5, 13 + i * 11 - 4.5, 7, 9), 2, 2);
}

void numbering(QPainter &p)
{
    tile(p, QColor(222, 230, 246));
    // The text lines are drawn fully transparent, which leaves the page blank for the number sign
    // made of the four strokes below.
    document(p, QRectF(9, 6, 26, 34), QColor(255, 255, 255, 0));
    p.setPen(pen(QColor(200, 80, 60), 2.6));
    p.drawLine(QPointF(17, 14), QPointF(15, 32));
    p.drawLine(QPointF(26, 14), QPointF(24, 32));
    p.drawLine(QPointF(12, 19), QPointF(30, 19));
    p.drawLine(QPointF(11, 27), QPointF(29, 27));
}

void operators(QPainter &p)
{
    tile(p, QColor(228, 228, 232));
    person(p, QPointF(19, 22), 1.05, QColor(70, 80, 100));
    // a key beside the operator
    p.setPen(pen(QColor(210, 160, 30), 2.6));
    // Without this the ring of the key would be filled with the colour that person() left in the
    // brush.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(33, 14), 4, 4);
    p.drawLine(QPointF(33, 18), QPointF(33, 30));
    p.drawLine(QPointF(33, 26), QPointF(37, 26));
}

void overall(QPainter &p)
{
    tile(p, QColor(214, 240, 236));
    bars(p, QRectF(8, 8, 30, 28), QColor(30, 150, 140));
}

void detail(QPainter &p)
{
    tile(p, QColor(246, 228, 222));
    lineChart(p, QRectF(8, 8, 30, 28), QColor(210, 90, 60));
}

// Drawn at fixed coordinates, so a caller can place things on it: the body covers x from 5 to 29
// and y from 13 to 31, and the cab follows on its right up to x = 43.
void truck(QPainter &p, const QColor &body)
{
    p.setPen(pen(Ink, 1.8));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(5, 13, 24, 18), 2, 2);
    QPainterPath cab;
    cab.moveTo(29, 18);
    cab.lineTo(37, 18);
    cab.lineTo(43, 25);
    cab.lineTo(43, 31);
    cab.lineTo(29, 31);
    cab.closeSubpath();
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(cab);
    // The wheels come last, as they overlap the lower edge of body and cab at y = 31.
    p.setBrush(Ink);
    p.drawEllipse(QPointF(13, 33), 4, 4);
    p.drawEllipse(QPointF(36, 33), 4, 4);
}

void client(QPainter &p)
{
    tile(p, QColor(40, 110, 190));
    truck(p, QColor(250, 190, 60));
    // the note the van carries
    p.setPen(pen(Ink, 1.2));
    p.setBrush(Paper);
    // Lies within the body of the van, so it has to be drawn after truck().
    p.drawRect(QRectF(10, 16, 10, 11));
    p.setPen(pen(QColor(90, 130, 200), 1.4));
    p.drawLine(QPointF(12, 20), QPointF(18, 20));
    p.drawLine(QPointF(12, 23), QPointF(18, 23));
}

void server(QPainter &p)
{
    tile(p, QColor(40, 60, 90));
    for (int i = 0; i < 3; ++i) {
        // Three units, 9 high, at y = 8, 19 and 30; the step of 11 leaves a gap of 2 between them.
        const QRectF r(9, 8 + i * 11, 30, 9);
        p.setPen(pen(QColor(20, 30, 45), 1.2));
        p.setBrush(QColor(200, 210, 225));
        p.drawRoundedRect(r, 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 200, 80));
        p.drawEllipse(QPointF(r.right() - 5, r.center().y()), 2, 2);
        p.setBrush(QColor(120, 130, 150));
        p.drawRect(QRectF(r.left() + 4, r.center().y() - 1, 14, 2));
    }
}

// main() writes one PNG per entry and lists them in this order. "client" and "logo" share one
// drawing and differ only in size. A new entry needs nothing else to reach the resource list.
const Picture Pictures[] = {
    {"client", 64, [](QPainter &p) { client(p); }},
    {"server", 64, [](QPainter &p) { server(p); }},
    {"logo", 96, [](QPainter &p) { client(p); }},
    {"xitonsezhi", 48, [](QPainter &p) { settings(p); }},
    {"caozuoyuan", 48, [](QPainter &p) { operators(p); }},
    {"bianhaoguize", 48, [](QPainter &p) { numbering(p); }},
    {"zaxiangsezhi", 48, [](QPainter &p) { sliders(p); }},
    {"xinzengkehu", 48, withBadge(people, plus)},
    {"xinzengsangpin", 48, withBadge(products, plus)},
    {"xinzengyuangon", 48, withBadge(onePerson, plus)},
    {"xinzengsonhuodan", 48, withBadge(note, plus)},
    {"sonhuodanguanli", 48, [](QPainter &p) { notes(p); }},
    {"danjuduizhang", 48, withBadge(note, check)},
    {"minxiduizhang", 48, withBadge(lines, check)},
    {"yuangonguanli", 48, [](QPainter &p) { onePerson(p); }},
    {"kehuguanli", 48, [](QPainter &p) { people(p); }},
    {"sangpinguanli", 48, [](QPainter &p) { products(p); }},
    {"zenti_ri", 48, withBadge(overall, [](QPainter &p) { calendar(p, 1); })},
    {"zenti_yue", 48, withBadge(overall, [](QPainter &p) { calendar(p, 4); })},
    {"zenti_nian", 48, withBadge(overall, [](QPainter &p) { calendar(p, 12); })},
    {"zenti_kehu", 48, withBadge(overall, badgePeople)},
    {"zenti_jinsouren", 48, withBadge(overall, badgePerson)},
    {"minxi_ri", 48, withBadge(detail, [](QPainter &p) { calendar(p, 1); })},
    {"minxi_yue", 48, withBadge(detail, [](QPainter &p) { calendar(p, 4); })},
    {"minxi_nian", 48, withBadge(detail, [](QPainter &p) { calendar(p, 12); })},
    {"minxi_kehu", 48, withBadge(detail, badgePeople)},
    {"minxi_jinsouren", 48, withBadge(detail, badgePerson)},
    {"minxi_sangpin", 48, withBadge(detail, badgeBox)},
};

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the QGuiApplication, which chooses its platform plugin when it is made.
    // The offscreen one needs no display, so the tool also runs in a build without one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application object has taken the options Qt knows out of argc and argv.
    // Wrong usage exits with 2, a directory or file that cannot be written with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: IconGen OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    QString qrc = QStringLiteral("<RCC>\n  <qresource prefix=\"/icons\">\n");
    for (const Picture &pic : Pictures) {
        QImage image(pic.size, pic.size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the tile does not cover the corners of the
        // picture.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // Maps the 48-unit box to the whole image: a factor of 2 for the 96-pixel logo, 1 for
            // the button pictures.
            p.scale(pic.size / 48.0, pic.size / 48.0);
            pic.draw(p);
        }
        const QString file = QString::fromLatin1(pic.name) + QStringLiteral(".png");
        if (!image.save(out.filePath(file))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
            return 1;
        }
        // A bare file name is enough because the list is written to the same directory as the
        // pictures. With the prefix, "client.png" becomes ":/icons/client.png", the path
        // TallyvanIcon() builds.
        qrc += QStringLiteral("    <file>%1</file>\n").arg(file);
    }
    qrc += QStringLiteral("  </qresource>\n</RCC>\n");
    // Written last, so a run that stops at a picture it cannot save leaves an earlier list
    // untouched.
    QFile list(out.filePath(QStringLiteral("icons.qrc")));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    list.write(qrc.toUtf8());
    return 0;
}
