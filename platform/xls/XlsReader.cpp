/*
 * Reads the sheets of an Excel 97-2003 workbook through libfreexl, either in this process or in a
 * forked child, so that a crash or hang in the library costs only the child. In child mode open()
 * does all the reading: the child runs an in-process reader over the whole workbook and sends the
 * result through a pipe as CBOR, and later calls answer from the sheets kept in m_sheets. In
 * process, m_handle stays open and each call selects its sheet, then reads the cells. open() has
 * to succeed before sheets can be read, and close() resets both modes.
 */
#include "platform/xls/XlsReader.h"

#include "platform/xls/CompoundFile.h"

#include "platform/variant/VariantCbor.h"

#include <QCalendar>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimeZone>

#include <freexl.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform::xls {

namespace {

// Also gives the text for failures found without the library, which borrow its codes.
QString freexlMessage(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file does not exist or cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory to read the workbook");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("the file is not an Excel 97-2003 workbook");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("the file holds no workbook");
    case FREEXL_BIFF_ILLEGAL_SHEET_INDEX:
        return QStringLiteral("no such sheet");
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("the workbook's code page is not supported");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("the workbook is damaged");
    default:
        return QStringLiteral("the workbook cannot be read (error %1)").arg(code);
    }
}

// Returns false so that a caller can set the text and leave in one statement; `error` may be null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A cell holds a wall-clock reading with no zone. UTC has no daylight-saving gaps, so a valid date
// and time stay valid and unshifted.
QDateTime utc(QDate date, QTime time)
{
    return QDateTime(date, time, QTimeZone::utc());
}

// The date of a cell as libfreexl writes it ("yyyy-MM-dd", the year may have five digits).
// It counts every fourth year as a leap year, which puts each date after 2100-02-28 days
// early; its calendar is the Julian one, so the day count since 1900-03-01 (the same day in
// both) taken in that calendar gives the true date.  Invalid when the text is no date.
QDate cellDate(QStringView text)
{
    const auto parts = text.split(u'-');
    if (parts.size() != 3 || parts[1].size() != 2 || parts[2].size() != 2)
        return {};
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY);
    const int m = parts[1].toInt(&okM);
    const int d = parts[2].toInt(&okD);
    if (!okY || !okM || !okD)
        return {};
    // Only the years a date-time value can hold (a number cell with a date format can
    // claim any day at all).
    const auto inRange = [](QDate date) {
        return date.isValid() && date.year() >= 1 && date.year() <= 9999 ? date : QDate();
    };
    // Before March 1900 the text is taken as it stands. "1900-02-29" is no Gregorian date and so
    // goes on to the Julian count, one day before 1 March, which gives 1900-02-28.
    const QDate gregorian(y, m, d);
    if (gregorian.isValid() && gregorian < QDate(1900, 3, 1))
        return inRange(gregorian);
    static const QCalendar julian(QCalendar::System::Julian);
    const QDate counted(y, m, d, julian);
    if (!counted.isValid())
        return {};
    // Example: "2100-02-29" exists only in the Julian calendar and lies 73049 days after
    // 1900-03-01; that many days on in the Gregorian one is 2100-03-01. Up to 2100-02-28 the two
    // agree and the date comes out unchanged.
    static const qint64 march1900 = QDate(1900, 3, 1, julian).toJulianDay();
    return inRange(QDate(1900, 3, 1).addDays(counted.toJulianDay() - march1900));
}

} // namespace

XlsReader::~XlsReader()
{
    close();
}

// Works in both modes and on a reader that is already closed: in child mode m_handle stays null
// and only the lists are emptied.
void XlsReader::close()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_open = false;
    m_sheets.clear();
    m_sheetNames.clear();
}

bool XlsReader::open(const QString &fileName, QString *error)
{
    // Comes first, so a reader can be reused and a refused file does not leave the previous
    // workbook's sheets behind.
    close();
    {
        // libfreexl trusts some of the file's own counts and reads past its buffers on
        // impossible ones: those files are refused first.
        QFile file(fileName);
        QString problem;
        // A file that cannot be opened here is let through, so that the library's own error code
        // supplies the message. In child mode this check runs twice, as the child's reader goes
        // through open() as well.
        if (file.open(QIODevice::ReadOnly) && !checkCompoundFile(file.readAll(), &problem))
            return fail(error,
                        QStringLiteral("%1 (%2)").arg(freexlMessage(FREEXL_CRAFTED_FILE), problem));
    }
    return m_isolation == Isolation::InProcess ? openHere(fileName, error)
                                               : openInChild(fileName, error);
}

