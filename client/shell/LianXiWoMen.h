#pragma once

#include "client/shell/BaseForm.h"
#include "shared/VmClasses.h"

#include <QString>
#include <QUrl>

#include <functional>

class QLineEdit;

// Where the supplier can be reached: settings of section "LianXiWoMen" of the program's
// ini, with the defaults below.  The main menu's web page and chat link come from here too.
struct TContactInfo
{
    static constexpr const char *Section = "LianXiWoMen";

    QString WangZhi = QStringLiteral("https://www.velmora.example/tallyvan");
    QString ShouJi = QStringLiteral("13800000000");
    QString QQ = QStringLiteral("800000000");
    QString MSN = QStringLiteral("support@velmora.example");
    QString YouJian = QStringLiteral("support@velmora.example");
    QString QQLianJie = QStringLiteral("tencent://message/?uin=800000000&Site=&Menu=yes");

    static TContactInfo Read(const QString &iniFile);
};

// Opens an address with the desktop's default handler; tests replace it.
using UrlOpener = std::function<bool(const QUrl &)>;
UrlOpener &ContactUrlOpener();
// Opens the address only when it is a web, mail or chat link, never a local file or program.
bool OpenContactUrl(const QString &address);

// "联系我们": the program's name and version and the supplier's contact lines.
class TFrmLianXiWoMen final : public TFrmBase
{
    Q_OBJECT

public:
    TFrmLianXiWoMen(const TAppInfo_vm &app, const TContactInfo &contact, QWidget *parent = nullptr);

    // A click on the web address.
    void edtWangZhiClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_wangZhi = nullptr;
};
