#pragma once

// What the program's composite controls share as they build their parts: naming them, adding them
// to the control's dock layout, and the time and strength of their glow.

#include "control.h"
#include "dock_layout.h"

constexpr int GlowFadeMs = 200;
constexpr qreal IconGlowOpacity = 0.45;

// Names what a control builds after its field, so that it can be found by name.
template <typename TObject> TObject* Named(TObject* aObject, const char* aName) {
  aObject->setObjectName(QLatin1String(aName));
  return aObject;
}

// Adds a part a control builds to its dock layout: it belongs to the control and ignores the
// mouse.
template <typename TPart>
TPart* AddPart(TDockLayout* aLayout, TPart* aPart, const char* aName, TAlignLayout aAlign,
               const QMarginsF& aMargins = {}) {
  TControl::MakeInternal(aPart);
  aLayout->Add(Named(aPart, aName), aAlign, aMargins);
  return aPart;
}
