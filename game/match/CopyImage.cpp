/*
 * Copies the source picture when it differs, with a white tint; an empty source changes nothing.
 */
#include "match/CopyImage.h"

void CopyImage::OnUpdate() {
  eng::Image& current = slot_current.Checked();
  eng::Image& target = slot_target.Checked();
  if (current.picture && current.picture != target.picture) {
    target.picture = current.picture;
    target.color = eng::Color::White();
  }
}
