#include "svg_path.h"

#include "svg_arc.h"

namespace {

// Path data that can't be read to the end.
struct EUnreadablePath {};

bool IsSpace(QChar aChar) {
  return aChar == u' ' || aChar == u'\t' || aChar == u'\r' || aChar == u'\n' || aChar == u'\f';
}

bool IsDigit(QChar aChar) {
  return aChar >= u'0' && aChar <= u'9';
}

bool IsSign(QChar aChar) {
  return aChar == u'+' || aChar == u'-';
}

// Reads path data from the front: command letters, numbers and flags, and the spaces and the
// comma between them.
class TPathTokens {
public:
  explicit TPathTokens(QStringView aData) : FData(aData) { SkipSpaces(); }

  bool AtEnd() const { return FPosition == FData.size(); }
  bool AtNumber() const { return NumberLength() > 0; }
  QChar Command();
  qreal Number();
  bool Flag();

private:
  QChar At(qsizetype aPosition) const {
    return aPosition < FData.size() ? FData[aPosition] : QChar();
  }
  qsizetype DigitsEnd(qsizetype aPosition) const;
  qsizetype NumberLength() const;
  void SkipSpaces();
  void SkipSeparator();

  QStringView FData;
  qsizetype FPosition = 0;
};

QChar TPathTokens::Command() {
  static const QString sCommands = QStringLiteral("MmLlHhVvAaZz");
  const QChar lCommand = At(FPosition);
  if (AtEnd() || !sCommands.contains(lCommand))
    throw EUnreadablePath();
  ++FPosition;
  SkipSpaces();
  return lCommand;
}

// The length of the number at the cursor, 0 when none starts there. A number is an optional
// sign, digits with or without a decimal point, and an optional exponent: in "0.5.5" the second
// point starts a second number, and in "1e" the "e" is no exponent.
qsizetype TPathTokens::NumberLength() const {
  qsizetype lEnd = FPosition;
  if (IsSign(At(lEnd)))
    ++lEnd;
  const qsizetype lDigitsStart = lEnd;
  lEnd = DigitsEnd(lEnd);
  qsizetype lDigitCount = lEnd - lDigitsStart;
  if (At(lEnd) == u'.') {
    const qsizetype lFractionEnd = DigitsEnd(lEnd + 1);
    lDigitCount += lFractionEnd - lEnd - 1;
    lEnd = lFractionEnd;
  }
  if (lDigitCount == 0)
    return 0;
  if (At(lEnd) == u'e' || At(lEnd) == u'E') {
    const qsizetype lExponentStart = IsSign(At(lEnd + 1)) ? lEnd + 2 : lEnd + 1;
    if (IsDigit(At(lExponentStart)))
      lEnd = DigitsEnd(lExponentStart);
  }
  return lEnd - FPosition;
}

qsizetype TPathTokens::DigitsEnd(qsizetype aPosition) const {
  while (IsDigit(At(aPosition)))
    ++aPosition;
  return aPosition;
}

qreal TPathTokens::Number() {
  const qsizetype lLength = NumberLength();
  if (lLength == 0)
    throw EUnreadablePath();
  // The text is a number by now: the conversion can only overflow, or round to zero.
  const qreal lNumber = FData.sliced(FPosition, lLength).toDouble();
  if (!qIsFinite(lNumber))
    throw EUnreadablePath();
  FPosition += lLength;
  SkipSeparator();
  return lNumber;
}

// A flag is the one character 0 or 1, so "011" is two flags and a number.
bool TPathTokens::Flag() {
  const QChar lFlag = At(FPosition);
  if (lFlag != u'0' && lFlag != u'1')
    throw EUnreadablePath();
  ++FPosition;
  SkipSeparator();
  return lFlag == u'1';
}

void TPathTokens::SkipSpaces() {
  while (IsSpace(At(FPosition)))
    ++FPosition;
}

// Between two arguments: spaces, or a comma with spaces around it; after a comma comes another
// argument.
void TPathTokens::SkipSeparator() {
  SkipSpaces();
  if (At(FPosition) != u',')
    return;
  ++FPosition;
  SkipSpaces();
  if (!AtNumber())
    throw EUnreadablePath();
}

// Draws the commands into an outline, keeping the current point and where the subpath started.
class TPathPen {
public:
  TPathPen() { FPath.setFillRule(Qt::WindingFill); }

