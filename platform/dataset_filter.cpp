/*
 * Turns a filter text such as "price > 5 and name is not null" into a tree of nodes and tests rows
 * against it. Parsing cuts the whole text into tokens first, then a recursive descent parser
 * builds the tree, one method for each level of precedence. bind() must run next, since it gives
 * field nodes the column they read, and matches() then walks the tree for one row. Malformed text
 * and unknown fields throw DataSetError with the source text in the message, while testing a row
 * treats missing values as null.
 */
#include "platform/dataset_filter.h"

#include "platform/dataset_values.h"

#include <vector>

namespace tavk {

// One step of the condition. Each node owns its operands; Not, IsNull and In use only left, while
// op matters only for Compare. A Literal whose variant is invalid is the word null.
struct FilterExpression::Node {
    enum Kind { Literal, FieldRef, And, Or, Not, Compare, IsNull, In } kind = Literal;
    enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
    QVariant literal;
    QString field;
    // Position in the row's values, set by bindNode(). While it is -1 the field reads as null.
    int column = -1;
    bool negate = false;  // "is not null"
    std::unique_ptr<Node> left, right;
    QVariantList list;  // In: the values of the list
};

namespace {

using Node = FilterExpression::Node;

// A piece of the filter text. For Name, text is without brackets, and for Text it is without
// quotes, so only type tells 'abc' from the field abc.
struct FilterToken {
    enum Type { End, Name, Number, Text, LParen, RParen, Comma, Op } type = End;
    QString text;
    // Zero-based start in the source; a bracketed name stores -1 - start instead, which position()
    // turns back.
    int pos = 0;
};

// Takes a zero-based position and shows it counted from one. The last two texts go in through a
// single arg() call, so a "%1" typed in the filter itself is not taken for a placeholder.
QString errorAt(const QString &source, int pos, const QString &what)
{
    return QStringLiteral("过滤条件有误（第 %1 个字符）：%2\n%3").arg(pos + 1).arg(what, source);
}

// Splits the text from left to right; every branch either moves i forward or throws, so the loop
// ends. The result always closes with an End token, which lets the parser peek without checking
// bounds.
std::vector<FilterToken> tokenize(const QString &s)
{
    std::vector<FilterToken> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        FilterToken t;
        t.pos = i;
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
            t.type = c == QLatin1Char('(')   ? FilterToken::LParen
                     : c == QLatin1Char(')') ? FilterToken::RParen
                                             : FilterToken::Comma;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('\'')) {
            // '' inside a text stands for one quote.
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) {
                        t.text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                t.text += s[i++];
            }
            // The error points at the opening quote, because the scan has already run to the end
            // of the text.
            if (!closed)
                throw DataSetError(errorAt(s, t.pos, QStringLiteral("引号没有结束")));
            t.type = FilterToken::Text;
        } else if (c == QLatin1Char('[')) {
            int end = s.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                throw DataSetError(errorAt(s, t.pos, QStringLiteral("方括号没有结束")));
            t.type = FilterToken::Name;
            t.text = s.mid(i + 1, end - i - 1).trimmed();
            if (t.text.isEmpty())
                throw DataSetError(errorAt(s, t.pos, QStringLiteral("字段名为空")));
            // Start 0 becomes -1 and start 5 becomes -6, so the sign marks the brackets and the
            // position is still recoverable. This lets a field called "and" be written as [and].
            t.pos = -1 - t.pos;  // a bracketed name is never a keyword
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            bool dot = false;
            while (j < n && (s[j].isDigit() || (s[j] == QLatin1Char('.') && !dot))) {
                if (s[j] == QLatin1Char('.'))
                    dot = true;
                ++j;
            }
            // Refuses "12abc" here, which would otherwise become a number followed by a name. The
            // position given is that of the first letter.
            if (j < n && (s[j].isLetter() || s[j] == QLatin1Char('_')))
                throw DataSetError(errorAt(s, j, QStringLiteral("数字后面不能紧跟文字")));
            t.type = FilterToken::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_') || c.isSurrogate()) {
            int j = i;
            // Surrogates are accepted because a character outside the basic plane arrives as two
            // QChars, neither of which counts as a letter by itself.
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j].isSurrogate()))
                ++j;
            t.type = FilterToken::Name;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            // Two-character operators stand before their first characters. With "<" first, "<="
            // would be cut into "<" and "=".
            static const char *const ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "-"};
            bool found = false;
            for (const char *op : ops) {
                const QLatin1String o(op);
                if (QStringView(s).mid(i).startsWith(o)) {
                    t.type = FilterToken::Op;
                    t.text = o;
                    i += o.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                throw DataSetError(errorAt(s, i, QStringLiteral("无法识别的字符“%1”").arg(c)));
        }
        out.push_back(t);
    }
    // Its position is one past the last character, so "a =" without a right side is reported at
    // character 4.
    FilterToken end;
    end.type = FilterToken::End;
    end.pos = n;
    out.push_back(end);
    return out;
}

