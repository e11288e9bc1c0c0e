#pragma once

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

// Animates one numeric property of a target from its value at the start to a stop value, once or
// back and forth until stopped. As an animation group it can be driven by time like any Qt
// animation (setCurrentTime), which tests use to reach the end without waiting.
class TFloatAnimation : public QSequentialAnimationGroup {
  Q_OBJECT

public:
  TFloatAnimation(QObject* aTarget, const QByteArray& aPropertyName, int aDurationMs,
                  QObject* aParent);

  void SetEasing(const QEasingCurve& aEasing);
  // Loops until stopped, running back to where it started before each next loop.
  void LoopBackAndForth();

  qreal StopValue() const { return FStopValue; }
  // While running, the animation goes on towards the new stop value.
  void SetStopValue(qreal aValue);
  bool Running() const { return state() == QAbstractAnimation::Running; }

  // Starts from the property's current value.
  void Start();
  // Stops where it is.
  void Stop() { stop(); }

private:
  QPropertyAnimation* FForward;
  QPropertyAnimation* FBackward = nullptr;
  qreal FStopValue = 0;
};
