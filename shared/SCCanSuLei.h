#pragma once

#include "shared/VmClasses.h"

#include <cstdint>
#include <tuple>

// The parameter records of the remote methods.  Each record lists its fields once, in wire
// order, in Fields(); that one list drives both ToOle and FromOle, so the packing side and
// the unpacking side cannot disagree.  The kind of an element follows the field's type:
//   QString              S  an OLE string (Empty or Null read back as "")
//   platform::OleVariant V  the value as it is, nested arrays included
//   std::uint8_t         I  an integer 0..255 (NeedQx)
//   bool                 B  a Boolean
//   TCommandInfo         C  the five-element array of TCommandList::CmdInfoToOle
// A record with Bare = true travels as its one string itself; every other record is an array
// with bounds 0..n-1.  FromOle checks shape, bounds and kinds, throws RecordError on the first
// mismatch and then leaves the record as it was.
namespace sccansulei {

template <class R, class M> struct Field
{
    const char *name;
    M R::*member;
};

template <class R, class M> constexpr Field<R, M> field(const char *name, M R::*member)
{
    return {name, member};
}

inline platform::OleVariant packElement(const QString &v)
{
    return platform::OleVariant(v);
}
inline platform::OleVariant packElement(const platform::OleVariant &v)
{
    return v;
}
inline platform::OleVariant packElement(std::uint8_t v)
{
    return platform::OleVariant(int(v));
}
inline platform::OleVariant packElement(bool v)
{
    return platform::OleVariant(v);
}
inline platform::OleVariant packElement(const TCommandInfo &v)
{
    return TCommandList::CmdInfoToOle(v);
}

inline void readElement(const platform::OleVariant &v, QString &out, const recordkind::Place &where)
{
    out = recordkind::readS(v, where);
}
inline void readElement(const platform::OleVariant &v, platform::OleVariant &out,
                        const recordkind::Place &)
{
    out = v;
}
inline void readElement(const platform::OleVariant &v, std::uint8_t &out,
                        const recordkind::Place &where)
{
    out = recordkind::readI(v, where);
}
inline void readElement(const platform::OleVariant &v, bool &out, const recordkind::Place &where)
{
    out = recordkind::readB(v, where);
}
void readElement(const platform::OleVariant &v, TCommandInfo &out, const recordkind::Place &where);

template <class R> constexpr int fieldCount()
{
    return int(std::tuple_size_v<decltype(R::Fields())>);
}

template <class R> platform::OleVariant pack(const R &record)
{
    constexpr auto fields = R::Fields();
    if constexpr (R::Bare) {
        static_assert(fieldCount<R>() == 1);
        static_assert(
            std::is_same_v<decltype(record.*(std::get<0>(fields).member)), const QString &>,
            "a bare record is one string");
        return packElement(record.*(std::get<0>(fields).member));
    } else {
        QList<platform::OleVariant> elements;
        elements.reserve(fieldCount<R>());
        std::apply(
            [&](const auto &...f) { (elements.append(packElement(record.*(f.member))), ...); },
            fields);
        return platform::OleVariant::array(std::move(elements));
    }
}

template <class R> void unpack(const platform::OleVariant &value, R &record)
{
    constexpr auto fields = R::Fields();
    R read;
    if constexpr (R::Bare) {
        readElement(value, read.*(std::get<0>(fields).member), recordkind::Place{R::Name});
    } else {
        recordkind::checkArray(value, fieldCount<R>(), recordkind::Place{R::Name});
        int i = 0;
        std::apply(
            [&](const auto &...f) {
                ((readElement(value.at(i), read.*(f.member), recordkind::Place{R::Name, i, f.name}),
                  ++i),
                 ...);
            },
            fields);
    }
    record = std::move(read);
}

// Gives every record ToOle/FromOle from its Fields().
template <class R> struct RemoteRecord
{
    platform::OleVariant ToOle() const { return pack(static_cast<const R &>(*this)); }
    void FromOle(const platform::OleVariant &value) { unpack(value, static_cast<R &>(*this)); }

    bool operator==(const RemoteRecord &) const = default;
};

} // namespace sccansulei