// Reads the tokens with "or" binding loosest, then "and", then "not", then comparisons. Each
// method consumes exactly the tokens of its own part and leaves the next one for its caller.
class Parser {
public:
    Parser(const QString &source) : m_source(source), m_tokens(tokenize(source)) {}

    std::unique_ptr<Node> parseAll()
    {
        auto root = parseOr();
        // A complete condition may be followed by leftovers, as in "a = 1 2" or "a = 1 = 2", which
        // no inner method rejects.
        if (peek().type != FilterToken::End)
            fail(peek(), QStringLiteral("多余的“%1”").arg(peek().text));
        return root;
    }

private:
    // The token list never changes after construction, so a reference from here stays valid across
    // later take() calls.
    const FilterToken &peek() const { return m_tokens[m_pos]; }
    FilterToken take() { return m_tokens[m_pos++]; }
    int position(const FilterToken &t) const { return t.pos < 0 ? -1 - t.pos : t.pos; }
    [[noreturn]] void fail(const FilterToken &t, const QString &what) const
    {
        throw DataSetError(errorAt(m_source, position(t), what));
    }
    bool isKeyword(const FilterToken &t, const char *word) const
    {
        // The sign of pos keeps bracketed names out. Keywords are matched in any case.
        return t.type == FilterToken::Name && t.pos >= 0 && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    static std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (isKeyword(peek(), "or")) {
            take();
            // Grouping is to the left: "a or b or c" becomes (a or b) or c. As parseAnd() reads
            // each side, "a or b and c" is a or (b and c).
            left = binary(Node::Or, std::move(left), parseAnd());
        }
        return left;
    }
    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (isKeyword(peek(), "and")) {
            take();
            left = binary(Node::And, std::move(left), parseNot());
        }
        return left;
    }
    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword(peek(), "not")) {
            take();
            // Calls itself so that "not not a" works, and takes in a whole comparison: "not a = 1"
            // means not (a = 1).
            return binary(Node::Not, parseNot(), nullptr);
        }
        return parseComparison();
    }
    std::unique_ptr<Node> parseComparison()
    {
        auto left = parseOperand();
        const FilterToken &t = peek();
        if (isKeyword(t, "is")) {
            take();
            bool negate = false;
            if (isKeyword(peek(), "not")) {
                take();
                negate = true;
            }
            if (!isKeyword(peek(), "null"))
                fail(peek(), QStringLiteral("“is”后面应为 null"));
            take();
            auto n = binary(Node::IsNull, std::move(left), nullptr);
            n->negate = negate;
            return n;
        }
        if (isKeyword(t, "in"))
            return parseIn(std::move(left));
        // A minus sign is only read in front of a number, so after an operand it ends the
        // comparison. In "a - 1" the rest is then refused by parseAll().
        if (t.type != FilterToken::Op || t.text == QLatin1String("-"))
            return left;  // a bare value counts as true when not zero
        const QString op = take().text;
        auto right = parseOperand();
        const bool leftNull = left->kind == Node::Literal && !left->literal.isValid();
        const bool rightNull = right->kind == Node::Literal && !right->literal.isValid();
        if (leftNull || rightNull) {
            // "x = null" and "x <> null" read as null tests.
            if (op != QLatin1String("=") && op != QLatin1String("<>") && op != QLatin1String("!="))
                fail(t, QStringLiteral("null 只能用 = 或 <> 比较"));
            // Keeps the side that is not null, so "null <> a" becomes the test "a is not null".
            auto n = binary(Node::IsNull, leftNull ? std::move(right) : std::move(left), nullptr);
            n->negate = op != QLatin1String("=");
            return n;
        }
        auto n = binary(Node::Compare, std::move(left), std::move(right));
        if (op == QLatin1String("="))
            n->op = Node::Eq;
        else if (op == QLatin1String("<>") || op == QLatin1String("!="))
            n->op = Node::Ne;
        else if (op == QLatin1String("<"))
            n->op = Node::Lt;
        else if (op == QLatin1String(">"))
            n->op = Node::Gt;
        else if (op == QLatin1String("<="))
            n->op = Node::Le;
        else
            n->op = Node::Ge;
        return n;
    }
    // "x in (1, 2, 'a')": a list of values, however long, tested without
    // one nested comparison per value.
    std::unique_ptr<Node> parseIn(std::unique_ptr<Node> left)
    {
        take();
        if (peek().type != FilterToken::LParen)
            fail(peek(), QStringLiteral("“in”后面应为括号中的值"));
        take();
        auto n = binary(Node::In, std::move(left), nullptr);
        while (true) {
            const FilterToken &at = peek();
            auto value = parseOperand();
            // Field names and null are refused, and an empty "()" already fails in parseOperand().
            // The list therefore holds plain values that need no binding.
            if (value->kind != Node::Literal || !value->literal.isValid())
                fail(at, QStringLiteral("“in”的括号中只能是值"));
            n->list << value->literal;
            if (peek().type == FilterToken::Comma) {
                take();
                continue;
            }
            if (peek().type != FilterToken::RParen)
                fail(peek(), QStringLiteral("缺少右括号"));
            take();
            return n;
        }
    }
    std::unique_ptr<Node> parseOperand()
    {
        // Copied and consumed before it is checked; an End token taken here throws at once, so the
        // parser cannot run past the list.
        const FilterToken t = take();
        auto n = std::make_unique<Node>();
        switch (t.type) {
        case FilterToken::LParen: {
            auto inner = parseOr();
            if (peek().type != FilterToken::RParen)
                fail(peek(), QStringLiteral("缺少右括号"));
            take();
            // Parentheses leave no node of their own, since the shape of the tree already carries
            // the grouping.
            return inner;
        }
        case FilterToken::Number:
            n->kind = Node::Literal;
            n->literal = Money::fromString(t.text).toVariant();
            return n;
        case FilterToken::Op:
            if (t.text == QLatin1String("-") && peek().type == FilterToken::Number) {
                n->kind = Node::Literal;
                // The sign is folded into the literal, so "-5" is one value and also works inside
                // an "in" list.
                n->literal = (-Money::fromString(take().text)).toVariant();
                return n;
            }
            fail(t, QStringLiteral("此处应为字段名或值，而不是“%1”").arg(t.text));
        case FilterToken::Text:
            n->kind = Node::Literal;
            n->literal = t.text;
            return n;
        case FilterToken::Name:
            if (isKeyword(t, "null")) {
                n->kind = Node::Literal;
                return n;
            }
            if (isKeyword(t, "true") || isKeyword(t, "false")) {
                n->kind = Node::Literal;
                // The words become the numbers 1 and 0, so "flag = true" compares flag with 1.
                n->literal = Money(isKeyword(t, "true") ? 1 : 0).toVariant();
                return n;
            }
            if (isKeyword(t, "and") || isKeyword(t, "or") || isKeyword(t, "not") || isKeyword(t, "is"))
                fail(t, QStringLiteral("此处应为字段名或值，而不是“%1”").arg(t.text));
            n->kind = Node::FieldRef;
            n->field = t.text;
            return n;
        case FilterToken::RParen:
            fail(t, QStringLiteral("多余的右括号"));
        case FilterToken::Comma:
            fail(t, QStringLiteral("此处不应有逗号"));
        case FilterToken::End:
            fail(t, QStringLiteral("条件不完整"));
        }
        // fail() does not return, so the cases above do not fall through, and this call covers a
        // type none of them handles.
        fail(t, QStringLiteral("无法识别"));
    }

    QString m_source;
    std::vector<FilterToken> m_tokens;
    size_t m_pos = 0;
};

