/*
 * Parses report expressions into shared, immutable trees, evaluates them or checks them against an
 * ExprContext, and splits template text into literal pieces and bracketed expressions. A
 * recursive-descent Parser keeps one token of lookahead and climbs in precedence: or, and, not,
 * comparison, then + - &, then * /, then the unary sign, then primaries. Depth is capped twice
 * against kMaxExprDepth: Nest counts how deep the parser recurses, and make() counts how deep the
 * built tree is. Evaluate walks a tree, sending fields, names and non-builtin calls to the context
 * and builtin calls to CallBuiltin; CheckExpression walks the same tree and returns the first
 * problem it finds. Syntax errors throw LxError.
 */
#include "ReportExpr.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "money/Money.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

// One lexical token. pos is the offset where it starts after skipped blanks; number is set only
// for Number tokens.
struct Token {
    enum Type { End, Number, String, Ident, QuotedIdent, Op } type = End;
    QString text;
    double number = 0;
    int pos = 0;
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentPart(QChar c)
{
    // '#' may appear inside a name but not at its start, so "A#1" is one identifier, while a
    // leading digit starts a number.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#');
}

class Parser {
public:
    // Reads the first token at once, so m_tok always holds the token not yet consumed.
    explicit Parser(const QString& text) : m_text(text) { advance(); }

    // Blank text fails before any parsing. Any token left after the top-level parseOr, such as the
    // ")" in "1)", is reported as surplus.
    ExprPtr parseAll()
    {
        if (m_tok.type == Token::End)
            fail(QStringLiteral("表达式为空"));
        ExprPtr e = parseOr();
        if (m_tok.type != Token::End)
            fail(QStringLiteral("多余的内容“%1”").arg(m_tok.text));
        return e;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        // A runaway expression would make a message as long as itself.
        const QString shown = m_text.size() > 60 ? m_text.left(60) + QStringLiteral("…") : m_text;
        throw LxError(QStringLiteral("表达式“%1”有误：%2").arg(shown, what));
    }

    // Counts one level of nesting for as long as it lives.
    class Nest {
    public:
        // Only parseOr, a not and a unary sign open a level. This covers every way the grammar
        // recurses, because parentheses and call arguments go back through parseOr.
        explicit Nest(Parser& p) : m_p(p)
        {
            if (++m_p.m_nesting > kMaxExprDepth)
                m_p.tooDeep();
        }
        ~Nest() { --m_p.m_nesting; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        Parser& m_p;
    };
    [[noreturn]] void tooDeep() const { fail(QStringLiteral("嵌套超过 %1 层").arg(kMaxExprDepth)); }

