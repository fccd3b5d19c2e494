/*
 * Turns a print template into XML and back, saves and loads it as a file, and finds bands and
 * objects by name. Saving runs from toXml through ObjectWriter, which leaves out many attributes
 * that equal a default-built ReportObject; loading runs through fromXml, where Attributes puts
 * those defaults back. The two directions share the name tables and must agree on every attribute
 * name and default. While reading, failed checks land in one problem string that ends the loops,
 * and the template being loaded into changes only after the whole input has passed.
 */
#include "platform/report/ReportTemplate.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace platform::report {

namespace {

constexpr auto RootName = "TallyvanReport";

struct NamedBand
{
    BandType type;
    const char *name;
};
// These names are both written to files and matched on reading, with exact case. Renaming an entry
// makes templates saved earlier fail as an unknown band type.
constexpr NamedBand BandNames[] = {
    {BandType::ReportTitle, "ReportTitle"}, {BandType::PageHeader, "PageHeader"},
    {BandType::Header, "Header"},           {BandType::Data, "Data"},
    {BandType::Footer, "Footer"},           {BandType::Summary, "Summary"},
    {BandType::PageFooter, "PageFooter"},
};

struct NamedObject
{
    ObjectType type;
    const char *name;
};
// Here the name is the XML element itself, not an attribute. A new object type needs an entry, or
// it is written with an empty element name and cannot be read back.
constexpr NamedObject ObjectNames[] = {
    {ObjectType::Text, "Text"},   {ObjectType::Line, "Line"},   {ObjectType::Rect, "Rect"},
    {ObjectType::Image, "Image"}, {ObjectType::Chart, "Chart"},
};

// Two decimals at most, no trailing zeros: stable text for every length.
QString lengthText(double value)
{
    // Works in hundredths: 12.304 becomes 1230.4, then 1230, then 12.3. Anything finer than 0.01
    // is lost on saving.
    double rounded = std::round(value * 100.0) / 100.0;
    // A value such as -0.001 rounds to negative zero, which compares equal to 0 but would print
    // with a minus sign.
    if (rounded == 0)
        rounded = 0; // no "-0"
    QString s = QString::number(rounded, 'f', 2);
    // The decimal point stops this loop, so zeros of the whole part survive: "10.00" shrinks to
    // "10." and then to "10".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString colorText(const QColor &color)
{
    // An invalid colour means transparent and is stored as an empty string, which
    // Attributes::color turns back into an invalid colour.
    return color.isValid() ? color.name(QColor::HexRgb) : QString();
}

const char *hAlignText(HAlign a)
{
    switch (a) {
    case HAlign::Left:
        return "left";
    case HAlign::Center:
        return "center";
    case HAlign::Right:
        return "right";
    }
    // Reached only for a value outside the enum; it gives the same side as the default in
    // ReportObject. The two functions below end the same way.
    return "left";
}

const char *vAlignText(VAlign a)
{
    switch (a) {
    case VAlign::Top:
        return "top";
    case VAlign::Center:
        return "center";
    case VAlign::Bottom:
        return "bottom";
    }
    return "center";
}

const char *chartTypeText(ChartType t)
{
    switch (t) {
    case ChartType::Bar:
        return "bar";
    case ChartType::Line:
        return "line";
    case ChartType::Pie:
        return "pie";
    }
    return "bar";
}

// Writes attributes that differ from the defaults, always in the same order.
class ObjectWriter final
{
public:
    explicit ObjectWriter(QXmlStreamWriter &xml) : m_xml(xml) {}

    void write(const ReportObject &o)
    {
        // The baseline for leaving attributes out. Since a file does not record what was omitted,
        // changing a default in ReportObject changes how templates already saved are read.
        const ReportObject d;
        m_xml.writeStartElement(QString::fromLatin1(objectTypeName(o.type).toLatin1()));
        m_xml.writeAttribute(QStringLiteral("name"), o.name);
        m_xml.writeAttribute(QStringLiteral("x"), lengthText(o.x));
        m_xml.writeAttribute(QStringLiteral("y"), lengthText(o.y));
        m_xml.writeAttribute(QStringLiteral("width"), lengthText(o.width));
        m_xml.writeAttribute(QStringLiteral("height"), lengthText(o.height));
        optional("visible", o.visible, d.visible);
        const bool isText = o.type == ObjectType::Text;
        if (isText) {
            optional("font", o.fontFamily, d.fontFamily);
            // Sizes are compared as rounded text, so 10.001 counts as the default 10 and is not
            // written.
            optional("size", lengthText(o.fontSize), lengthText(d.fontSize));
            flag("bold", o.bold, d.bold);
            flag("italic", o.italic, d.italic);
            optional("align", QString::fromLatin1(hAlignText(o.hAlign)),
                     QString::fromLatin1(hAlignText(d.hAlign)));
            optional("valign", QString::fromLatin1(vAlignText(o.vAlign)),
                     QString::fromLatin1(vAlignText(d.vAlign)));
            flag("wordWrap", o.wordWrap, d.wordWrap);
            flag("stretch", o.stretch, d.stretch);
            optional("format", o.format, d.format);
            optional("color", colorText(o.textColor), colorText(d.textColor));
        }
        // From here on, each group is written only for the types listed. A value set on an object
        // of another type, such as a fill on a line, is not saved and reads back as the default.
        if (isText || o.type == ObjectType::Rect || o.type == ObjectType::Chart)
            optional("borders", bordersText(o.borders), bordersText(d.borders));
        if (o.type != ObjectType::Image) {
            optional("borderWidth", lengthText(o.borderWidth), lengthText(d.borderWidth));
            optional("borderColor", colorText(o.borderColor), colorText(d.borderColor));
        }
        if (o.type != ObjectType::Line && o.type != ObjectType::Image)
            optional("fill", colorText(o.fillColor), colorText(d.fillColor));
        if (o.type == ObjectType::Chart) {
            // The chart type is written even when it is the default, unlike the optional
            // attributes around it.
            m_xml.writeAttribute(QStringLiteral("chart"),
                                 QString::fromLatin1(chartTypeText(o.chartType)));
            optional("dataset", o.dataset, d.dataset);
            optional("category", o.category, d.category);
            optional("value", o.value, d.value);
        }
        if (isText || o.type == ObjectType::Chart) {
            writeText(o.text);
        } else if (o.type == ObjectType::Image && !o.imageData.isEmpty()) {
            // Image bytes go into the element's content as Base64, since raw binary cannot stand
            // in XML. An image without data becomes an empty element and reads back as empty data.
            m_xml.writeCharacters(QString::fromLatin1(o.imageData.toBase64()));
        }
        m_xml.writeEndElement();
    }

private:
    // XML readers turn a raw CR into LF; a character reference keeps it.
    void writeText(const QString &text)
    {
        // Splitting at CR gives one part more than there are CRs, so a reference goes before every
        // part but the first. "a\r\nb" splits into "a" and "\nb" and is written as a, the
        // reference, LF, b.
        const QStringList parts = text.split(u'\r');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0)
                m_xml.writeEntityReference(QStringLiteral("#13"));
            if (!parts[i].isEmpty())
                m_xml.writeCharacters(parts[i]);
        }
    }

