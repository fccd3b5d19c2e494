#pragma once

#include "client/basedata/XinXiLogic.h"
#include "client/shell/BaseForm.h"
#include "client/shell/DefaultColInfos.h"
#include "platform/db/DataPacket.h"
#include "platform/variant/OleVariant.h"
#include "shared/Cols_vm.h"

#include <QLineEdit>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>

class QCheckBox;
class QGridLayout;
class TDm1;

// "基本资料信息基础窗口": views, adds, copy-adds or modifies one base-data record.  The base
// owns the modes, the deferred reading, the save with its change command, the texts of a
// refused save and "save and add the next"; a descendant gives its fields and statements.
// The opener sets the public fields, fIsShowModal and calls ChuShiZhi before showing.
class TFrmJiBenZiLiaoXinXiBase : public TFrmBase
{
    Q_OBJECT

public:
    explicit TFrmJiBenZiLiaoXinXiBase(TDm1 &dm, QWidget *parent = nullptr);
    ~TFrmJiBenZiLiaoXinXiBase() override;

    int DanJuXianShiFangShi = 2; // 1 view, 2 add, 3 copy-add IDValue, 4 modify IDValue
    QString IDValue;             // the record read; after an insert the new record's id
    std::uint32_t CmdFormHwnd = 0;
    QString CurentLbbh;   // class preset for a new record
    QString CurentLbPath; // and its path

    void btn1Click(); // "保存"

protected:
    virtual bool FillCtrls() = 0;
    virtual bool BeforeSaveCheck() = 0;
    virtual platform::OleVariant SetSaveSql() = 0;
    // The list's columns of the saved row (ZlSt, IDValue).
    virtual platform::OleVariant SetCmdSql();
    virtual bool SaveToDb();
    virtual void SetSelfReadOnly();
    virtual void DelSelfText();
    virtual void FormShow();

    // For descendants: the middle panel's grid, a labelled edit in it (red caption for a
    // required field), the class row with its ">>" chooser, reading the one record.
    QGridLayout *fieldGrid() const;
    QLineEdit *addEdit(int row, int column, const QString &name, const QString &caption,
                       int maxLength, bool required = false);
    void addClassRow(int row, int column, const QString &flTb);
    QLineEdit *classPath() const;
    QLineEdit *classKey() const;
    // The bound edits in a grid of `columns` columns, in binding order, the class row at
    // position classAt; the fields of the columns in `red` get red captions.  Answers
    // the next free position.
    template <class R>
    int layOut(std::span<const jbxx::Binding<R>> bindings, int columns, int classAt,
               const QString &flTb, const QStringList &red)
    {
        int at = 0;
        for (const jbxx::Binding<R> &b : bindings) {
            if (at == classAt)
                addClassRow(at / columns, at % columns, flTb), ++at;
            addEdit(at / columns, at % columns, QString::fromLatin1(b.objectName),
                    QString::fromUtf8(b.caption), b.maxLength,
                    red.contains(QString::fromLatin1(b.column)));
            ++at;
        }
        return at;
    }
    void addWidget(int at, int columns, const QString &caption, QWidget *widget);
    QLineEdit *edit(const char *objectName) const;
    // Record -> edits; an edit's limit widens to hold a longer stored text, so that a
    // modify never cuts what the database holds.
    template <class R> void toControls(std::span<const jbxx::Binding<R>> bindings, const R &record)
    {
        for (const jbxx::Binding<R> &b : bindings) {
            QLineEdit *e = edit(b.objectName);
            const QString &text = record.*b.member;
            if (text.size() > e->maxLength())
                e->setMaxLength(int(text.size()));
            e->setText(text);
        }
    }
    template <class R>
    void fromControls(std::span<const jbxx::Binding<R>> bindings, R &record) const
    {
        for (const jbxx::Binding<R> &b : bindings)
            record.*b.member = edit(b.objectName)->text();
    }
    // Enter in this edit saves (the remark boxes).
    void setEnterSaves(QLineEdit *edit);
    // dmGetSj2 of `sql`; exactly one row or "此记录在数据库中不存在！".
    bool readOneRow(const QString &sql, platform::db::DataPacket &row);
    // The error box and log entry of a record that could not be shown.
    void readFailed(const QString &why);
    // Sets the mode's caption suffix; a fixed client size.
    void setDesign(const QString &caption, int width, int height);
    // In the inserting modes IDValue := a new key from the program's clock-key generator.
    void takeNewId();
    // Trims every edit, then shows the problem the check finds (keeping the dialog open) or
    // focuses "助记码" and answers true.
    bool checkRecord(const std::function<QString()> &problem);

    TDm1 &m_dm;
    TCols_vm Lbzd;
    TLbzdSetProcedure LbzdSetPro = nullptr;
    QString ZlTb, ZlSt;
    std::uint8_t ZlTjQx = 0, ZlXgQx = 0, FlTjQx = 0;

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void tmr1Timer();
    void chooseClass();
    struct Ui;
    std::unique_ptr<Ui> m_ui;
    QString m_flTb;
    bool m_shown = false;
};
