/*
 * Builds and runs the dialog for one record, with DanJuXianShiFangShi deciding through
 * jbxx::modeLook what is shown, read and inserted. The first show runs FormShow, which applies the
 * mode and starts a short timer; tmr1Timer then has the descendant's FillCtrls read the record.
 * Saving goes from btn1Click through BeforeSaveCheck to SaveToDb, which sends the statements of
 * SetSaveSql and SetCmdSql together. IDValue links these steps: it names the record read, and an
 * insert replaces it before the read-back statement is built.
 */
#include "client/basedata/JiBenZiLiaoXinXiBase.h"

#include "client/basedata/FenLeiXuanZe.h"
#include "client/basedata/XinXiLogic.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/prompts/Prompts.h"
#include "shared/ClockKeys.h"
#include "shared/FormUtils.h"
#include "shared/IniUtils.h"
#include "shared/MsgBox.h"
#include "shared/SqlText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using platform::OleVariant;

namespace {
// Name of the dynamic property that setEnterSaves puts on an edit and keyPressEvent looks for.
constexpr char kEnterSaves[] = "enterSaves";
// Used both as the check box's object name and as the ini key, so changing it drops the choice
// users have stored.
const QString kChkKey = QStringLiteral("chkAfterSaveAdd");
} // namespace

// The widgets belong to their Qt parents and the pointers here merely refer to them; the timer is
// a direct member and dies with this struct.
struct TFrmJiBenZiLiaoXinXiBase::Ui
{
    QLabel *lbl1 = nullptr;
    QWidget *pnl3 = nullptr;
    QGridLayout *grid = nullptr;
    QPushButton *btn1 = nullptr;
    QPushButton *btn2 = nullptr;
    QCheckBox *chkAfterSaveAdd = nullptr;
    // These two stay null until addClassRow has run, so classPath and classKey give null in a
    // dialog without a class row.
    QLineEdit *EdtLbPath = nullptr;
    QLineEdit *edtLbbh = nullptr;
    QTimer tmr1;
};

TFrmJiBenZiLiaoXinXiBase::TFrmJiBenZiLiaoXinXiBase(TDm1 &dm, QWidget *parent)
    : TFrmBase(parent), m_dm(dm), m_ui(std::make_unique<Ui>())
{
    setWindowTitle(QStringLiteral("基本资料信息基础窗口"));
    SetBorderSizeable(false);
    fIniFile = ZtInfo.IniFile;
    fConfigPath = ZtInfo.Path;

    auto *layout = new QVBoxLayout(this);
    m_ui->lbl1 = new QLabel(this);
    m_ui->lbl1->setObjectName(QStringLiteral("lbl1"));
    QFont bold = m_ui->lbl1->font();
    bold.setBold(true);
    bold.setPixelSize(20);
    m_ui->lbl1->setFont(bold);
    layout->addWidget(m_ui->lbl1);

    m_ui->pnl3 = new QWidget(this);
    m_ui->pnl3->setObjectName(QStringLiteral("pnl3"));
    m_ui->grid = new QGridLayout(m_ui->pnl3);
    layout->addWidget(m_ui->pnl3, 1);

    auto *bottom = new QHBoxLayout;
    m_ui->chkAfterSaveAdd = new QCheckBox(QStringLiteral("保存后不关闭继续添加新记录"), this);
    m_ui->chkAfterSaveAdd->setObjectName(kChkKey);
    m_ui->btn1 = new QPushButton(QStringLiteral("保存"), this);
    m_ui->btn1->setObjectName(QStringLiteral("btn1"));
    m_ui->btn2 = new QPushButton(QStringLiteral("取消"), this);
    m_ui->btn2->setObjectName(QStringLiteral("btn2"));
    // Keeps QDialog from making one of these buttons the default that Enter presses; keyPressEvent
    // decides what Enter does.
    for (QPushButton *b : {m_ui->btn1, m_ui->btn2})
        b->setAutoDefault(false);
    bottom->addWidget(m_ui->chkAfterSaveAdd);
    bottom->addStretch(1);
    bottom->addWidget(m_ui->btn1);
    bottom->addWidget(m_ui->btn2);
    layout->addLayout(bottom);

    connect(m_ui->btn1, &QPushButton::clicked, this, &TFrmJiBenZiLiaoXinXiBase::btn1Click);
    connect(m_ui->btn2, &QPushButton::clicked, this, &QDialog::reject);
    m_ui->tmr1.setSingleShot(true);
    connect(&m_ui->tmr1, &QTimer::timeout, this, &TFrmJiBenZiLiaoXinXiBase::tmr1Timer);
}