bool XlsReader::openHere(const QString &fileName, QString *error)
{
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(fileName).constData(), &handle);
    if (rc != FREEXL_OK) {
        // The library can hand out a handle even when it fails, and that one has to be closed too.
        if (handle)
            freexl_close(handle);
        return fail(error, freexlMessage(rc));
    }
    // Stored before the next call, so that close() frees it if that call fails.
    m_handle = handle;
    unsigned int count = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        close();
        return fail(error, freexlMessage(FREEXL_CRAFTED_FILE));
    }
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, i, &name) != FREEXL_OK || !name) {
            // A sheet without a readable name still gets an entry, because positions in
            // m_sheetNames serve as sheet numbers.
            m_sheetNames.append(QString());
            continue;
        }
        m_sheetNames.append(QString::fromUtf8(name));
    }
    m_open = true;
    return true;
}

namespace {

// What the child hands back: [opened, error, [names], [[ok, error, [[cells]]] per sheet]].
QByteArray readWholeWorkbook(const QString &fileName)
{
    // Has to be InProcess: the other mode would fork again from within the child.
    XlsReader inner(XlsReader::Isolation::InProcess);
    QString error;
    // A failed open sends only two elements, which the parent tells from the four of a success.
    if (!inner.open(fileName, &error))
        return encodeCbor(OleVariant::array({OleVariant(false), OleVariant(error)}));
    QList<OleVariant> names, sheets;
    for (const QString &name : inner.sheetNames())
        names.append(OleVariant(name));
    for (int i = 0; i < inner.sheetNames().size(); ++i) {
        QList<QList<OleVariant>> rows;
        QString sheetError;
        // A sheet that fails does not stop the others: its flag and message travel with it and
        // come out when readSheet() is asked for that sheet.
        const bool ok = inner.readSheet(i, &rows, &sheetError);
        QList<OleVariant> packedRows;
        packedRows.reserve(rows.size());
        for (QList<OleVariant> &row : rows)
            packedRows.append(OleVariant::array(std::move(row)));
        sheets.append(OleVariant::array(
            {OleVariant(ok), OleVariant(sheetError), OleVariant::array(std::move(packedRows))}));
    }
    return encodeCbor(OleVariant::array({OleVariant(true), OleVariant(QString()),
                                         OleVariant::array(std::move(names)),
                                         OleVariant::array(std::move(sheets))}));
}

// write() may take only part of the data or be interrupted by a signal, so it is repeated until
// all is out. On a pipe it blocks while the pipe is full, until the parent reads.
bool writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t written = ::write(fd, p, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        p += written;
        n -= size_t(written);
    }
    return true;
}

} // namespace

