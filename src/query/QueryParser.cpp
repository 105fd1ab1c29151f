/*
 * Turns query text into a tree of QueryNode in two passes. Lexer cuts the text into tokens: words,
 * quoted phrases, field:value terms, parentheses, a leading minus, and upper-case OR, AND and NOT.
 * Parser then builds the tree by recursive descent. Terms separated by blanks join under And, OR
 * binds closer than that, and minus or NOT binds closest. Each pass keeps its first error and
 * stops, and parse returns either that error or a Query holding the text and the root, where the
 * root is null when no term produced a node.
 */
#include "query/QueryParser.h"

#include "query/QueryFold.h"

#include <QDate>
#include <QRegularExpression>

#include <vector>

namespace tidewell {

namespace {

using Kind = QueryNode::Kind;

// One lexed unit. Its position is the index in the query text where it starts, which errors report
// back.
struct Token {
  enum class Type { Word, Phrase, Field, Open, Close, Minus, Or, And, Not, End };
  Type type = Type::End;
  int position = 0;
  QString text;  // Word, Phrase: as written; Field: the value; operators: as written
  QString name;  // Field: the field's name in lower case
  // Field: where the value starts. For a quoted value this is the opening quote, so value errors
  // such as a bad date point at the value rather than at the field name.
  int valuePosition = 0;
  // Set by a trailing * on a word or field value, or by a * right after a closing quote.
  bool prefix = false;
};

Token makeToken(Token::Type type, int position, QString text = {}) {
  Token token;
  token.type = type;
  token.position = position;
  token.text = std::move(text);
  return token;
}

// Choices are only filled for UnknownChoice, listing the values that field accepts.
QueryError errorAt(QueryError::Kind kind, int position, QString token, QString choices = {}) {
  QueryError error;
  error.kind = kind;
  error.position = position;
  error.token = std::move(token);
  error.choices = std::move(choices);
  return error;
}

// The only names a letters-then-colon run may carry. Any other, such as "note:x", is refused as
// UnknownField rather than read as a word.
const QStringList& fieldNames() {
  static const QStringList names = {
      QStringLiteral("title"),    QStringLiteral("text"),   QStringLiteral("author"), QStringLiteral("feed"),
      QStringLiteral("category"), QStringLiteral("is"),     QStringLiteral("has"),    QStringLiteral("label"),
      QStringLiteral("after"),    QStringLiteral("before"), QStringLiteral("age"),
  };
  return names;
}

// False on empty text, so an empty run never counts as a field name.
bool isAsciiLetters(QStringView text) {
  for (QChar c : text) {
    if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))) {
      return false;
    }
  }
  return !text.isEmpty();
}

// A bare run stops at a blank, a parenthesis or a quote. That lets title:"a b" split into the run
// "title:" followed by the quoted value.
bool endsRun(QChar c) { return c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('"'); }

class Lexer {
 public:
  explicit Lexer(const QString& text) : text_(text) {}

