/*
 * Converts the two shapes that need more than a one-line reader, a nested command record and a
 * list of SQL texts, with errors that name the place they arose.
 */
#include "shared/SCCanSuLei.h"

using platform::OleVariant;

namespace sccansulei {

void readElement(const OleVariant &v, TCommandInfo &out, const recordkind::Place &where)
{
    try {
        // CmdInfoFromOle sees only the value, so the field's place is put in front of its error;
        // `out` is not assigned when it throws.
        out = TCommandList::CmdInfoFromOle(v);
    } catch (const RecordError &e) {
        throw RecordError((where.text() + QStringLiteral(": ")).toStdString() + e.what());
    }
}

} // namespace sccansulei

TStrArr_vm StrArrFromOle(const OleVariant &value)
{
    const recordkind::Place whole{"SQL list"};
    if (!value.isArray())
        recordkind::checkArray(value, 0, whole); // throws: not an array
    TStrArr_vm texts;
    texts.reserve(value.elementCount());
    // Counted, not walked to the high bound: that may be the largest int.
    for (int k = 0; k < value.elementCount(); ++k) {
        // Elements are addressed by their own bounds: low bound 3 with two elements reads 3 and 4.
        const int i = value.lowBound() + k;
        texts.append(recordkind::readS(value.at(i), recordkind::Place{"SQL list", i, "text"}));
    }
    return texts;
}

OleVariant StrArrToOle(const TStrArr_vm &texts, int lowBound)
{
    QList<OleVariant> elements;
    elements.reserve(texts.size());
    for (const QString &t : texts)
        elements.append(OleVariant(t));
    return OleVariant::array(std::move(elements), lowBound);
}