// A list of SQL texts walked from the lower to the upper bound; each element a string.
// Throws RecordError for a value that is no array or an element that is no string.
TStrArr_vm StrArrFromOle(const platform::OleVariant &value);
platform::OleVariant StrArrToOle(const TStrArr_vm &texts, int lowBound = 0);

#define SC_RECORD(R, bare)                                                                         \
    static constexpr const char *Name = #R;                                                        \
    static constexpr bool Bare = bare;                                                             \
    using Self = R;                                                                                \
    bool operator==(const R &) const = default
#define SC_F(f) ::sccansulei::field(#f, &Self::f)

// smGetCmd VarIn.
struct TsmGetCmd_In : sccansulei::RemoteRecord<TsmGetCmd_In>
{
    QString ID;

    SC_RECORD(TsmGetCmd_In, true);
    static constexpr auto Fields() { return std::tuple{SC_F(ID)}; }
};

// smGetYhLb VarIn.
struct TsmGetYhLb_In : sccansulei::RemoteRecord<TsmGetYhLb_In>
{
    QString DbDir;

    SC_RECORD(TsmGetYhLb_In, true);
    static constexpr auto Fields() { return std::tuple{SC_F(DbDir)}; }
};

// smDlYz VarIn.
struct TsmDlYz_In : sccansulei::RemoteRecord<TsmDlYz_In>
{
    QString DbDir;

    SC_RECORD(TsmDlYz_In, true);
    static constexpr auto Fields() { return std::tuple{SC_F(DbDir)}; }
};

// smDlYz VarOut: the session ID (sent by the client, answered by the server) and the operator.
struct TsmDlYz_Out : sccansulei::RemoteRecord<TsmDlYz_Out>
{
    QString Id;
    QString ReStr;
    platform::OleVariant YhOle; // TUser::ToOle

    SC_RECORD(TsmDlYz_Out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(Id), SC_F(ReStr), SC_F(YhOle)}; }
};

// smGetSj1 / smGetSj2 VarIn.
struct TsmGetSj_in : sccansulei::RemoteRecord<TsmGetSj_in>
{
    QString Id;
    platform::OleVariant User; // TUser::ToOle
    std::uint8_t NeedQx = 0;
    platform::OleVariant Sql; // array of SQL texts, any bounds
    QString DbDir;

    SC_RECORD(TsmGetSj_in, false);
    static constexpr auto Fields()
    {
        return std::tuple{SC_F(Id), SC_F(User), SC_F(NeedQx), SC_F(Sql), SC_F(DbDir)};
    }
};

// smGetSj1 / smGetSj2 VarOut; JgData has the bounds of Sql, one result per statement.
struct TsmGetSj_Out : sccansulei::RemoteRecord<TsmGetSj_Out>
{
    QString ReStr;
    platform::OleVariant JgData;

    SC_RECORD(TsmGetSj_Out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(ReStr), SC_F(JgData)}; }
};

// smExCmd VarIn.
struct TsmExCmd_in : sccansulei::RemoteRecord<TsmExCmd_in>
{
    QString Id;
    platform::OleVariant User;
    std::uint8_t NeedQx = 0;
    platform::OleVariant ExeSql;
    platform::OleVariant OpenSql;
    QString DbDir;

    SC_RECORD(TsmExCmd_in, false);
    static constexpr auto Fields()
    {
        return std::tuple{SC_F(Id),     SC_F(User),    SC_F(NeedQx),
                          SC_F(ExeSql), SC_F(OpenSql), SC_F(DbDir)};
    }
};

// smExCmd VarOut.
struct TsmExCmd_Out : sccansulei::RemoteRecord<TsmExCmd_Out>
{
    QString ReStr;
    TCommandInfo Cmd;

    SC_RECORD(TsmExCmd_Out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(ReStr), SC_F(Cmd)}; }
};

// smGetNewBianHao VarIn: no session needed.
struct TsmGetNewBianHao_in : sccansulei::RemoteRecord<TsmGetNewBianHao_in>
{
    QString Id;
    QString StName;
    QString DbDir;