  // The tokens, ending with End; nothing when error() is set.
  std::vector<Token> run() {
    std::vector<Token> tokens;
    const int n = static_cast<int>(text_.size());
    int i = 0;
    // Lexing stops at the first error; run() then discards every token gathered so far.
    while (i < n && !error_) {
      const QChar c = text_[i];
      if (c.isSpace()) {
        ++i;
      } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
        tokens.push_back(makeToken(c == QLatin1Char('(') ? Token::Type::Open : Token::Type::Close, i, QString(c)));
        ++i;
      } else if (c == QLatin1Char('"')) {
        Token phrase = makeToken(Token::Type::Phrase, i);
        i = quoted(i, phrase.text, phrase.prefix);
        tokens.push_back(phrase);
      } else if (c == QLatin1Char('-') && i + 1 < n && !text_[i + 1].isSpace() && text_[i + 1] != QLatin1Char(')')) {
        // Only in front of something: "e-mail" is a word, "-" alone no term.
        tokens.push_back(makeToken(Token::Type::Minus, i, QStringLiteral("-")));
        ++i;
      } else {
        i = bare(i, tokens);
      }
    }
    if (error_) return {};
    // End sits at the text's length, so the parser can always peek one token and errors at the end
    // point just past the last character.
    tokens.push_back(makeToken(Token::Type::End, n));
    return tokens;
  }

  const std::optional<QueryError>& error() const { return error_; }

 private:
  // A phrase from the quote at start; returns the index after it (and its *).
  int quoted(int start, QString& into, bool& prefix) {
    // There is no escape: the next quote closes the phrase. An unclosed quote is reported at its
    // opening and returns the text's length to end the loop.
    const qsizetype end = text_.indexOf(QLatin1Char('"'), start + 1);
    if (end < 0) {
      error_ = errorAt(QueryError::Kind::UnclosedQuote, start, QStringLiteral("\""));
      return static_cast<int>(text_.size());
    }
    into = text_.mid(start + 1, end - start - 1);
    int next = static_cast<int>(end) + 1;
    // A * straight after the closing quote, as in "a phr"*, makes the phrase's last word a prefix.
    if (next < text_.size() && text_[next] == QLatin1Char('*')) {
      prefix = true;
      ++next;
    }
    return next;
  }

  int bare(int start, std::vector<Token>& tokens) {
    const int n = static_cast<int>(text_.size());
    int end = start;
    while (end < n && !endsRun(text_[end])) ++end;
    QString run = text_.mid(start, end - start);
    // Only these exact upper-case runs are operators; "or" or "And" stay words.
    if (run == QLatin1String("OR") || run == QLatin1String("AND") || run == QLatin1String("NOT")) {
      const Token::Type type = run == QLatin1String("OR")    ? Token::Type::Or
                               : run == QLatin1String("AND") ? Token::Type::And
                                                             : Token::Type::Not;
      tokens.push_back(makeToken(type, start, run));
      return end;
    }
    const qsizetype colon = run.indexOf(QLatin1Char(':'));
    // The part before the colon must be non-empty ASCII letters, so "3:30" and ":x" are plain
    // words.
    if (colon > 0 && isAsciiLetters(QStringView(run).left(colon))) {
      Token field = makeToken(Token::Type::Field, start);
      field.name = run.left(colon).toLower();
      if (!fieldNames().contains(field.name)) {
        error_ = errorAt(QueryError::Kind::UnknownField, start, run.left(colon + 1));
        return n;
      }
      field.text = run.mid(colon + 1);
      field.valuePosition = start + static_cast<int>(colon) + 1;
      // An empty value is allowed only when a quote follows at once, as in title:"x y". "title:"
      // alone, or "title: x" with a blank, is NothingAfter.
      if (field.text.isEmpty()) {
        if (end < n && text_[end] == QLatin1Char('"')) {
          field.valuePosition = end;
          end = quoted(end, field.text, field.prefix);
          if (error_) return n;
        } else {
          error_ = errorAt(QueryError::Kind::NothingAfter, start, run);
          return n;
        }
      } else if (field.text.endsWith(QLatin1Char('*'))) {
        field.text.chop(1);
        field.prefix = true;
      }
      tokens.push_back(field);
      return end;
    }
    Token word = makeToken(Token::Type::Word, start, run);
    if (word.text.endsWith(QLatin1Char('*'))) {
      word.text.chop(1);
      word.prefix = true;
    }
    tokens.push_back(word);
    return end;
  }

  const QString& text_;
  std::optional<QueryError> error_;
};

// Drops the group when nothing is left and returns a single item unchanged. Items of the same kind
// are flattened, so (a b) c gives And(a, b, c) instead of And(And(a, b), c). The node takes the
// first item's position.
std::optional<QueryNode> combine(Kind kind, std::vector<QueryNode> items) {
  if (items.empty()) return std::nullopt;
  if (items.size() == 1) return std::move(items.front());
  QueryNode node;
  node.kind = kind;
  node.position = items.front().position;
  for (QueryNode& item : items) {
    if (item.kind == kind) {
      for (QueryNode& grandchild : item.children) node.children.push_back(std::move(grandchild));
    } else {
      node.children.push_back(std::move(item));
    }
  }
  return node;
}

class Parser {
 public:
  explicit Parser(const std::vector<Token>& tokens) : tokens_(tokens) {}

  std::optional<QueryNode> run() {
    std::optional<QueryNode> root = parseAnd();
    // parseAnd stops at a Close, so a Close still waiting here is a ")" with no "(" before it.
    if (!error_ && peek().type == Token::Type::Close) fail(QueryError::Kind::UnopenedParen, peek());
    return error_ ? std::nullopt : root;
  }

  const std::optional<QueryError>& error() const { return error_; }

 private:
  const Token& peek() const { return tokens_[at_]; }
  // Tokens that cannot begin an operand; seeing one right after an operator is NothingAfter.
  bool endsOperand(const Token& token) const {
    return token.type == Token::Type::End || token.type == Token::Type::Close || token.type == Token::Type::Or ||
           token.type == Token::Type::And;
  }
  void fail(QueryError::Kind kind, const Token& token) {
    if (!error_) error_ = errorAt(kind, token.position, token.text);
  }