QVariant valueOf(const Node &n, const QVariantList &row);

bool truth(const Node &n, const QVariantList &row);

QVariant valueOf(const Node &n, const QVariantList &row)
{
    switch (n.kind) {
    case Node::Literal:
        return n.literal;
    case Node::FieldRef:
        // A field that is not bound, or a row shorter than its column, gives null instead of an
        // error.
        return n.column >= 0 && n.column < row.size() ? row[n.column] : QVariant();
    default:
        // A condition used as a value gives a bool, as in "(a > 1) = (b > 1)".
        return QVariant(truth(n, row));
    }
}

// There are only two results, unlike SQL with its unknown: a comparison with null is false, so
// "not (a = 1)" is true for a row where a is null.
bool truth(const Node &n, const QVariantList &row)
{
    switch (n.kind) {
    case Node::And:
        return truth(*n.left, row) && truth(*n.right, row);
    case Node::Or:
        return truth(*n.left, row) || truth(*n.right, row);
    case Node::Not:
        return !truth(*n.left, row);
    case Node::IsNull:
        // The inequality flips the answer when negate is set: a null value gives true for "is
        // null" and false for "is not null".
        return values::isNull(valueOf(*n.left, row)) != n.negate;
    case Node::In: {
        const QVariant a = valueOf(*n.left, row);
        if (values::isNull(a))
            return false;
        for (const QVariant &b : n.list)
            if (values::compare(a, b) == 0)
                return true;
        return false;
    }
    case Node::Compare: {
        const QVariant a = valueOf(*n.left, row), b = valueOf(*n.right, row);
        if (values::isNull(a) || values::isNull(b))
            return false;
        const int c = values::compare(a, b);
        switch (n.op) {
        case Node::Eq: return c == 0;
        case Node::Ne: return c != 0;
        case Node::Lt: return c < 0;
        case Node::Gt: return c > 0;
        case Node::Le: return c <= 0;
        case Node::Ge: return c >= 0;
        }
        return false;
    }
    case Node::Literal:
    case Node::FieldRef: {
        const QVariant v = valueOf(n, row);
        if (values::isNull(v))
            return false;
        // Numbers are tried first, and a value that is not a number counts as true when its text
        // is not empty.
        if (auto m = values::toNumber(v))
            return !m->isZero();
        return !v.toString().isEmpty();
    }
    }
    return false;
}

