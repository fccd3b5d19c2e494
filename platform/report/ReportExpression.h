#pragma once

#include "platform/variant/OleVariant.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace platform::report {

// Thrown while evaluating: an unknown field, a division by zero, a type that does not fit.
class ExpressionError : public std::runtime_error
{
public:
    explicit ExpressionError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

struct ExprNode
{
    enum class Kind { Literal, Field, Name, Unary, Binary, Call };
    Kind kind = Kind::Literal;
    OleVariant literal;
    QString dataset; // Field: the dataset part of "Dataset.Field"
    QString name;    // Field, Name, Call: the name as written
    QString op;      // Unary, Binary: upper-case operator
    QList<std::shared_ptr<const ExprNode>> args;
};
using ExprPtr = std::shared_ptr<const ExprNode>;

// What an expression can reach; the report engine answers for the row being printed.
class ExpressionContext
{
public:
    virtual ~ExpressionContext() = default;
    // "Dataset.Field".
    virtual OleVariant field(const QString &dataset, const QString &field) = 0;
    // A bare name: a variable (Page, TotalPages, Line, Date) or a field of the current row.
    virtual OleVariant name(const QString &name) = 0;
    // A function that is neither IIF nor an aggregate.
    virtual OleVariant call(const QString &name, const QList<OleVariant> &args) = 0;
    // SUM, COUNT, AVG, MIN, MAX of `argument` over the rows of `band` (empty: the band in use).
    virtual OleVariant aggregate(const QString &function, const ExprNode *argument,
                                 const QString &band) = 0;
};

namespace expression {

// Parses one expression; nullptr with a message on a syntax error.
ExprPtr parse(const QString &text, QString *error);
// Throws ExpressionError.
OleVariant evaluate(const ExprNode &node, ExpressionContext &context);
bool isAggregate(const QString &upperName);
// Calls `visit` for every node of the tree, the root first.
void walk(const ExprNode &node, const std::function<void(const ExprNode &)> &visit);

// Truth of a condition: Bool, a non-zero number, "True"; Null and Empty are false.
bool truth(const OleVariant &value);
// Text of a value as printed without a format.
QString displayText(const OleVariant &value);
// Text of a value under a display format ("number:#,##0.00", "date:yyyy-MM-dd"); a value
// that the format does not fit is printed without it.
QString formatValue(const OleVariant &value, const QString &format);

} // namespace expression

// Literal text with bracketed expressions: "合计：[SUM(从表.金额)] 元".
class TextTemplate final
{
public:
    struct Part
    {
        QString literal;
        ExprPtr expression; // set for a bracketed part
        QString source;     // the text inside the brackets
        bool bracketed = false;
    };

    static TextTemplate parse(const QString &text);

    const QList<Part> &parts() const { return m_parts; }
    bool hasExpressions() const;
    // The first syntax error, empty when every part parsed.
    const QString &error() const { return m_error; }

private:
    QList<Part> m_parts;
    QString m_error;
};

} // namespace platform::report