  // Each OR-group becomes one item; a written AND only separates items. "AND x" is NothingBefore
  // and "x AND" is NothingAfter.
  std::optional<QueryNode> parseAnd() {
    std::vector<QueryNode> items;
    bool seen = false;
    while (!error_) {
      const Token& token = peek();
      if (token.type == Token::Type::End || token.type == Token::Type::Close) break;
      if (token.type == Token::Type::And) {
        if (!seen) fail(QueryError::Kind::NothingBefore, token);
        ++at_;
        if (endsOperand(peek())) fail(QueryError::Kind::NothingAfter, token);
        continue;
      }
      if (std::optional<QueryNode> node = parseOr()) items.push_back(std::move(*node));
      // Set even when the term produced no node (a word without a letter), so "& AND x" is
      // accepted.
      seen = true;
    }
    return combine(Kind::And, std::move(items));
  }

  // "harbour ferry OR boat": this call sees ferry, OR, boat and returns Or(ferry, boat), and
  // parseAnd joins it with harbour.
  std::optional<QueryNode> parseOr() {
    std::vector<QueryNode> items;
    if (std::optional<QueryNode> first = parseUnary()) items.push_back(std::move(*first));
    // Operands that produce no node are left out, so "x OR &" is just x.
    while (!error_ && peek().type == Token::Type::Or) {
      const Token& op = peek();
      ++at_;
      if (endsOperand(peek())) {
        fail(QueryError::Kind::NothingAfter, op);
        break;
      }
      if (std::optional<QueryNode> next = parseUnary()) items.push_back(std::move(*next));
    }
    return combine(Kind::Or, std::move(items));
  }

  std::optional<QueryNode> parseUnary() {
    const Token& token = peek();
    if (token.type == Token::Type::Or || token.type == Token::Type::And) {
      fail(QueryError::Kind::NothingBefore, token);
      return std::nullopt;
    }
    if (token.type != Token::Type::Minus && token.type != Token::Type::Not) return parsePrimary();
    ++at_;
    if (endsOperand(peek())) {
      fail(QueryError::Kind::NothingAfter, token);
      return std::nullopt;
    }
    // Each negation counts toward the nesting limit until this call returns, so a long run of "-"
    // is refused like deep parentheses.
    const Nesting nested(*this, token);
    if (error_) return std::nullopt;
    std::optional<QueryNode> child = parseUnary();
    // A negated term that produced no node, as in "-&", drops the whole negation.
    if (!child) return std::nullopt;
    // Two negations cancel.
    if (child->kind == Kind::Not) return std::move(child->children.front());
    QueryNode node;
    node.kind = Kind::Not;
    node.position = token.position;
    node.children.push_back(std::move(*child));
    return node;
  }

  std::optional<QueryNode> parsePrimary() {
    const Token& token = peek();
    // The token is consumed first. Every caller has already ruled out End, so at_ never moves past
    // the last token.
    ++at_;
    switch (token.type) {
      case Token::Type::Open: {
        // "()" is reported as nothing after the opening parenthesis.
        if (peek().type == Token::Type::Close) {
          fail(QueryError::Kind::NothingAfter, token);
          return std::nullopt;
        }
        const Nesting nested(*this, token);
        if (error_) return std::nullopt;
        std::optional<QueryNode> inner = parseAnd();
        if (error_) return std::nullopt;
        // The inner parseAnd stopped at End, so this group was never closed; the error points at
        // its "(".
        if (peek().type != Token::Type::Close) {
          fail(QueryError::Kind::UnclosedParen, token);
          return std::nullopt;
        }
        ++at_;
        return inner;
      }
      case Token::Type::Word:
      case Token::Type::Phrase: return textNode(QueryField::Any, token.text, token.prefix, token.position);
      case Token::Type::Field: return fieldNode(token);
      default: return std::nullopt;
    }
  }

  // Folds the value into words. A value with nothing left after folding produces no node and is
  // left out of the query.
  static std::optional<QueryNode> textNode(QueryField field, const QString& value, bool prefix, int position) {
    QueryNode node;
    node.kind = Kind::Text;
    node.field = field;
    node.words = QueryFold::words(value);
    if (node.words.isEmpty()) return std::nullopt;
    node.prefix = prefix;
    node.value = value;
    node.position = position;
    return node;
  }