    // Skips blanks, then classifies by the first character: number, quoted text or name,
    // identifier, two-character operator, one-character operator; anything else fails. At the end
    // of the text it leaves an End token.
    void advance()
    {
        const QString& s = m_text;
        while (m_pos < s.size() && s[m_pos].isSpace())
            ++m_pos;
        m_tok = Token();
        m_tok.pos = m_pos;
        if (m_pos >= s.size())
            return;
        const QChar c = s[m_pos];
        // A leading dot starts a number only when a digit follows, so ".5" is 0.5 while the dot in
        // "A.B" stays the field separator.
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < s.size() && s[m_pos + 1].isDigit())) {
            int end = m_pos;
            while (end < s.size() && (s[end].isDigit() || s[end] == QLatin1Char('.')))
                ++end;
            m_tok.type = Token::Number;
            m_tok.text = s.mid(m_pos, end - m_pos);
            bool ok = false;
            m_tok.number = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("数字“%1”写法不对").arg(m_tok.text));
            m_pos = end;
            return;
        }
        // Single quotes make a text literal, double quotes a name that may hold blanks or clash
        // with a keyword; 'It''s' reads as It's.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Doubled quote characters stand for one quote inside.
            QString out;
            int i = m_pos + 1;
            for (;;) {
                if (i >= s.size())
                    fail(c == QLatin1Char('\'') ? QStringLiteral("文字缺少结束的单引号")
                                                : QStringLiteral("名称缺少结束的双引号"));
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        out += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                out += s[i++];
            }
            m_tok.type = c == QLatin1Char('\'') ? Token::String : Token::QuotedIdent;
            m_tok.text = out;
            // i is the closing quote's index, so reading resumes just after it.
            m_pos = i + 1;
            return;
        }
        if (isIdentStart(c)) {
            int end = m_pos + 1;
            while (end < s.size() && isIdentPart(s[end]))
                ++end;
            m_tok.type = Token::Ident;
            m_tok.text = s.mid(m_pos, end - m_pos);
            m_pos = end;
            return;
        }
        // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
        static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        for (const QString& op : twoChar) {
            if (s.mid(m_pos, 2) == op) {
                m_tok.type = Token::Op;
                m_tok.text = op;
                m_pos += 2;
                return;
            }
        }
        // A dot reaches this point only when no digit follows it, that is, as the separator
        // between source and field.
        if (QStringLiteral("+-*/()=<>,.&").contains(c)) {
            m_tok.type = Token::Op;
            m_tok.text = c;
            ++m_pos;
            return;
        }
        fail(QStringLiteral("不认识的字符“%1”").arg(c));
    }

    // Only Op tokens match, so a text literal '(' never acts as a parenthesis.
    bool isOp(const char* op) const { return m_tok.type == Token::Op && m_tok.text == QLatin1String(op); }
    // Keywords are plain identifiers compared without case, so "AND" and "and" both join. A name
    // spelt like a keyword can still be used in double quotes, because that makes a QuotedIdent.
    bool isKeyword(const char* kw) const
    {
        return m_tok.type == Token::Ident && m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    void expectOp(const char* op)
    {
        if (!isOp(op))
            fail(QStringLiteral("此处应为“%1”").arg(QLatin1String(op)));
        advance();
    }

    // Long operator chains ("1+1+1+…") deepen the tree without nesting the
    // parser, so the tree's own depth is limited here.
    ExprPtr make(ExprNode n) const
    {
        // Each node is one deeper than its deepest argument. "1+1+1+…" is built in a loop by
        // parseAdd, yet each operator adds a level here.
        for (const ExprPtr& a : n.args)
            n.depth = std::max(n.depth, a->depth + 1);
        if (n.depth > kMaxExprDepth)
            tooDeep();
        return std::make_shared<const ExprNode>(std::move(n));
    }
    ExprPtr binary(const QString& op, ExprPtr a, ExprPtr b) const
    {
        ExprNode n{ExprNode::Kind::Binary, {}, {}, op, {std::move(a), std::move(b)}};
        return make(std::move(n));
    }

    // The loop groups left, so "a or b or c" is (a or b) or c.
    ExprPtr parseOr()
    {
        const Nest nest(*this);
        ExprPtr a = parseAnd();
        while (isKeyword("or")) {
            advance();
            a = binary(QStringLiteral("or"), a, parseAnd());
        }
        return a;
    }
    ExprPtr parseAnd()
    {
        ExprPtr a = parseNot();
        while (isKeyword("and")) {
            advance();
            a = binary(QStringLiteral("and"), a, parseNot());
        }
        return a;
    }
    // not binds more loosely than a comparison, so "not A = B" means not (A = B). It recurses for
    // "not not X".
    ExprPtr parseNot()
    {
        if (isKeyword("not")) {
            const Nest nest(*this);
            advance();
            ExprNode n{ExprNode::Kind::Unary, {}, {}, QStringLiteral("not"), {parseNot()}};
            return make(std::move(n));
        }
        return parseCompare();
    }
    // Comparisons do not chain. After one operator this returns, so in "1 < 2 < 3" the second "<"
    // is left over and fails in parseAll or in expectOp.
    ExprPtr parseCompare()
    {
        ExprPtr a = parseAdd();
        // Order does not matter here, since advance already made "<=" one token and isOp compares
        // the whole text.
        static const char* ops[] = {"=", "<>", "<", ">", "<=", ">="};
        for (const char* op : ops) {
            if (isOp(op)) {
                advance();
                return binary(QLatin1String(op), a, parseAdd());
            }
        }
        return a;
    }
    ExprPtr parseAdd()
    {
        ExprPtr a = parseMul();
        // & joins texts at the same level as + and -, so "A & B + C" is (A & B) + C.
        while (isOp("+") || isOp("-") || isOp("&")) {
            const QString op = m_tok.text;
            advance();
            a = binary(op, a, parseMul());
        }
        return a;
    }
    ExprPtr parseMul()
    {
        ExprPtr a = parseUnary();
        while (isOp("*") || isOp("/")) {
            const QString op = m_tok.text;
            advance();
            a = binary(op, a, parseUnary());
        }
        return a;
    }
    ExprPtr parseUnary()
    {
        // A plus is dropped and a minus makes a Unary "-" node. Both recurse, so "--2" negates
        // twice.
        if (isOp("-") || isOp("+")) {
            const Nest nest(*this);
            const bool minus = isOp("-");
            advance();
            if (!minus)
                return parseUnary();
            ExprNode n{ExprNode::Kind::Unary, {}, {}, QStringLiteral("-"), {parseUnary()}};
            return make(std::move(n));
        }
        return parsePrimary();
    }
    ExprPtr parsePrimary()
    {
        // Copied because advance overwrites m_tok before the token's text and value are used.
        const Token t = m_tok;
        switch (t.type) {
        case Token::Number:
            advance();
            return make(ExprNode{ExprNode::Kind::Literal, QVariant(t.number), {}, {}, {}});
        case Token::String:
            advance();
            return make(ExprNode{ExprNode::Kind::Literal, QVariant(t.text), {}, {}, {}});
        case Token::Op:
            // Parentheses leave no node of their own, so "(1)" and "1" give the same tree.
            if (t.text == QLatin1String("(")) {
                advance();
                ExprPtr e = parseOr();
                expectOp(")");
                return e;
            }
            // fail never returns, so control does not fall into the identifier case.
            fail(QStringLiteral("此处不应出现“%1”").arg(t.text));
        case Token::Ident:
        case Token::QuotedIdent: {
            advance();
            // Only a bare identifier followed by "(" is a call, never a quoted name. An empty
            // argument list, as in "F()", is allowed.
            if (t.type == Token::Ident && isOp("(")) {
                advance();
                QVector<ExprPtr> args;
                if (!isOp(")")) {
                    args << parseOr();
                    while (isOp(",")) {
                        advance();
                        args << parseOr();
                    }
                }
                expectOp(")");
                return make(ExprNode{ExprNode::Kind::Call, {}, {}, t.text, args});
            }
            // "Source.Field": the left part goes in the node's source and the field in its name.
            // Either part may be quoted.
            if (isOp(".")) {
                advance();
                if (m_tok.type != Token::Ident && m_tok.type != Token::QuotedIdent)
                    fail(QStringLiteral("“%1.”后面缺少字段名").arg(t.text));
                const QString field = m_tok.text;
                advance();
                return make(ExprNode{ExprNode::Kind::Field, {}, t.text, field, {}});
            }
            // Any other identifier is a bare name that the context resolves when evaluated.
            return make(ExprNode{ExprNode::Kind::Name, {}, {}, t.text, {}});
        }
        case Token::End:
            break;
        }
        // Reached on End, e.g. "1+" with its right operand missing.
        fail(QStringLiteral("表达式不完整"));
    }

    QString m_text;
    int m_pos = 0;
    int m_nesting = 0;
    Token m_tok;
};

