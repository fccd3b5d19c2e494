#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace platform::db {
class DataPacket;
}

namespace testsupport {

// Writes `bytes` to `path` in full, replacing what was there; false when it cannot.
[[nodiscard]] bool writeBytes(const QString &path, const QByteArray &bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readBytes(const QString &path);

// The rows of "select mblx, mbm, octet_length(mb) from dymb" hold the 14 default print
// templates, one per type, each named and not empty: an empty text; else what is wrong.
QString defaultTemplatesProblem(const platform::db::DataPacket &rows);

// While it lives, no file of this process may grow past `bytes` (RLIMIT_FSIZE): a write
// beyond fails with EFBIG instead of ending the process.  For tests of output cut short.
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isSet() const { return m_set; }

private:
    bool m_set = false;
    quint64 m_oldSoft = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// Shows `widget` and saves a picture of it as `name` in $TALLYVAN_SCREENSHOT_DIR when that is
// set (a run under a real display, for docs/screenshots); nothing otherwise.
void screenshotIfAsked(QWidget *widget, const QString &name);

} // namespace testsupport
