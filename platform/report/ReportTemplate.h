#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

namespace platform::report {

// Lengths are millimetres; font sizes are points.
enum class BandType { ReportTitle, PageHeader, Header, Data, Footer, Summary, PageFooter };
enum class ObjectType { Text, Line, Rect, Image, Chart };
enum class ChartType { Bar, Line, Pie };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

enum BorderSide {
    BorderLeft = 1,
    BorderTop = 2,
    BorderRight = 4,
    BorderBottom = 8,
    BorderAll = 15
};

QString bandTypeName(BandType type);
QString objectTypeName(ObjectType type);
// Sides as the letters L, T, R, B in that order, as templates store them.
QString bordersText(int borders);

struct ReportObject
{
    ObjectType type = ObjectType::Text;
    QString name;
    double x = 0;
    double y = 0;
    double width = 30;
    double height = 5;
    QString visible; // condition expression; empty means always shown

    // Text: literal text with bracketed expressions.
    QString text;
    QString fontFamily = QStringLiteral("Noto Sans CJK SC");
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    bool wordWrap = true;
    bool stretch = false; // grows with its text; the band grows with it
    QString format;       // "", "number:#,##0.00" or "date:yyyy-MM-dd"
    QColor textColor = Qt::black;

    // Frames: text cells, rectangles; a line is drawn from (x, y) to (x + width, y + height).
    int borders = 0;
    double borderWidth = 0.2;
    QColor borderColor = Qt::black;
    QColor fillColor; // invalid means transparent

    // Image: PNG or JPEG bytes, drawn keeping the aspect ratio.
    QByteArray imageData;

    // Chart: one bar, point or slice per row of `dataset`.
    ChartType chartType = ChartType::Bar;
    QString dataset;
    QString category; // expression giving the label
    QString value;    // expression giving the number

    bool operator==(const ReportObject &) const = default;
};

struct Band
{
    BandType type = BandType::Data;
    QString name;
    double height = 6;
    QString dataset;              // Data: the dataset it repeats over
    QString dataBand;             // Header/Footer: name of the data band they belong to
    bool repeatOnNewPage = false; // Header: printed again on every page its rows continue on
    QString visible;
    QList<ReportObject> objects;

    bool operator==(const Band &) const = default;
};

struct PageSetup
{
    double width = 210; // as for portrait
    double height = 297;
    bool landscape = false;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;

    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    bool operator==(const PageSetup &) const = default;
};

// A print template.  Its file form is UTF-8 XML of our own, versioned; the same template
// always saves to the same bytes, so a digest tells whether a design changed anything.
class ReportTemplate final
{
public:
    static constexpr int FormatVersion = 1;

    PageSetup page;
    QList<Band> bands;

    QByteArray toXml() const;
    bool fromXml(const QByteArray &xml, QString *error);
    bool saveToFile(const QString &path, QString *error) const;
    bool loadFromFile(const QString &path, QString *error);

    Band *findBand(const QString &name);
    const Band *findBand(const QString &name) const;
    // Every object, for lookups by name: band index and object index.
    ReportObject *findObject(const QString &name, int *bandIndex = nullptr);
    // A name not used by any band or object, made from `prefix` and a number.
    QString uniqueName(const QString &prefix) const;

    bool operator==(const ReportTemplate &) const = default;
};

} // namespace platform::report
