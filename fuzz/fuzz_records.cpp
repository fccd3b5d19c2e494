// libFuzzer target for record unpacking: one value as a remote method's VarIn or VarOut
// brings it (CBOR), unpacked as every parameter record, the operator, a command and a
// list of SQL texts.  Unpacking refuses with RecordError and nothing else; what it takes
// packs back to a value that unpacks to the same record.
#include "fuzz/FuzzSupport.h"
#include "platform/variant/VariantCbor.h"
#include "shared/SCCanSuLei.h"

using platform::OleVariant;

namespace {

template <class R> void unpack(const OleVariant &value)
{
    R record;
    try {
        record.FromOle(value);
    } catch (const RecordError &) {
        fuzz::check(record == R(), "a refused unpack changed the record");
        return;
    }
    R again;
    again.FromOle(record.ToOle());
    fuzz::check(again == record, "record changed over packing and unpacking");
}

template <class... R> void unpackAll(const OleVariant &value)
{
    (unpack<R>(value), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    OleVariant value;
    try {
        value = platform::decodeCbor(QByteArrayView(data, qsizetype(size)), fuzz::cborLimits());
    } catch (const platform::CborDecodeError &) {
        return 0;
    }

    unpackAll<TsmGetCmd_In, TsmGetYhLb_In, TsmDlYz_In, TsmDlYz_Out, TsmGetSj_in, TsmGetSj_Out,
              TsmExCmd_in, TsmExCmd_Out, TsmGetNewBianHao_in, TsmGetNewBianHao_Out, TsmDjbcA_in,
              TsmDjbcA_out, TsmDjbcU_in, TsmDjbcU_out, TsmDjSh_in, TsmDjSh_out, TsmDjZfHf_in,
              TsmDjZfHf_out, TsmDjSc_in, TsmDjSc_out, TsmMbXg_in, TsmMbXg_out, TsmMbJr_in,
              TsmMbJr_out, TsmExit_in, TsmGetZtLst_Out, TUser>(value);

    try {
        const TCommandInfo cmd = TCommandList::CmdInfoFromOle(value);
        if (cmd.MessageID != -1 || value.elementCount() == 5)
            fuzz::check(TCommandList::CmdInfoFromOle(TCommandList::CmdInfoToOle(cmd)) == cmd,
                        "command changed over packing and unpacking");
    } catch (const RecordError &) {
    }

    try {
        const TStrArr_vm texts = StrArrFromOle(value);
        fuzz::check(texts.size() == value.elementCount(), "SQL list lost or gained texts");
        fuzz::check(StrArrFromOle(StrArrToOle(texts, value.lowBound())) == texts,
                    "SQL list changed over packing and unpacking");
    } catch (const RecordError &) {
    }
    return 0;
}