    void optional(const char *key, const QString &value, const QString &def)
    {
        // An empty value is still written when the default is not empty. Reading then finds the
        // attribute present and keeps the empty value instead of the default.
        if (value != def)
            m_xml.writeAttribute(QString::fromLatin1(key), value);
    }
    void flag(const char *key, bool value, bool def)
    {
        if (value != def)
            m_xml.writeAttribute(QString::fromLatin1(key),
                                 value ? QStringLiteral("1") : QStringLiteral("0"));
    }

    QXmlStreamWriter &m_xml;
};

// Reads attributes with checks; the first problem is kept with the element it was found in.
class Attributes final
{
public:
    Attributes(const QXmlStreamAttributes &attrs, QString *problem)
        : m_attrs(attrs), m_problem(problem)
    {}

    QString text(const char *key, const QString &def = QString()) const
    {
        // Tells a missing attribute from an empty one: only a missing one gives the default.
        const QString k = QString::fromLatin1(key);
        return m_attrs.hasAttribute(k) ? m_attrs.value(k).toString() : def;
    }
    double length(const char *key, double def) const
    {
        const QString k = QString::fromLatin1(key);
        if (!m_attrs.hasAttribute(k))
            return def;
        bool ok = false;
        const double v = m_attrs.value(k).toDouble(&ok);
        // A finite number beyond 100000 either way is still returned, but the recorded problem
        // makes the load fail, so it never reaches the caller's template.
        if (!ok || !std::isfinite(v) || std::fabs(v) > 100000)
            fail(QStringLiteral("属性 %1 的值“%2”不是有效的数字").arg(k, m_attrs.value(k)));
        return ok && std::isfinite(v) ? v : def;
    }
    bool flag(const char *key, bool def) const
    {
        // Missing and empty both mean the default here, and in choice() too. Anything else but "1"
        // and "0" is a problem, including "true".
        const QString v = text(key);
        if (v.isEmpty())
            return def;
        if (v == u"1")
            return true;
        if (v == u"0")
            return false;
        fail(QStringLiteral("属性 %1 的值“%2”应为 0 或 1").arg(QString::fromLatin1(key), v));
        return def;
    }
    QColor color(const char *key, const QColor &def) const
    {
        const QString k = QString::fromLatin1(key);
        if (!m_attrs.hasAttribute(k))
            return def;
        const QString v = m_attrs.value(k).toString();
        // Present but empty is a real value, transparent, and must not fall back to the default:
        // the default for text and borders is black.
        if (v.isEmpty())
            return QColor();
        QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("属性 %1 的值“%2”不是颜色").arg(k, v));
        return c;
    }
    int borders(const char *key, int def) const
    {
        const QString k = QString::fromLatin1(key);
        if (!m_attrs.hasAttribute(k))
            return def;
        // Each letter sets one bit, so order and repeats do not matter: "LB" and "BLB" both give 1
        // + 8 = 9. An empty attribute gives 0, no borders. Letters are matched in upper case only.
        int b = 0;
        for (QChar c : m_attrs.value(k)) {
            switch (c.unicode()) {
            case u'L':
                b |= BorderLeft;
                break;
            case u'T':
                b |= BorderTop;
                break;
            case u'R':
                b |= BorderRight;
                break;
            case u'B':
                b |= BorderBottom;
                break;
            default:
                fail(QStringLiteral("属性 %1 只能含 L、T、R、B").arg(k));
            }
        }
        return b;
    }
    // Takes the table by reference to an array, so its length N is deduced and the loop covers
    // every entry. Names are matched with exact case.
    template <typename E, std::size_t N>
    E choice(const char *key, const std::pair<E, const char *> (&table)[N], E def) const
    {
        const QString v = text(key);
        if (v.isEmpty())
            return def;
        for (const auto &[value, name] : table)
            if (v == QLatin1String(name))
                return value;
        fail(QStringLiteral("属性 %1 的值“%2”无效").arg(QString::fromLatin1(key), v));
        return def;
    }