// Compares as numbers when both sides convert, numeric texts included, so '9' < '10' holds.
// Otherwise the texts compare case-sensitively by QString::compare, so 'abc' < 'b'.
int compareValues(const QVariant& a, const QVariant& b)
{
    double x = 0, y = 0;
    if (ToNumber(a, x) && ToNumber(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return QString::compare(ValueText(a), ValueText(b));
}

// Numbers are true when non-zero, so the text '0' is false. A bool keeps its value. Anything else
// is true unless its text is empty or "false" in any case, so null is false.
bool truthy(const QVariant& v)
{
    double d = 0;
    if (ToNumber(v, d))
        return d != 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = ValueText(v);
    return !s.isEmpty() && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// The order matters: mm becomes MM before nn becomes mm, or the new minute codes would turn into
// months. "yyyy-mm-dd hh:nn" becomes "yyyy-MM-dd HH:mm".
QString pictureDateMask(const QString& mask)
{
    // Date masks in the picture notation report authors write: mm month, nn minutes.
    QString m = mask;
    m.replace(QLatin1String("mm"), QLatin1String("MM"));
    m.replace(QLatin1String("nn"), QLatin1String("mm"));
    m.replace(QLatin1String("hh"), QLatin1String("HH"));
    return m;
}

} // namespace

QString FormatNumber(const QString& mask, double value)
{
    QString out = FormatFloat(mask, value);
    // Trailing '#' decimals are optional digits: 3.50 under "0.##" is 3.5.
    const int dot = mask.indexOf(QLatin1Char('.'));
    // Masks without a decimal point, and outputs without one, are returned as FormatFloat made
    // them.
    if (dot < 0 || !out.contains(QLatin1Char('.')))
        return out;
    int optional = 0;
    // Only the run of '#' at the end of the mask counts. Under "0.0#" one zero may go, while the
    // first decimal stays; under "0.##" an output "3.00" loses both zeros and then its dot, giving
    // "3".
    for (int i = mask.size() - 1; i > dot && mask[i] == QLatin1Char('#'); --i)
        ++optional;
    while (optional-- > 0 && out.endsWith(QLatin1Char('0')))
        out.chop(1);
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

// Throws LxError on bad syntax; a returned tree is never null.
ExprPtr ParseExpression(const QString& text)
{
    Parser p(text);
    return p.parseAll();
}

// Only numeric types and strings that parse in full after trimming count. A blank text is not
// taken as 0, and bools and dates are not numbers here.
bool ToNumber(const QVariant& v, double& out)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return false;
        out = s.toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

// A null value is never numeric, whatever its type.
bool IsNumeric(const QVariant& v)
{
    return !v.isNull() && IsNumberType(v);
}

// Invalid and null values give empty text. Floating point goes through NumberText, dates and
// date-times take ISO form, and everything else uses QVariant::toString.
QString ValueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

// n is expected upper-cased, as both callers pass it. False means either an unknown name or a
// wrong count; only the latter sets *error, which is how CheckExpression tells them apart.
bool IsBuiltinFunction(const QString& n, int argc, QString* error)
{
    struct Fn {
        const char* name;
        int minArgs, maxArgs;
    };
    static const Fn fns[] = {
        {"FORMATFLOAT", 2, 2},
        {"FORMATDATETIME", 2, 2},
        {"IIF", 3, 3},
        {"TRIM", 1, 1},
        {"COPY", 2, 3},
        {"LENGTH", 1, 1},
        {"UPPERCASE", 1, 1},
        {"LOWERCASE", 1, 1},
        {"ROUND", 1, 2},
        {"ABS", 1, 1},
    };
    for (const Fn& f : fns) {
        if (n == QLatin1String(f.name)) {
            if (argc < f.minArgs || argc > f.maxArgs) {
                if (error)
                    *error = QStringLiteral("函数 %1 的参数个数不对").arg(n);
                return false;
            }
            return true;
        }
    }
    return false;
}

// Relies on the name and argument count having passed IsBuiltinFunction, which keeps every index
// into a within range.
QVariant CallBuiltin(const QString& n, const QVariantList& a)
{
    double x = 0;
    if (n == QLatin1String("FORMATFLOAT")) {
        // A value that is not a number prints as empty text rather than failing.
        if (!ToNumber(a[1], x))
            return QString();
        return FormatNumber(ValueText(a[0]), x);
    }
    if (n == QLatin1String("FORMATDATETIME")) {
        // Tries a date-time value first, then the text in "yyyy-MM-dd HH:mm:ss" form, then its
        // first ten characters as a date at midnight. A date that cannot be read gives empty text.
        QDateTime dt = a[1].toDateTime();
        if (!dt.isValid()) {
            const QString s = ValueText(a[1]);
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        }
        return dt.isValid() ? dt.toString(pictureDateMask(ValueText(a[0]))) : QString();
    }
    if (n == QLatin1String("IIF"))
        return truthy(a[0]) ? a[1] : a[2];
    if (n == QLatin1String("TRIM"))
        return ValueText(a[0]).trimmed();
    if (n == QLatin1String("COPY")) {
        // The start is 1-based and defaults to 1; a start below 1 counts as 1. A missing or
        // negative length means to the end, so COPY('ABCDEF', 2, 3) gives 'BCD'.
        double start = 1, len = -1;
        ToNumber(a[1], start);
        if (a.size() > 2)
            ToNumber(a[2], len);
        return ValueText(a[0]).mid(qMax(0, int(start) - 1), len < 0 ? -1 : int(len));
    }
    if (n == QLatin1String("LENGTH"))
        return double(ValueText(a[0]).size());
    if (n == QLatin1String("UPPERCASE"))
        return ValueText(a[0]).toUpper();
    if (n == QLatin1String("LOWERCASE"))
        return ValueText(a[0]).toLower();
    // A value that is not a number gives null. The digit count defaults to 0.
    if (n == QLatin1String("ROUND")) {
        if (!ToNumber(a[0], x))
            return QVariant();
        double d = 0;
        if (a.size() > 1)
            ToNumber(a[1], d);
        try {
            return Money::fromDouble(x).rounded(int(d)).toDouble();
        } catch (const MoneyRangeError&) {
            // Beyond the range of amounts: rounded in floating point.
            const double p = std::pow(10.0, std::clamp(int(d), 0, 4));
            // Here the digits are clamped to 0..4, so ROUND(x, 7) keeps four decimals.
            return std::round(x * p) / p;
        }
    }
    if (n == QLatin1String("ABS"))
        return ToNumber(a[0], x) ? QVariant(std::fabs(x)) : QVariant();
    return QVariant();
}

QVariant Evaluate(const ExprPtr& node, ExprContext& ctx)
{
    switch (node->kind) {
    case ExprNode::Kind::Literal:
        return node->value;
    case ExprNode::Kind::Field:
        return ctx.field(node->source, node->name);
    case ExprNode::Kind::Name:
        return ctx.name(node->name);
    case ExprNode::Kind::Unary: {
        const QVariant v = Evaluate(node->args[0], ctx);
        if (node->name == QLatin1String("not"))
            return !truthy(v);
        double d = 0;
        return ToNumber(v, d) ? QVariant(-d) : QVariant();
    }
    case ExprNode::Kind::Binary: {
        const QString& op = node->name;
        if (op == QLatin1String("and"))
            return truthy(Evaluate(node->args[0], ctx)) && truthy(Evaluate(node->args[1], ctx));
        if (op == QLatin1String("or"))
            return truthy(Evaluate(node->args[0], ctx)) || truthy(Evaluate(node->args[1], ctx));
        // Every other operator evaluates both sides, left first.
        const QVariant a = Evaluate(node->args[0], ctx);
        const QVariant b = Evaluate(node->args[1], ctx);
        if (op == QLatin1String("&"))
            return ValueText(a) + ValueText(b);
        if (op == QLatin1String("="))
            return compareValues(a, b) == 0;
        if (op == QLatin1String("<>"))
            return compareValues(a, b) != 0;
        if (op == QLatin1String("<"))
            return compareValues(a, b) < 0;
        if (op == QLatin1String(">"))
            return compareValues(a, b) > 0;
        if (op == QLatin1String("<="))
            return compareValues(a, b) <= 0;
        if (op == QLatin1String(">="))
            return compareValues(a, b) >= 0;
        // Arithmetic on numbers; + joins texts when either side is text.
        const bool an = IsNumeric(a) || a.isNull() || !a.isValid();
        const bool bn = IsNumeric(b) || b.isNull() || !b.isValid();
        if (op == QLatin1String("+") && (!an || !bn))
            return ValueText(a) + ValueText(b);
        double x = 0, y = 0;
        // For -, * and /, a text that is not a number counts as 0, because ToNumber leaves x or y
        // unchanged.
        ToNumber(a, x);
        ToNumber(b, y);
        if (op == QLatin1String("+") || op == QLatin1String("-")) {
            // Amounts add up exactly; beyond their range a report computes
            // in floating point, as it does for * and /.
            const bool plus = op == QLatin1String("+");
            try {
                return (
                    plus ? Money::fromDouble(x) + Money::fromDouble(y) : Money::fromDouble(x) - Money::fromDouble(y))
                    .toDouble();
            } catch (const MoneyRangeError&) {
                return plus ? x + y : x - y;
            }
        }
        if (op == QLatin1String("*"))
            return x * y;
        // Division by zero yields null rather than infinity.
        if (op == QLatin1String("/"))
            return y == 0 ? QVariant() : QVariant(x / y);
        // The parser makes no other binary operator.
        return QVariant();
    }
    case ExprNode::Kind::Call: {
        // Upper-casing makes calls case-insensitive. A builtin name with the wrong argument count
        // is not taken as builtin; it goes to ctx.call with its argument trees unevaluated.
        const QString upper = node->name.toUpper();
        if (IsBuiltinFunction(upper, int(node->args.size()), nullptr)) {
            QVariantList args;
            for (const ExprPtr& a : node->args)
                args << Evaluate(a, ctx);
            return CallBuiltin(upper, args);
        }
        return ctx.call(upper, node->args);
    }
    }
    return QVariant();
}

// Returns the first error text, or empty when the tree is sound. A node is checked before its
// arguments, left to right.
QString CheckExpression(const ExprPtr& node, ExprContext& ctx)
{
    switch (node->kind) {
    case ExprNode::Kind::Literal:
        return QString();
    case ExprNode::Kind::Field:
        return ctx.checkField(node->source, node->name);
    case ExprNode::Kind::Name:
        return ctx.checkName(node->name);
    case ExprNode::Kind::Call: {
        const QString upper = node->name.toUpper();
        QString err;
        // A builtin with the wrong count is reported without asking the context. Unknown names go
        // to checkCall.
        if (!IsBuiltinFunction(upper, int(node->args.size()), &err)) {
            if (!err.isEmpty())
                return err;
            err = ctx.checkCall(upper, int(node->args.size()));
            if (!err.isEmpty())
                return err;
        }
        break;
    }
    default:
        break;
    }
    for (const ExprPtr& a : node->args) {
        const QString err = CheckExpression(a, ctx);
        if (!err.isEmpty())
            return err;
    }
    return QString();
}

// Splits e.g. "Total: [A.Sum] yuan" into "Total: ", the expression A.Sum, and " yuan". "[[" stands
// for one literal '['; a lone ']' is plain text. An empty "[]" fails as an empty expression.
QVector<TextSegment> ParseTemplateText(const QString& text)
{
    QVector<TextSegment> out;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('[')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
                literal += c;
                i += 2;
                continue;
            }
            // Find the closing bracket outside quoted text.
            int j = i + 1;
            QChar quote;
            while (j < text.size()) {
                const QChar d = text[j];
                // A ']' inside quotes does not close the expression, so "[IIF(X, ']', '')]" is one
                // piece. A doubled quote toggles off and on again, which keeps 'It''s' inside.
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                    quote = d;
                } else if (d == QLatin1Char(']')) {
                    break;
                }
                ++j;
            }
            if (j >= text.size())
                throw LxError(QStringLiteral("“%1”中的“[”没有对应的“]”").arg(text));
            if (!literal.isEmpty()) {
                // Literal pieces carry no expression. Expression pieces keep their source text,
                // and a parse error inside the brackets propagates from ParseExpression.
                out.push_back({literal, nullptr, QString()});
                literal.clear();
            }
            const QString src = text.mid(i + 1, j - i - 1);
            out.push_back({QString(), ParseExpression(src), src});
            i = j + 1;
            continue;
        }
        literal += c;
        ++i;
    }
    if (!literal.isEmpty())
        out.push_back({literal, nullptr, QString()});
    return out;
}