    SC_RECORD(TsmGetNewBianHao_in, false);
    static constexpr auto Fields() { return std::tuple{SC_F(Id), SC_F(StName), SC_F(DbDir)}; }
};

// smGetNewBianHao VarOut: the new number on success, the message otherwise.
struct TsmGetNewBianHao_Out : sccansulei::RemoteRecord<TsmGetNewBianHao_Out>
{
    QString ReStr;

    SC_RECORD(TsmGetNewBianHao_Out, true);
    static constexpr auto Fields() { return std::tuple{SC_F(ReStr)}; }
};

// smDjbcA VarIn: a new document.
struct TsmDjbcA_in : sccansulei::RemoteRecord<TsmDjbcA_in>
{
    QString ID;
    platform::OleVariant User;
    std::uint8_t NeedQx = 0;
    platform::OleVariant ExeSql;
    platform::OleVariant OpenSql;
    QString StName;
    QString DbDir;

    SC_RECORD(TsmDjbcA_in, false);
    static constexpr auto Fields()
    {
        return std::tuple{SC_F(ID),      SC_F(User),   SC_F(NeedQx), SC_F(ExeSql),
                          SC_F(OpenSql), SC_F(StName), SC_F(DbDir)};
    }
};

// smDjbcA VarOut: Lsh is the serial the server allocated.
struct TsmDjbcA_out : sccansulei::RemoteRecord<TsmDjbcA_out>
{
    QString Lsh;
    QString ReStr;
    TCommandInfo Cmd;

    SC_RECORD(TsmDjbcA_out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(Lsh), SC_F(ReStr), SC_F(Cmd)}; }
};

// smDjbcU VarIn: a changed document.
struct TsmDjbcU_in : sccansulei::RemoteRecord<TsmDjbcU_in>
{
    QString ID;
    platform::OleVariant User;
    std::uint8_t NeedQx = 0;
    platform::OleVariant ExeSql;
    platform::OleVariant OpenSql;
    QString StName;
    QString Lsh;
    QString DbDir;

    SC_RECORD(TsmDjbcU_in, false);
    static constexpr auto Fields()
    {
        return std::tuple{SC_F(ID),      SC_F(User),   SC_F(NeedQx), SC_F(ExeSql),
                          SC_F(OpenSql), SC_F(StName), SC_F(Lsh),    SC_F(DbDir)};
    }
};

// smDjbcU VarOut.
struct TsmDjbcU_out : sccansulei::RemoteRecord<TsmDjbcU_out>
{
    QString ReStr;
    TCommandInfo Cmd;

    SC_RECORD(TsmDjbcU_out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(ReStr), SC_F(Cmd)}; }
};

// smDjSh VarIn: IsSenHe True approves, False un-approves.
struct TsmDjSh_in : sccansulei::RemoteRecord<TsmDjSh_in>
{
    QString ID;
    platform::OleVariant User;
    std::uint8_t NeedQx = 0;
    QString Lsh;
    QString Tbname;
    platform::OleVariant OpenSql;
    bool IsSenHe = false;
    QString DbDir;

    SC_RECORD(TsmDjSh_in, false);
    static constexpr auto Fields()
    {
        return std::tuple{SC_F(ID),     SC_F(User),    SC_F(NeedQx),  SC_F(Lsh),
                          SC_F(Tbname), SC_F(OpenSql), SC_F(IsSenHe), SC_F(DbDir)};
    }
};

// smDjSh VarOut.
struct TsmDjSh_out : sccansulei::RemoteRecord<TsmDjSh_out>
{
    QString ReStr;
    TCommandInfo Cmd;

    SC_RECORD(TsmDjSh_out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(ReStr), SC_F(Cmd)}; }
};

// smDjZfHf VarIn: YouXiao True restores, False voids.
struct TsmDjZfHf_in : sccansulei::RemoteRecord<TsmDjZfHf_in>
{
    QString ID;
    platform::OleVariant User;
    std::uint8_t NeedQx = 0;
    QString Lsh;
    QString Tbname;
    platform::OleVariant OpenSql;
    bool YouXiao = false;
    QString DbDir;