bool XlsReader::openInChild(const QString &fileName, QString *error)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return fail(error, QStringLiteral("the workbook reader cannot be started"));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(error, QStringLiteral("the workbook reader cannot be started"));
    }
    // The child gives up its copy of the read end and ignores SIGPIPE. If the parent goes away,
    // its write then fails with an error instead of waiting on a pipe that it holds open itself.
    if (child == 0) {
        ::close(fds[0]);
        // A fault ends the child at once: crash handlers the program installed are not
        // for it.
        for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
            ::signal(sig, SIG_DFL);
        ::signal(SIGPIPE, SIG_IGN);
        // Leaves through _exit(), which skips the exit handlers and static destructors inherited
        // from the parent. Status 0 promises that the whole result was written.
        const QByteArray packed = readWholeWorkbook(fileName);
        ::_exit(writeAll(fds[1], packed.constData(), size_t(packed.size())) ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent's copy of the write end has to be closed by now: read() reports the end only when
    // no process holds that end open.
    QByteArray packed;
    bool timedOut = false;
    // One deadline for the whole transfer; poll() gets what is left of it on each turn, so a slow
    // trickle of data does not start the time anew.
    QDeadlineTimer deadline(ChildTimeoutMs);
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[65536];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is the normal end: the child has exited or closed its end. An error also ends the
        // loop, and the exit status then decides.
        if (got <= 0)
            break;
        packed.append(buffer, got);
    }
    ::close(fds[0]);
    // Has to come before waitpid(), which would otherwise wait for a child that may never finish.
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    // Collects the child on each path, timeout included, so that no zombie is left. A signal can
    // interrupt the wait, hence the loop.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        return fail(error, QStringLiteral("the workbook took too long to read"));
    // Covers a child killed by a fault as well as one that could not write everything, so a result
    // cut short is not decoded.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return fail(error, QStringLiteral("%1 (its reader stopped on it)")
                               .arg(freexlMessage(FREEXL_CRAFTED_FILE)));

    CborLimits limits;
    // Counted over all sheets together. One full sheet of the format, 65536 x 256 = 16777216
    // cells, would already exceed the default of 10000000. Widening to qint64 first keeps the
    // product from overflowing int.
    limits.maxElements = qint64(MaxRows) * MaxColumns * 4;
    // The bytes are in memory already, so their size is no reason to refuse. The default depth is
    // ample: cells sit five arrays deep.
    limits.maxTotalBytes = qint64(packed.size()) + 1;
    const OleVariant all = decodeCbor(packed, limits);
    const auto &parts = all.isArray() ? all.elements() : QList<OleVariant>();
    // Two elements are the least either outcome sends, and both are read below before the full
    // count of four is required.
    if (parts.size() < 2)
        return fail(error, freexlMessage(FREEXL_CRAFTED_FILE));
    if (!parts[0].toBool())
        return fail(error, parts[1].toString());
    if (parts.size() != 4 || !parts[2].isArray() || !parts[3].isArray())
        return fail(error, freexlMessage(FREEXL_CRAFTED_FILE));
    for (const OleVariant &name : parts[2].elements())
        m_sheetNames.append(name.toString());
    for (const OleVariant &sheet : parts[3].elements()) {
        Sheet read;
        if (sheet.isArray() && sheet.elements().size() == 3) {
            read.ok = sheet.elements()[0].toBool();
            read.error = sheet.elements()[1].toString();
            for (const OleVariant &row : sheet.elements()[2].elements())
                read.rows.append(row.elements());
        }
        // Appended even when the entry has the wrong shape, to keep positions in m_sheets equal to
        // sheet numbers.
        m_sheets.append(std::move(read));
    }
    m_open = true;
    return true;
}

// Makes `sheet` the active one in the handle, where cell() then reads, and reports the used size.
// `rows` and `columns` are set on success only.
bool XlsReader::select(int sheet, unsigned *rows, unsigned short *columns, QString *error)
{
    if (!m_handle)
        return fail(error, QStringLiteral("no workbook is open"));
    if (sheet < 0 || sheet >= m_sheetNames.size())
        return fail(error, freexlMessage(FREEXL_BIFF_ILLEGAL_SHEET_INDEX));
    // The range check above has to come first: the cast to unsigned short would turn an index such
    // as 65536 into 0.
    int rc = freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet));
    unsigned declaredRows = 0;
    unsigned short declaredColumns = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(m_handle, &declaredRows, &declaredColumns);
    if (rc != FREEXL_OK)
        return fail(error, freexlMessage(rc));
    // The size comes from the file itself: a damaged one can claim millions of rows.
    if (declaredRows > unsigned(MaxRows) || declaredColumns > MaxColumns)
        return fail(error, QStringLiteral("the sheet claims %1 x %2 cells, more than a workbook "
                                          "of this format can hold")
                               .arg(declaredRows)
                               .arg(declaredColumns));
    // Only the range that holds values is read, however large the declared one.
    unsigned lastRow = 0;
    unsigned short lastColumn = 0;
    // The results are counts, not indexes: a last value in row 4, column 2 gives 5 and 3, and an
    // empty sheet gives 0 and 0. Empty rows and columns before the data stay in, so positions
    // match the sheet. A cell that cannot be read counts as empty here.
    for (unsigned r = 0; r < declaredRows; ++r) {
        for (unsigned short c = 0; c < declaredColumns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(m_handle, r, c, &v) == FREEXL_OK &&
                v.type != FREEXL_CELL_NULL) {
                lastRow = r + 1;
                lastColumn = qMax<unsigned short>(lastColumn, c + 1);
            }
        }
    }
    *rows = lastRow;
    *columns = lastColumn;
    return true;
}

