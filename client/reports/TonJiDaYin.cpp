/*
 * Creates the print windows and configures them from the window table. CreateTonJiDaYin turns a
 * class name into an object, and the base constructor uses the same name to find the row that
 * supplies caption, columns and list dataset. A new print class therefore needs a table row, a
 * TONJI_DAYIN line and an entry in the class list.
 */
#include "client/reports/TonJiDaYin.h"

#include "client/reports/TonJiSql.h"

#include <functional>

namespace {

// The first match wins, so rows sharing a print class must agree on daYinCaption, zbzdSetPro and
// daYinBiao. The pointer is kept by the window, so the table must outlive it.
const TonJiChuangKou *rowPrintedBy(const QString &className)
{
    for (const TonJiChuangKou &w : TonJiChuangKouBiao()) {
        if (w.daYinClass == className)
            return &w;
    }
    return nullptr;
}

template <class W> std::unique_ptr<TFrmBaoBiaoDaYinBase> make(QWidget *owner, int copies)
{
    return std::make_unique<W>(owner, copies);
}

} // namespace

TFrmTonJiDaYinBase::TFrmTonJiDaYinBase(QWidget *owner, int dyfs, const QString &className)
    : TFrmBaoBiaoDaYinBase(owner, dyfs), m_row(rowPrintedBy(className))
{
    Q_ASSERT(m_row);
    setObjectName(className.mid(1));
    sName = objectName();
    setWindowTitle(m_row->daYinCaption);
    // Stays last, after m_row and the names are set. Virtual calls made during this constructor
    // stop at this class, which suffices because the leaf classes override nothing.
    FormCreate();
}

TFrmTonJiDaYinBase::~TFrmTonJiDaYinBase() = default;

void TFrmTonJiDaYinBase::FuChuZhi()
{
    ZbzdSetPro = m_row->zbzdSetPro;
    Cds1Name = m_row->daYinBiao;
}

std::unique_ptr<TFrmBaoBiaoDaYinBase> CreateTonJiDaYin(const QString &className, QWidget *owner,
                                                       int copies)
{
    using Make = std::unique_ptr<TFrmBaoBiaoDaYinBase> (*)(QWidget *, int);
    static const QList<std::pair<QString, Make>> classes = {
        {"TFrmSonHuoDanJuDuiZangDaYin", make<TFrmSonHuoDanJuDuiZangDaYin>},
        {"TFrmSonHuoMinXiDuiZangDaYin", make<TFrmSonHuoMinXiDuiZangDaYin>},
        {"TFrmxiaoSouMinXitonJiDaYinAnRiQi", make<TFrmxiaoSouMinXitonJiDaYinAnRiQi>},
        {"TFrmXiaoSouMinXiTonJiAnKehuDaYin", make<TFrmXiaoSouMinXiTonJiAnKehuDaYin>},
        {"TFrmXiaoSouMinXiTonJiDaYinAnJinSouRen", make<TFrmXiaoSouMinXiTonJiDaYinAnJinSouRen>},
        {"TFrmXiaoSouMinXiTonJiDaYinAnSangPin", make<TFrmXiaoSouMinXiTonJiDaYinAnSangPin>},
        {"TFrmxiaoSouZenTitonJiDaYinAnRiQi", make<TFrmxiaoSouZenTitonJiDaYinAnRiQi>},
        {"TFrmXiaoSouZenTitonJiDaYinAnKeHu", make<TFrmXiaoSouZenTitonJiDaYinAnKeHu>},
        {"TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen", make<TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen>},
    };
    // Case counts: TFrmXiaoSouZenTitonJiDaYinAnRiQi, with a capital X, would give null.
    for (const auto &[name, create] : classes) {
        if (name == className)
            return create(owner, copies);
    }
    return nullptr;
}