// Defined here because unique_ptr needs the complete Ui to delete it, and the header merely
// declares that type.
TFrmJiBenZiLiaoXinXiBase::~TFrmJiBenZiLiaoXinXiBase() = default;

void TFrmJiBenZiLiaoXinXiBase::setDesign(const QString &caption, int width, int height)
{
    // FormShow appends the mode's suffix to this title, so the caption has to be set before the
    // dialog is first shown.
    setWindowTitle(caption);
    setFixedSize(width, height);
}

QGridLayout *TFrmJiBenZiLiaoXinXiBase::fieldGrid() const
{
    return m_ui->grid;
}

// The name becomes the object name by which edit() finds the field again. A maxLength of 0 or less
// leaves Qt's own limit in place.
QLineEdit *TFrmJiBenZiLiaoXinXiBase::addEdit(int row, int column, const QString &name,
                                             const QString &caption, int maxLength, bool required)
{
    auto *label = new QLabel(caption, m_ui->pnl3);
    if (required)
        label->setStyleSheet(QStringLiteral("color: red;"));
    auto *edit = new QLineEdit(m_ui->pnl3);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    label->setBuddy(edit);
    // A field takes two grid columns, caption and edit: field column 1 uses grid columns 2 and 3.
    m_ui->grid->addWidget(label, row, column * 2);
    m_ui->grid->addWidget(edit, row, column * 2 + 1);
    return edit;
}

void TFrmJiBenZiLiaoXinXiBase::addClassRow(int row, int column, const QString &flTb)
{
    // Kept for chooseClass, which hands it to the chooser as the class table.
    m_flTb = flTb;
    auto *label = new QLabel(QStringLiteral("类别"), m_ui->pnl3);
    auto *box = new QWidget(m_ui->pnl3);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    m_ui->EdtLbPath = new QLineEdit(box);
    m_ui->EdtLbPath->setObjectName(QStringLiteral("EdtLbPath"));
    // The path is display text that belongs to the hidden key; typing into it would let the two
    // drift apart.
    m_ui->EdtLbPath->setReadOnly(true);
    auto *btn3 = new QPushButton(QStringLiteral(">>"), box);
    btn3->setObjectName(QStringLiteral("btn3"));
    btn3->setAutoDefault(false);
    btn3->setFixedWidth(32);
    m_ui->edtLbbh = new QLineEdit(box);
    m_ui->edtLbbh->setObjectName(QStringLiteral("edtLbbh"));
    m_ui->edtLbbh->hide();
    h->addWidget(m_ui->EdtLbPath, 1);
    h->addWidget(btn3);
    h->addWidget(m_ui->edtLbbh);
    m_ui->grid->addWidget(label, row, column * 2);
    m_ui->grid->addWidget(box, row, column * 2 + 1);
    connect(btn3, &QPushButton::clicked, this, &TFrmJiBenZiLiaoXinXiBase::chooseClass);
}

// Places the widget by a running position counted left to right. With two columns, position 9 is
// row 4, field column 1, and so grid columns 2 and 3. The panel becomes the widget's parent and
// thereby its owner.
void TFrmJiBenZiLiaoXinXiBase::addWidget(int at, int columns, const QString &caption,
                                         QWidget *widget)
{
    auto *label = new QLabel(caption, m_ui->pnl3);
    label->setBuddy(widget);
    widget->setParent(m_ui->pnl3);
    m_ui->grid->addWidget(label, at / columns, at % columns * 2);
    m_ui->grid->addWidget(widget, at / columns, at % columns * 2 + 1);
}

QLineEdit *TFrmJiBenZiLiaoXinXiBase::edit(const char *objectName) const
{
    // The name must match exactly, including case, and a miss gives null. toControls and
    // fromControls use the result directly, so a binding's edit must be laid out before they run.
    return m_ui->pnl3->findChild<QLineEdit *>(QString::fromLatin1(objectName));
}

QLineEdit *TFrmJiBenZiLiaoXinXiBase::classPath() const
{
    return m_ui->EdtLbPath;
}