  // Reads one set of the command's arguments and draws it.
  void Draw(QChar aCommand, TPathTokens& aTokens);
  const QPainterPath& Path() const { return FPath; }

private:
  QPointF Point(TPathTokens& aTokens, bool aRelative) const;
  void MoveTo(const QPointF& aPoint);
  void LineTo(const QPointF& aPoint);
  void ArcTo(TPathTokens& aTokens, bool aRelative);
  void Close();

  QPainterPath FPath;
  QPointF FCurrent;
  QPointF FSubpathStart;
};

void TPathPen::Draw(QChar aCommand, TPathTokens& aTokens) {
  const bool lRelative = aCommand.isLower();
  const QPointF lOrigin = lRelative ? FCurrent : QPointF();
  switch (aCommand.toUpper().unicode()) {
  case u'M':
    MoveTo(Point(aTokens, lRelative));
    break;
  case u'L':
    LineTo(Point(aTokens, lRelative));
    break;
  case u'H':
    LineTo(QPointF(lOrigin.x() + aTokens.Number(), FCurrent.y()));
    break;
  case u'V':
    LineTo(QPointF(FCurrent.x(), lOrigin.y() + aTokens.Number()));
    break;
  case u'A':
    ArcTo(aTokens, lRelative);
    break;
  case u'Z':
    Close();
    break;
  }
}

QPointF TPathPen::Point(TPathTokens& aTokens, bool aRelative) const {
  const qreal lX = aTokens.Number();
  const QPointF lPoint(lX, aTokens.Number());
  return aRelative ? FCurrent + lPoint : lPoint;
}

// Every point passes here, so that the outline holds finite numbers only.
QPointF Checked(const QPointF& aPoint) {
  if (!qIsFinite(aPoint.x()) || !qIsFinite(aPoint.y()))
    throw EUnreadablePath();
  return aPoint;
}

void TPathPen::MoveTo(const QPointF& aPoint) {
  FPath.moveTo(Checked(aPoint));
  FCurrent = aPoint;
  FSubpathStart = aPoint;
}

void TPathPen::LineTo(const QPointF& aPoint) {
  FPath.lineTo(Checked(aPoint));
  FCurrent = aPoint;
}

void TPathPen::ArcTo(TPathTokens& aTokens, bool aRelative) {
  TSvgArc lArc;
  const qreal lRx = aTokens.Number();
  lArc.Radii = QSizeF(lRx, aTokens.Number());
  lArc.Rotation = aTokens.Number();
  lArc.LargeArc = aTokens.Flag();
  lArc.Sweep = aTokens.Flag();
  lArc.End = Checked(Point(aTokens, aRelative));
  if (!AddSvgArc(FPath, lArc))
    throw EUnreadablePath();
  FCurrent = lArc.End;
}

// The next command starts where the closed subpath started.
void TPathPen::Close() {
  FPath.closeSubpath();
  FCurrent = FSubpathStart;
}

bool TakesArguments(QChar aCommand) {
  return aCommand.toUpper() != u'Z';
}

// More coordinates after a move draw lines.
QChar RepeatedCommand(QChar aCommand) {
  if (aCommand == u'M')
    return u'L';
  return aCommand == u'm' ? u'l' : aCommand;
}

QPainterPath ReadPath(QStringView aPathData) {
  TPathTokens lTokens(aPathData);
  TPathPen lPen;
  if (lTokens.AtEnd())
    return lPen.Path();
  QChar lCommand = lTokens.Command();
  if (lCommand.toUpper() != u'M')
    throw EUnreadablePath();
  for (;;) {
    lPen.Draw(lCommand, lTokens);
    if (TakesArguments(lCommand) && lTokens.AtNumber())
      lCommand = RepeatedCommand(lCommand);
    else if (lTokens.AtEnd())
      return lPen.Path();
    else
      lCommand = lTokens.Command();
  }
}

} // namespace

QPainterPath ParseSvgPath(QStringView aPathData) {
  try {
    return ReadPath(aPathData);
  } catch (const EUnreadablePath&) {
    return QPainterPath();
  }
}
