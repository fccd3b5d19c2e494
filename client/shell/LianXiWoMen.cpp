/*
 * Shows the program's name and version with the supplier's contact lines, and opens the web
 * address on a click. TContactInfo::Read gathers the texts from the ini file and the constructor
 * puts them into read-only edits. A click travels from eventFilter through edtWangZhiClick to
 * OpenContactUrl, which passes only the listed schemes on to the replaceable opener.
 */
#include "client/shell/LianXiWoMen.h"

#include "shared/IniUtils.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TContactInfo TContactInfo::Read(const QString &iniFile)
{
    TContactInfo c;
    const QString s = QString::fromLatin1(Section);
    // Each member's own default is passed as the fallback, so a missing key keeps the value given
    // in the struct.
    c.WangZhi = IniReadString(QStringLiteral("WangZhi"), s, iniFile, c.WangZhi);
    c.ShouJi = IniReadString(QStringLiteral("ShouJi"), s, iniFile, c.ShouJi);
    c.QQ = IniReadString(QStringLiteral("QQ"), s, iniFile, c.QQ);
    c.MSN = IniReadString(QStringLiteral("MSN"), s, iniFile, c.MSN);
    c.YouJian = IniReadString(QStringLiteral("YouJian"), s, iniFile, c.YouJian);
    c.QQLianJie = IniReadString(QStringLiteral("QQLianJie"), s, iniFile, c.QQLianJie);
    return c;
}

// Returns a reference to a single static function object, so an assignment through it changes the
// opener for the whole process. It is created on the first call and does not depend on the
// start-up order of other statics.
UrlOpener &ContactUrlOpener()
{
    static UrlOpener opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool OpenContactUrl(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto"), QStringLiteral("tencent")};
    // An address written without its scheme parses as a relative URL with an empty scheme and is
    // refused here.
    if (!url.isValid() || !allowed.contains(url.scheme().toLower()))
        return false;
    // An empty function counts as "not opened"; calling it would throw std::bad_function_call.
    return ContactUrlOpener() && ContactUrlOpener()(url);
}

TFrmLianXiWoMen::TFrmLianXiWoMen(const TAppInfo_vm &app, const TContactInfo &contact,
                                 QWidget *parent)
    : TFrmBase(parent)
{
    setObjectName(QStringLiteral("FrmLianXiWoMen"));
    setWindowTitle(QStringLiteral("联系我们"));
    setFixedSize(457, 207);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(app.Name, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(18);
    title->setFont(titleFont);
    auto *version = new QLabel(QStringLiteral("V ") + app.Version, this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(title);
    layout->addWidget(version);

    auto *form = new QFormLayout;
    auto addLine = [this, form](const char *name, const QString &caption, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        // Read-only edits rather than labels let the user select and copy the text.
        edit->setReadOnly(true);
        edit->setFrame(false);
        form->addRow(caption, edit);
        return edit;
    };
    m_wangZhi = addLine("edtWangZhi", QStringLiteral("网址 "), contact.WangZhi);
    QFont link = m_wangZhi->font();
    link.setUnderline(true);
    m_wangZhi->setFont(link);
    m_wangZhi->setCursor(Qt::PointingHandCursor);
    // A QLineEdit has no clicked signal, so its mouse release is caught by this filter instead.
    m_wangZhi->installEventFilter(this);
    addLine("edtShouJi", QStringLiteral("手机 "), contact.ShouJi);
    addLine("edtQQ", QStringLiteral("QQ "), contact.QQ);
    addLine("edtMSN", QStringLiteral("MSN "), contact.MSN);
    addLine("edtYouJian", QStringLiteral("邮件 "), contact.YouJian);
    layout->addLayout(form);
}

bool TFrmLianXiWoMen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_wangZhi && event->type() == QEvent::MouseButtonRelease)
        edtWangZhiClick();
    // The event is passed on even after the click was handled, so the edit can finish its own
    // mouse handling.
    return TFrmBase::eventFilter(watched, event);
}

void TFrmLianXiWoMen::edtWangZhiClick()
{
    OpenContactUrl(m_wangZhi->text());
}