    SC_RECORD(TsmDjZfHf_in, false);
    static constexpr auto Fields()
    {
        return std::tuple{SC_F(ID),     SC_F(User),    SC_F(NeedQx),  SC_F(Lsh),
                          SC_F(Tbname), SC_F(OpenSql), SC_F(YouXiao), SC_F(DbDir)};
    }
};

// smDjZfHf VarOut.
struct TsmDjZfHf_out : sccansulei::RemoteRecord<TsmDjZfHf_out>
{
    QString ReStr;
    TCommandInfo Cmd;

    SC_RECORD(TsmDjZfHf_out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(ReStr), SC_F(Cmd)}; }
};

// smDjSc VarIn: a document deleted.
struct TsmDjSc_in : sccansulei::RemoteRecord<TsmDjSc_in>
{
    QString ID;
    platform::OleVariant User;
    std::uint8_t NeedQx = 0;
    QString Lsh;
    QString Tbname;
    QString DbDir;

    SC_RECORD(TsmDjSc_in, false);
    static constexpr auto Fields()
    {
        return std::tuple{SC_F(ID), SC_F(User), SC_F(NeedQx), SC_F(Lsh), SC_F(Tbname), SC_F(DbDir)};
    }
};

// smDjSc VarOut.
struct TsmDjSc_out : sccansulei::RemoteRecord<TsmDjSc_out>
{
    QString ReStr;
    TCommandInfo Cmd;

    SC_RECORD(TsmDjSc_out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(ReStr), SC_F(Cmd)}; }
};

// smMbXg VarIn: a print template changed.
struct TsmMbXg_in : sccansulei::RemoteRecord<TsmMbXg_in>
{
    platform::OleVariant User;
    std::uint8_t NeedQx = 0;
    QString DbDir;
    QString MbLx;
    QString Mbm;
    platform::OleVariant Mb; // the template's contents

    SC_RECORD(TsmMbXg_in, false);
    static constexpr auto Fields()
    {
        return std::tuple{SC_F(User), SC_F(NeedQx), SC_F(DbDir), SC_F(MbLx), SC_F(Mbm), SC_F(Mb)};
    }
};

// smMbXg VarOut: a one-element array, not bare.
struct TsmMbXg_out : sccansulei::RemoteRecord<TsmMbXg_out>
{
    QString ReStr;

    SC_RECORD(TsmMbXg_out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(ReStr)}; }
};

// smMbJr VarIn: a print template added.
struct TsmMbJr_in : sccansulei::RemoteRecord<TsmMbJr_in>
{
    platform::OleVariant User;
    std::uint8_t NeedQx = 0;
    QString DbDir;
    QString MbLx;
    QString Mbm;
    platform::OleVariant Mb;

    SC_RECORD(TsmMbJr_in, false);
    static constexpr auto Fields()
    {
        return std::tuple{SC_F(User), SC_F(NeedQx), SC_F(DbDir), SC_F(MbLx), SC_F(Mbm), SC_F(Mb)};
    }
};

// smMbJr VarOut: a one-element array, not bare.
struct TsmMbJr_out : sccansulei::RemoteRecord<TsmMbJr_out>
{
    QString ReStr;

    SC_RECORD(TsmMbJr_out, false);
    static constexpr auto Fields() { return std::tuple{SC_F(ReStr)}; }
};

// smExit VarIn: a one-element array, not bare.
struct TsmExit_in : sccansulei::RemoteRecord<TsmExit_in>
{
    QString ID;

    SC_RECORD(TsmExit_in, false);
    static constexpr auto Fields() { return std::tuple{SC_F(ID)}; }
};

// smGetZtLst VarOut: the account-set list as an XML data packet.
struct TsmGetZtLst_Out : sccansulei::RemoteRecord<TsmGetZtLst_Out>
{
    QString ZtLst;

    SC_RECORD(TsmGetZtLst_Out, true);
    static constexpr auto Fields() { return std::tuple{SC_F(ZtLst)}; }
};

#undef SC_F
#undef SC_RECORD