// Reads from the sheet that select() made active, so that call has to come first.
bool XlsReader::cell(unsigned row, unsigned short column, OleVariant *value, QString *error)
{
    FreeXL_CellValue v;
    const int rc = freexl_get_cell_value(m_handle, row, column, &v);
    if (rc != FREEXL_OK)
        return fail(error, freexlMessage(rc));
    switch (v.type) {
    case FREEXL_CELL_INT:
        *value = OleVariant(static_cast<long long>(v.value.int_value));
        return true;
    case FREEXL_CELL_DOUBLE:
        *value = OleVariant(v.value.double_value);
        return true;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        *value = OleVariant(QString::fromUtf8(v.value.text_value));
        return true;
    // Dates arrive as text. One that does not parse becomes Null and not an error, so a single odd
    // cell does not cost the whole sheet.
    case FREEXL_CELL_DATE: {
        const QDate d = cellDate(QString::fromLatin1(v.value.text_value));
        *value = d.isValid() ? OleVariant(utc(d, QTime(0, 0))) : OleVariant::null();
        return true;
    }
    case FREEXL_CELL_DATETIME: {
        const QString text = QString::fromLatin1(v.value.text_value);
        // Without a space this is -1 and the time is taken from the whole text, which cannot be
        // both a date and a time, so the cell becomes Null.
        const qsizetype space = text.indexOf(u' ');
        const QDate d = cellDate(QStringView(text).left(space));
        const QTime t = QTime::fromString(text.mid(space + 1), u"HH:mm:ss");
        *value = d.isValid() && t.isValid() ? OleVariant(utc(d, t)) : OleVariant::null();
        return true;
    }
    // A time alone is placed on 1899-12-30, day zero of OLE dates: 06:00:00 corresponds to 0.25.
    case FREEXL_CELL_TIME: {
        const QTime t = QTime::fromString(QString::fromLatin1(v.value.text_value), u"HH:mm:ss");
        *value = t.isValid() ? OleVariant(utc(QDate(1899, 12, 30), t)) : OleVariant::null();
        return true;
    }
    // Takes in empty cells inside the used range.
    default:
        *value = OleVariant::null();
        return true;
    }
}

bool XlsReader::readSheet(int sheet, QList<QList<OleVariant>> *rows, QString *error)
{
    if (m_isolation == Isolation::ChildProcess) {
        if (!m_open)
            return fail(error, QStringLiteral("no workbook is open"));
        if (sheet < 0 || sheet >= m_sheets.size())
            return fail(error, freexlMessage(FREEXL_BIFF_ILLEGAL_SHEET_INDEX));
        // The message recorded in the child surfaces here, and `rows` is left alone.
        if (!m_sheets[sheet].ok)
            return fail(error, m_sheets[sheet].error);
        *rows = m_sheets[sheet].rows;
        return true;
    }
    unsigned rowCount = 0;
    unsigned short columnCount = 0;
    if (!select(sheet, &rowCount, &columnCount, error))
        return false;
    rows->clear();
    rows->reserve(rowCount);
    // Rows all have columnCount entries, with Null for empty cells. If a cell fails, `rows` keeps
    // the lines finished so far.
    for (unsigned r = 0; r < rowCount; ++r) {
        QList<OleVariant> line;
        line.reserve(columnCount);
        for (unsigned short c = 0; c < columnCount; ++c) {
            OleVariant value;
            if (!cell(r, c, &value, error))
                return false;
            line.append(value);
        }
        rows->append(std::move(line));
    }
    return true;
}

bool XlsReader::headerRow(int sheet, QStringList *names, QString *error)
{
    // The sheet is already in memory in this mode, so going through readSheet() opens nothing and
    // reuses its checks.
    if (m_isolation == Isolation::ChildProcess) {
        QList<QList<OleVariant>> rows;
        if (!readSheet(sheet, &rows, error))
            return false;
        names->clear();
        if (!rows.isEmpty()) {
            for (const OleVariant &value : rows.first())
                names->append(value.displayText());
        }
        return true;
    }
    unsigned rowCount = 0;
    unsigned short columnCount = 0;
    if (!select(sheet, &rowCount, &columnCount, error))
        return false;
    names->clear();
    // An empty sheet is a success with no names; there is no row 0 to read.
    if (rowCount == 0)
        return true;
    // An empty header cell still adds an entry, so a name's position is its column number.
    for (unsigned short c = 0; c < columnCount; ++c) {
        OleVariant value;
        if (!cell(0, c, &value, error))
            return false;
        names->append(value.displayText());
    }
    return true;
}

} // namespace platform::xls
