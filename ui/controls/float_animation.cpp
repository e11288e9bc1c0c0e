#include "float_animation.h"

TFloatAnimation::TFloatAnimation(QObject* aTarget, const QByteArray& aPropertyName, int aDurationMs,
                                 QObject* aParent)
    : QSequentialAnimationGroup(aParent),
      FForward(new QPropertyAnimation(aTarget, aPropertyName, this)) {
  FForward->setDuration(aDurationMs);
}

void TFloatAnimation::SetEasing(const QEasingCurve& aEasing) {
  FForward->setEasingCurve(aEasing);
  if (FBackward)
    FBackward->setEasingCurve(aEasing);
}

void TFloatAnimation::LoopBackAndForth() {
  setLoopCount(-1);
  if (!FBackward) {
    FBackward = new QPropertyAnimation(FForward->targetObject(), FForward->propertyName(), this);
    FBackward->setDuration(FForward->duration());
    FBackward->setEasingCurve(FForward->easingCurve());
  }
}

void TFloatAnimation::SetStopValue(qreal aValue) {
  FStopValue = aValue;
  FForward->setEndValue(aValue);
  if (FBackward)
    FBackward->setStartValue(aValue);
}

void TFloatAnimation::Start() {
  stop();
  const QVariant lStart = FForward->targetObject()->property(FForward->propertyName());
  FForward->setStartValue(lStart);
  FForward->setEndValue(FStopValue);
  if (FBackward) {
    FBackward->setStartValue(FStopValue);
    FBackward->setEndValue(lStart);
  }
  start();
}
