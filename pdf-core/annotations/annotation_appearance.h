// Appearance streams for the plan's annotations, so that every reader draws
// them the same way (many draw nothing for an annotation without one).
#pragma once

#include <string>

#include "plan/edit_plan.h"
#include "plan/plan_geometry.h"

namespace tavorin::pdf {

// Annotation flag Print: the annotation is printed with the page.
inline constexpr int kAnnotationPrintFlag = 4;

// The content of the normal appearance of an annotation of `kind` filling
// the rectangle `shown` (page space: the appearance's box is the annotation
// rectangle), drawn as the page shows it: an underline runs along the
// displayed bottom edge on a turned page too. `translucent` draws through
// the graphics state "GS" that the engine adds for an annotation with an
// opacity below 1.
std::string annotation_appearance(AnnotationKind kind, const ShownFrame& shown, RgbColor color,
                                  bool translucent);

}  // namespace tavorin::pdf