// Walks the whole tree and overwrites earlier columns, so it can be repeated when the fields
// change. It stops at the first unknown name, leaving the nodes after it as they were.
void bindNode(Node *n, const std::function<int(const QString &)> &fieldIndex, const QString &text)
{
    if (!n)
        return;
    if (n->kind == Node::FieldRef) {
        n->column = fieldIndex(n->field);
        if (n->column < 0)
            throw DataSetError(QStringLiteral("过滤条件中的字段“%1”不存在：%2").arg(n->field, text));
    }
    bindNode(n->left.get(), fieldIndex, text);
    bindNode(n->right.get(), fieldIndex, text);
}

void collect(const Node *n, QStringList &out)
{
    if (!n)
        return;
    // Names differing only in case count as one and the first spelling is kept: "Price > 1 and
    // PRICE < 9" gives just Price.
    if (n->kind == Node::FieldRef && !out.contains(n->field, Qt::CaseInsensitive))
        out << n->field;
    collect(n->left.get(), out);
    collect(n->right.get(), out);
}

}  // namespace

// Defined here because destroying the tree needs the full definition of Node.
FilterExpression::~FilterExpression() = default;

// Checks the grammar only; whether the fields exist is found out in bind(). Blank text leaves the
// root null, which the other methods accept.
std::unique_ptr<FilterExpression> FilterExpression::parse(const QString &text)
{
    std::unique_ptr<FilterExpression> e(new FilterExpression);
    e->m_text = text;
    if (text.trimmed().isEmpty())
        return e;  // matches every row
    Parser p(text);
    e->m_root = p.parseAll();
    return e;
}

void FilterExpression::bind(const std::function<int(const QString &)> &fieldIndex)
{
    bindNode(m_root.get(), fieldIndex, m_text);
}

QStringList FilterExpression::fieldNames() const
{
    QStringList out;
    collect(m_root.get(), out);
    return out;
}

// Needs bind() first, with columns that fit the order of values in row.
bool FilterExpression::matches(const QVariantList &row) const
{
    return !m_root || truth(*m_root, row);
}

}  // namespace tavk