QLineEdit *TFrmJiBenZiLiaoXinXiBase::classKey() const
{
    return m_ui->edtLbbh;
}

void TFrmJiBenZiLiaoXinXiBase::setEnterSaves(QLineEdit *edit)
{
    edit->setProperty(kEnterSaves, true);
}

void TFrmJiBenZiLiaoXinXiBase::chooseClass()
{
    TfrmFenLeiXuanZe chooser(m_dm, this);
    chooser.FlTb = m_flTb;
    chooser.SelectedFenLei = m_ui->edtLbbh ? m_ui->edtLbbh->text() : QString();
    chooser.FlTjQx = FlTjQx;
    platform::prompts().execDialog(&chooser);
    // Leaving the chooser without a selection keeps the present class.
    if (!chooser.HadSelected || !chooser.selectedNode())
        return;
    m_ui->EdtLbPath->setText(chooser.selectedPath());
    m_ui->edtLbbh->setText(chooser.selectedKey());
}

void TFrmJiBenZiLiaoXinXiBase::showEvent(QShowEvent *event)
{
    TFrmBase::showEvent(event);
    // A dialog can be shown more than once. Running FormShow again would append the caption suffix
    // twice and read the record over the user's input.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrmJiBenZiLiaoXinXiBase::FormShow()
{
    // Has to run before a save, since SetCmdSql passes Lbzd on to build the read-back statement.
    if (LbzdSetPro)
        LbzdSetPro(Lbzd);
    // The box is ticked unless a stored choice says otherwise.
    m_ui->chkAfterSaveAdd->setChecked(IniReadBool(kChkKey, sName, fIniFile, true));
    const jbxx::ModeLook look = jbxx::modeLook(DanJuXianShiFangShi);
    if (!look.valid) {
        InfoBox(QStringLiteral("载入参数选项错误！"));
        // Queued because the show event is still being handled; the dialog closes once control is
        // back in the event loop. The return keeps the timer from starting.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    setWindowTitle(windowTitle() + look.captionSuffix);
    m_ui->btn1->setVisible(look.saveVisible);
    m_ui->chkAfterSaveAdd->setVisible(look.continueVisible);
    if (look.readOnly)
        SetSelfReadOnly();
    // The read is put off until the show event has finished, so the database call does not run
    // inside it.
    m_ui->tmr1.start(1);
}

void TFrmJiBenZiLiaoXinXiBase::tmr1Timer()
{
    // A mode that reads no record skips FillCtrls and keeps the values preset in FormShow. A
    // failed read closes the dialog.
    if (jbxx::modeLook(DanJuXianShiFangShi).readsRecord && !FillCtrls()) {
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    m_ui->lbl1->setText(windowTitle());
}

void TFrmJiBenZiLiaoXinXiBase::btn1Click()
{
    // The order matters: SaveToDb is not reached when the check fails. Both steps are expected to
    // have told the user why, so nothing is shown here.
    if (!BeforeSaveCheck() || !SaveToDb())
        return;
    platform::prompts().message(this, platform::MessageKind::Information,
                                QCoreApplication::applicationName(), QStringLiteral("保存成功！"));
    // Staying open is for inserting modes. The fields are emptied, and the next save builds its
    // statements afresh.
    if (m_ui->chkAfterSaveAdd->isChecked() && jbxx::modeLook(DanJuXianShiFangShi).insertsRecord) {
        DelSelfText();
        return;
    }
    accept();
}

bool TFrmJiBenZiLiaoXinXiBase::SaveToDb()
{
    const OleVariant exeSql = SetSaveSql();
    const OleVariant openSql = SetCmdSql(); // after SetSaveSql: it reads the new id back
    const int mode = DanJuXianShiFangShi;
    QString reStr;
    // The permission checked depends on the mode, built from the separate add and modify rights.
    // On refusal reStr holds the reason, which saveFailureText turns into the text shown.
    if (!m_dm.dmExcSql(exeSql, openSql, jbxx::savePermission(mode, ZlTjQx, ZlXgQx),
                       jbxx::saveCommand(mode, ZlSt, CmdFormHwnd), reStr)) {
        InfoBox(jbxx::saveFailureText(reStr));
        return false;
    }
    if (mode == jbxx::Modify) {
        // An update of a record another client deleted changes nothing; say so rather than
        // report a save that did not happen.
        OleVariant data;
        const OleVariant sql =
            OleVariant::array({OleVariant(QStringLiteral("select count(*) jls from ") + ZlTb +
                                          QStringLiteral(" where id = ") + SqlQuoted(IDValue))});
        if (m_dm.dmGetSj2(sql, data, QxNoneNeeded)) {
            QString error;
            const auto p =
                platform::db::DataPacket::fromXml(data.at(data.lowBound()).toString(), &error);
            // Just a count that was read and equals 0 overturns the save; if this extra query
            // fails or cannot be parsed, the result stays true.
            if (p && p->rowCount() == 1 && jbxx::packetText(*p, 0, "jls") == u"0") {
                InfoBox(jbxx::RecordMissing);
                return false;
            }
        }
    }
    return true;
}

void TFrmJiBenZiLiaoXinXiBase::SetSelfReadOnly()
{
    SetFormReadOnly(this);
}

void TFrmJiBenZiLiaoXinXiBase::DelSelfText()
{
    ClearFormTexts(this);
}

// The caller's row is changed on success alone; the failure paths return before it is assigned.
bool TFrmJiBenZiLiaoXinXiBase::readOneRow(const QString &sql, platform::db::DataPacket &row)
{
    OleVariant data;
    if (!m_dm.dmGetSj2(OleVariant::array({OleVariant(sql)}), data, QxNoneNeeded))
        return false;
    QString error;
    std::optional<platform::db::DataPacket> p;
    // Parsing can fail by an empty result with error filled in or by an exception. Both end in the
    // same check below, so the user gets one kind of message.
    try {
        p = platform::db::DataPacket::fromXml(data.at(data.lowBound()).toString(), &error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!p) {
        readFailed(error);
        return false;
    }
    // No row and several rows are treated alike, because a caller fills its fields from a single
    // record.
    if (p->rowCount() != 1) {
        InfoBox(jbxx::RecordMissing);
        return false;
    }
    row = std::move(*p);
    return true;
}

void TFrmJiBenZiLiaoXinXiBase::readFailed(const QString &why)
{
    ShowErrorAndLog(QStringLiteral("数据读取错误!"), why, AppInfo.LogFile, 201010080849);
}

void TFrmJiBenZiLiaoXinXiBase::takeNewId()
{
    // Modify keeps IDValue, which names the row to update. In copy-add it holds the source
    // record's id up to this point, so the source must be read first. A repeated save after a
    // refusal takes another new key.
    if (jbxx::modeLook(DanJuXianShiFangShi).insertsRecord)
        IDValue = ClockKeys::process().yyyymmddhhnnsszzz();
}

bool TFrmJiBenZiLiaoXinXiBase::checkRecord(const std::function<QString()> &problem)
{
    // Trimming comes first so that the check, which reads the edits, sees the text that will be
    // saved.
    TrimFormTexts(this);
    const QString text = problem();
    if (!text.isEmpty()) {
        InfoBox(text);
        return false;
    }
    // A descendant may have no such edit, hence the null test.
    if (QLineEdit *jm = edit("EdtJianMa"))
        jm->setFocus();
    return true;
}

OleVariant TFrmJiBenZiLiaoXinXiBase::SetCmdSql()
{
    return OleVariant::array({OleVariant(jbxx::readBackSql(Lbzd, ZlSt, IDValue))});
}

void TFrmJiBenZiLiaoXinXiBase::keyPressEvent(QKeyEvent *event)
{
    QWidget *focus = focusWidget();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton *>(focus)) {
        // Enter moves to the next field like Tab, except in a marked edit, where it saves. While
        // the save button is hidden, a marked edit moves on as well.
        if (focus && focus->property(kEnterSaves).toBool() && m_ui->btn1->isVisible())
            btn1Click();
        else
            focusNextChild();
        return;
    }
    TFrmBase::keyPressEvent(event);
}

void TFrmJiBenZiLiaoXinXiBase::closeEvent(QCloseEvent *event)
{
    // Without a section name or a file there is no place to store the choice, so it is dropped.
    if (!sName.isEmpty() && !fIniFile.isEmpty())
        IniWriteBool(kChkKey, sName, m_ui->chkAfterSaveAdd->isChecked(), fIniFile);
    TFrmBase::closeEvent(event);
}