private:
    void fail(const QString &message) const
    {
        // Later failures do not replace an earlier one recorded here. Callers go on reading with a
        // fallback value, and the loops in fromXml stop at their next test of the string.
        if (m_problem->isEmpty())
            *m_problem = message;
    }

    // Held by value because the reader hands out its attributes as a temporary; a reference would
    // dangle once the constructor call ended.
    const QXmlStreamAttributes m_attrs;
    QString *m_problem;
};

// The strings in these three tables must match those of hAlignText, vAlignText and chartTypeText.
// A word known only to the writer would produce files that fromXml rejects.
constexpr std::pair<HAlign, const char *> HAlignTable[] = {
    {HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}};
constexpr std::pair<VAlign, const char *> VAlignTable[] = {
    {VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}};
constexpr std::pair<ChartType, const char *> ChartTable[] = {
    {ChartType::Bar, "bar"}, {ChartType::Line, "line"}, {ChartType::Pie, "pie"}};

// Returns false so that a caller can report and leave in one statement. The error pointer may be
// null.
bool setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

QString bordersText(int borders)
{
    // The fixed order gives one spelling for each set of sides, so equal borders always save as
    // equal text: 9 gives "LB".
    QString s;
    if (borders & BorderLeft)
        s += u'L';
    if (borders & BorderTop)
        s += u'T';
    if (borders & BorderRight)
        s += u'R';
    if (borders & BorderBottom)
        s += u'B';
    return s;
}

