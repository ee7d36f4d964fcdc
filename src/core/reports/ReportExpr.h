#pragma once
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

// Expressions of report templates: what stands between square brackets in a
// text object, e.g. [主表."BillCode"], [SumRow], [SmallToBig(SUM(从表."金额"))].
//
//   literals     12   3.5   'text with ''quotes'''
//   fields       主表."BillCode"   从表.商品名称
//   names        variables and the built-ins Page, TotalPages, Line, Date, Time
//   operators    + - * /  = <> < > <= >=  and or not  ( )
//   calls        Name(arg, ...)

struct ExprNode;
using ExprPtr = std::shared_ptr<const ExprNode>;

struct ExprNode {
    enum class Kind { Literal, Field, Name, Unary, Binary, Call };
    Kind kind;
    QVariant value; // Literal
    QString source; // Field: the source name
    QString name; // Field: field; Name; Call: function; Unary/Binary: operator
    QVector<ExprPtr> args;
    int depth = 1; // levels of the tree below and including this node
};

// How deeply an expression may nest. Evaluating, checking and freeing a tree
// recurse along it, and templates are user files: a runaway nesting must be a
// template error, not a crash.
inline constexpr int kMaxExprDepth = 200;

// What an expression can see while it is evaluated or checked.
class ExprContext {
public:
    virtual ~ExprContext() = default;
    virtual QVariant field(const QString& source, const QString& field) = 0;
    virtual QVariant name(const QString& name) = 0;
    // Functions the evaluator does not know itself; `args` unevaluated so
    // that aggregates can run their argument over rows.
    virtual QVariant call(const QString& name, const QVector<ExprPtr>& args) = 0;

    // Static checks; return an error text or an empty string.
    virtual QString checkField(const QString& source, const QString& field) = 0;
    virtual QString checkName(const QString& name) = 0;
    virtual QString checkCall(const QString& name, int argCount) = 0;
};

// Parses one expression; throws LxError with the problem.
ExprPtr ParseExpression(const QString& text);
QVariant Evaluate(const ExprPtr& node, ExprContext& ctx);
// First problem found in names, fields and calls; empty when none.
QString CheckExpression(const ExprPtr& node, ExprContext& ctx);

// Built-in functions that take values (not aggregates).
bool IsBuiltinFunction(const QString& upperName, int argCount, QString* error);
QVariant CallBuiltin(const QString& upperName, const QVariantList& args);

// A variant as a number: numbers, numeric text; false for anything else.
bool ToNumber(const QVariant& v, double& out);
bool IsNumeric(const QVariant& v);
QString ValueText(const QVariant& v);
// A number under a display mask; '#' decimals at the end are optional
// ("0.##": 3.5 -> "3.5", 3 -> "3").
QString FormatNumber(const QString& mask, double value);

// A text object's content split into literal text and expressions.
struct TextSegment {
    QString literal;
    ExprPtr expr;
    QString source; // the expression as written, for messages
};
// "[[" stands for a literal "[". Throws LxError for an unclosed bracket or a
// bad expression.
QVector<TextSegment> ParseTemplateText(const QString& text);
