#include "shared/TextCodec.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

// One iconv descriptor for one conversion, closed on every path.
class Iconv final
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
};

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
int utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Converts `in` with `cd`; on an invalid or unmappable sequence appends `bad` and skips
// `skip(first byte)` input bytes.
template <typename Skip>
QByteArray convert(iconv_t cd, const QByteArray &in, const QByteArray &bad, Skip skip)
{
    QByteArray out;
    out.reserve(in.size() * 2 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char buffer[4096];
    while (srcLeft > 0) {
        char *dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, qsizetype(dst - buffer));
        if (rc != size_t(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
        out.append(bad);
        const size_t n = std::min(size_t(skip(static_cast<unsigned char>(*src))), srcLeft);
        src += n;
        srcLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

} // namespace

QByteArray EncodeGbk(const QString &text)
{
    if (text.isEmpty())
        return {};
    Iconv cd("GBK", "UTF-8");
    if (!cd.valid())
        return text.toLatin1();
    return convert(cd.get(), text.toUtf8(), QByteArrayLiteral("?"), utf8Length);
}

QString DecodeGbk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    Iconv cd("UTF-8", "GBK");
    if (!cd.valid())
        return QString::fromLatin1(bytes);
    // A bad lead byte is skipped alone so the next character still decodes.
    const QByteArray utf8 = convert(cd.get(), bytes, QStringLiteral("\uFFFD").toUtf8(),
                                    [](unsigned char) { return 1; });
    return QString::fromUtf8(utf8);
}

namespace {

// Qt's UTF-16 decoder keeps half surrogate pairs; they are no characters and would not
// survive being written as UTF-8, so they become U+FFFD as bad UTF-8 does.
QString withoutLoneSurrogates(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return withoutLoneSurrogates(d(bytes.mid(2)));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return withoutLoneSurrogates(d(bytes.mid(2)));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeGbk(bytes);
}

} // namespace

QString DecodeTextFile(const QByteArray &bytes)
{
    // A byte-order mark read as text (a file saved twice with one) would become the file's
    // own mark when the text is saved again: leading ones are dropped.
    QString text = decodeText(bytes);
    qsizetype marks = 0;
    while (marks < text.size() && text.at(marks) == QChar::ByteOrderMark)
        ++marks;
    return marks ? text.mid(marks) : text;
}

QString CutToGbkBytes(const QString &text, int maxBytes)
{
    if (maxBytes <= 0)
        return {};
    // A GBK character takes one or two bytes.
    if (text.size() * 2 <= maxBytes)
        return text;
    Iconv cd("GBK", "UTF-8");
    if (!cd.valid())
        return text.left(maxBytes);
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair =
            text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const qsizetype width = text[end].unicode() < 0x80
                                    ? 1
                                    : convert(cd.get(), text.mid(end, length).toUtf8(),
                                              QByteArrayLiteral("?"), utf8Length)
                                          .size();
        if (used + width > maxBytes)
            break;
        used += width;
        end += length;
    }
    return text.left(end);
}

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}