QString bandTypeName(BandType type)
{
    // A type without an entry gives an empty string. The same holds for objectTypeName.
    for (const auto &b : BandNames)
        if (b.type == type)
            return QString::fromLatin1(b.name);
    return QString();
}

QString objectTypeName(ObjectType type)
{
    for (const auto &o : ObjectNames)
        if (o.type == type)
            return QString::fromLatin1(o.name);
    return QString();
}

QByteArray ReportTemplate::toXml() const
{
    // Element and attribute order is fixed by the code below, and bands and objects keep their
    // list order. Because lengths are rounded, a template with finer values does not compare equal
    // to its reloaded copy.
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QString::fromLatin1(RootName));
    xml.writeAttribute(QStringLiteral("version"), QString::number(FormatVersion));

    xml.writeStartElement(QStringLiteral("Page"));
    xml.writeAttribute(QStringLiteral("width"), lengthText(page.width));
    xml.writeAttribute(QStringLiteral("height"), lengthText(page.height));
    xml.writeAttribute(QStringLiteral("orientation"),
                       page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    xml.writeAttribute(QStringLiteral("left"), lengthText(page.leftMargin));
    xml.writeAttribute(QStringLiteral("top"), lengthText(page.topMargin));
    xml.writeAttribute(QStringLiteral("right"), lengthText(page.rightMargin));
    xml.writeAttribute(QStringLiteral("bottom"), lengthText(page.bottomMargin));
    xml.writeEndElement();

    ObjectWriter objects(xml);
    for (const Band &band : bands) {
        xml.writeStartElement(QStringLiteral("Band"));
        xml.writeAttribute(QStringLiteral("type"), bandTypeName(band.type));
        xml.writeAttribute(QStringLiteral("name"), band.name);
        xml.writeAttribute(QStringLiteral("height"), lengthText(band.height));
        // The band's links are written only for the types that use them, but then even when empty.
        // A dataset set on a band that is not a data band is not saved.
        if (band.type == BandType::Data)
            xml.writeAttribute(QStringLiteral("dataset"), band.dataset);
        if (band.type == BandType::Header || band.type == BandType::Footer)
            xml.writeAttribute(QStringLiteral("dataBand"), band.dataBand);
        // Written only when true; the reader takes a missing attribute as false.
        if (band.type == BandType::Header && band.repeatOnNewPage)
            xml.writeAttribute(QStringLiteral("repeat"), QStringLiteral("1"));
        if (!band.visible.isEmpty())
            xml.writeAttribute(QStringLiteral("visible"), band.visible);
        for (const ReportObject &o : band.objects)
            objects.write(o);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool ReportTemplate::fromXml(const QByteArray &data, QString *error)
{
    QXmlStreamReader xml(data);
    // Also fails on empty input, since there is no first element to find.
    if (!xml.readNextStartElement()) {
        return setError(error, QStringLiteral("不是本系统的打印模板文件：文件不是 XML 格式。"));
    }
    if (xml.name() != QLatin1String(RootName)) {
        return setError(error, QStringLiteral("不是本系统的打印模板文件：根元素为“%1”，"
                                              "应为“%2”。")
                                   .arg(xml.name().toString(), QString::fromLatin1(RootName)));
    }
    bool versionOk = false;
    const int version = xml.attributes().value(QStringLiteral("version")).toInt(&versionOk);
    // A missing version converts as an empty string, which is not a number, so it is refused like
    // 0 or one above FormatVersion.
    if (!versionOk || version < 1 || version > FormatVersion) {
        return setError(error, QStringLiteral("打印模板的格式版本“%1”不受支持（本程序支持到 %2）。")
                                   .arg(xml.attributes().value(QStringLiteral("version")))
                                   .arg(FormatVersion));
    }

    // Everything is read into a separate template, so a failure halfway leaves the current one as
    // it was.
    ReportTemplate result;
    QString problem;
    bool sawPage = false;
    // Stops at the first recorded problem, at the end of the root element or at an XML error. The
    // checks after the loop tell these apart.
    while (problem.isEmpty() && xml.readNextStartElement()) {
        const Attributes a(xml.attributes(), &problem);
        if (xml.name() == u"Page") {
            sawPage = true;
            // The fallback values here repeat those of PageSetup and must be kept in step with
            // them.
            result.page.width = a.length("width", 210);
            result.page.height = a.length("height", 297);
            const QString o = a.text("orientation", QStringLiteral("portrait"));
            if (o != u"portrait" && o != u"landscape")
                problem = QStringLiteral("页面方向“%1”无效").arg(o);
            result.page.landscape = o == u"landscape";
            result.page.leftMargin = a.length("left", 10);
            result.page.topMargin = a.length("top", 10);
            result.page.rightMargin = a.length("right", 10);
            result.page.bottomMargin = a.length("bottom", 10);
            if (result.page.width < 10 || result.page.height < 10)
                problem = QStringLiteral("页面尺寸过小");
            // Moves past the end of Page. Without it the next call would look for elements inside
            // Page, find its end and finish the loop before any band was read.
            xml.skipCurrentElement();
        } else if (xml.name() == u"Band") {
            Band band;
            const QString type = a.text("type");
            bool known = false;
            for (const auto &b : BandNames)
                if (type == QLatin1String(b.name)) {
                    band.type = b.type;
                    known = true;
                }
            if (!known) {
                problem = QStringLiteral("未知的区段类型“%1”").arg(type);
                // Leaves the outer loop. The break for an unknown object further down leaves only
                // the inner one, and the outer loop then stops because the problem is set.
                break;
            }
            band.name = a.text("name");
            band.height = a.length("height", 6);
            band.dataset = a.text("dataset");
            band.dataBand = a.text("dataBand");
            band.repeatOnNewPage = a.flag("repeat", false);
            band.visible = a.text("visible");
            if (band.height < 0)
                problem = QStringLiteral("区段“%1”的高度为负").arg(band.name);
            while (problem.isEmpty() && xml.readNextStartElement()) {
                ReportObject o;
                bool knownObject = false;
                for (const auto &n : ObjectNames)
                    if (xml.name() == QLatin1String(n.name)) {
                        o.type = n.type;
                        knownObject = true;
                    }
                if (!knownObject) {
                    problem = QStringLiteral("未知的对象“%1”").arg(xml.name().toString());
                    break;
                }
                // Supplies the same defaults ObjectWriter compares against. The literals below,
                // such as false for bold and 0 for borders, must equal the fields of ReportObject
                // too.
                const ReportObject d;
                const Attributes oa(xml.attributes(), &problem);
                o.name = oa.text("name");
                o.x = oa.length("x", 0);
                o.y = oa.length("y", 0);
                o.width = oa.length("width", d.width);
                o.height = oa.length("height", d.height);
                o.visible = oa.text("visible");
                o.fontFamily = oa.text("font", d.fontFamily);
                o.fontSize = oa.length("size", d.fontSize);
                o.bold = oa.flag("bold", false);
                o.italic = oa.flag("italic", false);
                o.hAlign = oa.choice("align", HAlignTable, d.hAlign);
                o.vAlign = oa.choice("valign", VAlignTable, d.vAlign);
                o.wordWrap = oa.flag("wordWrap", d.wordWrap);
                o.stretch = oa.flag("stretch", d.stretch);
                o.format = oa.text("format");
                o.textColor = oa.color("color", d.textColor);
                o.borders = oa.borders("borders", 0);
                o.borderWidth = oa.length("borderWidth", d.borderWidth);
                o.borderColor = oa.color("borderColor", d.borderColor);
                o.fillColor = oa.color("fill", QColor());
                o.chartType = oa.choice("chart", ChartTable, d.chartType);
                o.dataset = oa.text("dataset");
                o.category = oa.text("category");
                o.value = oa.text("value");
                // Rejects zero, negative and above 500 points; exactly 500 passes.
                if (o.fontSize <= 0 || o.fontSize > 500)
                    problem = QStringLiteral("对象“%1”的字号无效").arg(o.name);
                // Reads up to the object's end tag, so the inner loop goes on with the next
                // sibling. A nested element raises a reader error, which ends the loops and is
                // reported after them.
                const QString content =
                    xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (o.type == ObjectType::Image) {
                    // Trimming removes line breaks or indentation around the Base64 text. The
                    // content of text and chart objects is kept as it is, because spaces there
                    // belong to the text.
                    o.imageData = QByteArray::fromBase64(content.trimmed().toLatin1());
                } else if (o.type == ObjectType::Text || o.type == ObjectType::Chart) {
                    o.text = content;
                }
                band.objects.append(o);
            }
            result.bands.append(band);
        } else {
            problem = QStringLiteral("未知的元素“%1”").arg(xml.name().toString());
        }
    }
    // readNextStartElement returns false both at a normal end and on broken XML; only hasError
    // tells a truncated file from a complete one.
    if (problem.isEmpty() && xml.hasError())
        problem = xml.errorString();
    if (problem.isEmpty() && !sawPage)
        problem = QStringLiteral("缺少页面设置");
    if (!problem.isEmpty()) {
        // The problem is inserted last, so a "%1" inside a quoted value from the file is not taken
        // for a placeholder.
        return setError(
            error,
            QStringLiteral("打印模板有误（第 %1 行）：%2").arg(xml.lineNumber()).arg(problem));
    }
    *this = std::move(result);
    return true;
}

bool ReportTemplate::saveToFile(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(). Every failing
    // path returns without a successful commit, so an existing template stays intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return setError(error, QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
    const QByteArray data = toXml();
    // A short write skips commit() altogether, so an incomplete template never replaces the file.
    if (file.write(data) != data.size() || !file.commit())
        return setError(error, QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
    return true;
}

bool ReportTemplate::loadFromFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return setError(error, QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString()));
    constexpr qint64 MaxSize = 64 * 1024 * 1024;
    // Checked before readAll, so an oversized file is refused without being loaded into memory.
    // Exactly 64 MiB is still accepted.
    if (file.size() > MaxSize)
        return setError(error, QStringLiteral("文件 %1 过大，不是打印模板。").arg(path));
    return fromXml(file.readAll(), error);
}

Band *ReportTemplate::findBand(const QString &name)
{
    // Ignores case and returns the first match. The pointer leads into the list, so adding or
    // removing bands can invalidate it.
    for (Band &b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

const Band *ReportTemplate::findBand(const QString &name) const
{
    return const_cast<ReportTemplate *>(this)->findBand(name);
}

ReportObject *ReportTemplate::findObject(const QString &name, int *bandIndex)
{
    for (int i = 0; i < bands.size(); ++i)
        for (ReportObject &o : bands[i].objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0) {
                // The index is set only on a match; when nothing is found the caller's variable
                // keeps its old value.
                if (bandIndex)
                    *bandIndex = i;
                return &o;
            }
    return nullptr;
}

QString ReportTemplate::uniqueName(const QString &prefix) const
{
    // Counts up from 1 and takes the first free number, so gaps are filled: with Text1 and Text3
    // in use, "Text" gives Text2. Bands and objects share one set of names, compared without case
    // as the find methods do.
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        bool used = findBand(candidate) != nullptr;
        for (const Band &b : bands)
            for (const ReportObject &o : b.objects)
                used = used || o.name.compare(candidate, Qt::CaseInsensitive) == 0;
        if (!used)
            return candidate;
    }
}

} // namespace platform::report