  std::optional<QueryNode> fieldNode(const Token& token) {
    static const QHash<QString, QueryField> textFields = {
        {QStringLiteral("title"), QueryField::Title},       {QStringLiteral("text"), QueryField::Text},
        {QStringLiteral("author"), QueryField::Author},     {QStringLiteral("feed"), QueryField::Feed},
        {QStringLiteral("category"), QueryField::Category},
    };
    if (const auto field = textFields.constFind(token.name); field != textFields.constEnd()) {
      return textNode(*field, token.text, token.prefix, token.position);
    }
    QueryNode node;
    node.position = token.position;
    // is:, has:, after:, before: and age: compare this trimmed lower-case copy, while label: folds
    // the value as written.
    const QString value = token.text.trimmed().toLower();
    // Stands for the value alone, so errors about it point at where the value starts and quote it
    // as written.
    const Token valueToken = makeToken(Token::Type::Word, token.valuePosition, token.text);
    if (token.name == QLatin1String("is")) {
      static const QHash<QString, Kind> states = {{QStringLiteral("unread"), Kind::Unread},
                                                  {QStringLiteral("read"), Kind::Read},
                                                  {QStringLiteral("starred"), Kind::Starred}};
      if (!states.contains(value)) return choiceError(valueToken, QStringLiteral("unread, read, starred"));
      node.kind = states.value(value);
    } else if (token.name == QLatin1String("has")) {
      if (value != QLatin1String("enclosure")) return choiceError(valueToken, QStringLiteral("enclosure"));
      node.kind = Kind::Enclosure;
    } else if (token.name == QLatin1String("label")) {
      node.kind = Kind::Label;
      node.value = QueryFold::label(token.text);
      if (node.value.isEmpty()) {
        fail(QueryError::Kind::NothingAfter,
             makeToken(Token::Type::Field, token.position, token.name + QLatin1Char(':')));
        return std::nullopt;
      }
    } else if (token.name == QLatin1String("after") || token.name == QLatin1String("before")) {
      // Month and day may have one or two digits. A well-shaped but impossible date such as
      // 2026-02-30 gives an invalid QDate and BadDate.
      static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
      const QRegularExpressionMatch match = shape.match(value);
      const QDate date = match.hasMatch()
                             ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
                             : QDate();
      if (!date.isValid()) {
        fail(QueryError::Kind::BadDate, valueToken);
        return std::nullopt;
      }
      node.kind = token.name == QLatin1String("after") ? Kind::After : Kind::Before;
      // The day's key with six zero digits for the time appended: 2026-01-05 gives 20260105 *
      // 1000000 = 20260105000000.
      node.number = date.toString(QStringLiteral("yyyyMMdd")).toLongLong() * 1000000;
    } else {
      // An optional < or >, one to six digits and a unit. With no sign the term means younger than
      // the age, as with <.
      static const QRegularExpression shape(QStringLiteral("^([<>]?)(\\d{1,6})([hdwmy])$"));
      const QRegularExpressionMatch match = shape.match(value);
      if (!match.hasMatch()) {
        fail(QueryError::Kind::BadAge, valueToken);
        return std::nullopt;
      }
      static const QHash<QString, qint64> unit = {{QStringLiteral("h"), 3600},
                                                  {QStringLiteral("d"), 86400},
                                                  {QStringLiteral("w"), 7 * 86400},
                                                  {QStringLiteral("m"), 30 * 86400},
                                                  {QStringLiteral("y"), 365 * 86400}};
      const bool older = match.captured(1) == QLatin1String(">");
      node.kind = older ? Kind::Older : Kind::Younger;
      // age:>2w gives Older with 2 * 604800 = 1209600 seconds. The largest value, 999999y, still
      // fits in qint64.
      node.number = match.captured(2).toLongLong() * unit.value(match.captured(3));
      // The sign is always written out, so age:7d is kept as "<7d".
      node.value = (older ? QStringLiteral(">") : QStringLiteral("<")) + match.captured(2) + match.captured(3);
    }
    return node;
  }

  // Like fail(), keeps only the first error.
  std::optional<QueryNode> choiceError(const Token& value, const QString& choices) {
    if (!error_) error_ = errorAt(QueryError::Kind::UnknownChoice, value.position, value.text, choices);
    return std::nullopt;
  }

  // Groups and negations nest by recursion, here and in everything that walks
  // the tree: a pasted wall of "(((" is refused before it can use up the stack.
  static constexpr int kMaxNesting = 64;
  // Counts one level for as long as it lives. Past kMaxNesting it records TooDeep but still
  // decrements on destruction, so each caller checks error_ right after constructing it.
  struct Nesting {
    Nesting(Parser& parser, const Token& token) : parser_(parser) {
      if (++parser_.nesting_ > kMaxNesting) parser_.fail(QueryError::Kind::TooDeep, token);
    }
    ~Nesting() { --parser_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    Parser& parser_;
  };

  const std::vector<Token>& tokens_;
  // Index of the next token to read.
  size_t at_ = 0;
  int nesting_ = 0;
  std::optional<QueryError> error_;
};

}  // namespace

QueryParse QueryParser::parse(const QString& text) {
  QueryParse result;
  Lexer lexer(text);
  const std::vector<Token> tokens = lexer.run();
  if (lexer.error()) {
    result.error = lexer.error();
    return result;
  }
  Parser parser(tokens);
  std::optional<QueryNode> root = parser.run();
  if (parser.error()) {
    result.error = parser.error();
    return result;
  }
  // When every term was left out, the query keeps its text with a null root.
  result.query = root ? Query(text, std::make_shared<const QueryNode>(std::move(*root))) : Query(text, nullptr);
  return result;
}

}  // namespace tidewell
